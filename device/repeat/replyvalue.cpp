#include "replyvalue.h"

#include <QRegularExpression>

#include <cmath>

ReplyValue replyValue(const QString &reply)
{
    // A word begins at the start, after a blank, or after "=", ":", "(" or
    // "[" that does not follow a digit ("12:34:56" is a time, not 56).
    static const QRegularExpression number(
        QStringLiteral(R"((?<![^\s=:(\[])(?<!\d[:=]))"
                       R"(([+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?))"
                       R"((?=$|\s|[,;)\]](?!\d)|[\p{L}\p{S}%]))"
                       R"((?:[ \t]*([\p{L}\p{S}%][\p{L}\p{N}\p{S}%/^*]*))?)"));
    const QRegularExpressionMatch match = number.match(reply);
    if (!match.hasMatch())
        return {};
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok); // QString::toDouble is the C locale's
    if (!ok || !std::isfinite(value))
        return {ReplyValue::OutOfRange, 0, {}};
    return {ReplyValue::Number, value, match.captured(2)};
}
