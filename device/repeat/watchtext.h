#pragma once

#include <QDateTime>
#include <QString>

// How a watch writes its values and times, alike in its table, its plot and
// its latest line.
namespace watchtext {

// "23.4 C", or the number alone when it has no unit.
QString withUnit(const QString &number, const QString &unit);

// "14:03:27.512", the repeat's local time to the millisecond.
QString clockTime(const QDateTime &time);

} // namespace watchtext
