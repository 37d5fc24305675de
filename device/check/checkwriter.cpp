#include "checkwriter.h"

#include "expectation.h"
#include "visibletext.h"

#include <QRegularExpression>

namespace {

// Without quotes where the file reads it back the same: one word, no quote.
QString commandText(const QString &command)
{
    static const QRegularExpression bare(QStringLiteral(R"(^[^\s"#=~][^\s]*$)"));
    const QString shown = visibletext::command(command);
    return bare.match(shown).hasMatch() && !shown.startsWith(QLatin1String("--")) ? shown : quoted(command);
}

} // namespace

QString checkLine(const QString &command, const std::optional<QString> &reply)
{
    QString line = commandText(command);
    if (!reply)
        return line;
    // A number, its unit and the line end, and nothing else: "23.45 C" CR LF.
    static const QRegularExpression number(QStringLiteral(
        R"(^([+-]?(?:\d+(?:\.\d+)?|\.\d+)(?:[eE][+-]?\d+)?)(?: ?([\p{L}\p{S}%]\S*))?\r?\n?\z)"));
    const QRegularExpressionMatch match = number.match(*reply);
    if (match.hasMatch()) {
        line += QLatin1String(" = ") + match.captured(1);
        if (match.hasCaptured(2))
            line += QLatin1Char(' ') + match.captured(2);
        return line;
    }
    return line + QLatin1String(" = ") + quoted(*reply);
}
