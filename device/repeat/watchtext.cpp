/*
 * Formats a number with its unit and a time of day, leaving the pattern that joins number and unit
 * to translators.
 */
#include "watchtext.h"

#include <QCoreApplication>

namespace watchtext {

QString withUnit(const QString &number, const QString &unit)
{
    if (unit.isEmpty())
        return number;
    return QCoreApplication::translate("WatchText", "%1 %2", "value and unit").arg(number, unit);
}

QString clockTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

} // namespace watchtext
