#include "replyvalue.h"

#include <QRegularExpression>

std::optional<ReplyValue> replyValue(const QString &reply)
{
    // The sign is taken only after the start, a blank or a symbol, never after
    // a letter or a digit; the unit is the word that follows, when it begins
    // with a letter or a symbol ("°C", "%").
    static const QRegularExpression number(QStringLiteral(
        R"((?:(?<![\p{L}\p{N}])[+-])?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?(?:[ \t]*([\p{L}\p{S}%][^\s]*))?)"));
    const QRegularExpressionMatch match = number.match(reply);
    if (!match.hasMatch())
        return std::nullopt;
    const QString text = match.captured(0).left(match.capturedLength(0) - match.capturedLength(1)).trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble is the C locale's
    if (!ok)
        return std::nullopt;
    return ReplyValue{value, match.captured(1)};
}
