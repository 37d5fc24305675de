/*
 * Judges a reply against what a step expects and writes expectations back in the file's notation.
 * mismatch() chooses by kind and words the first difference it finds, while notation() and
 * quoted() produce text that the check file's parser reads.
 */
#include "expectation.h"

#include "replyvalue.h"
#include "visibletext.h"

#include <QLocale>

namespace {

// The first byte at which two replies differ, from 1.
qsizetype firstDifference(const QString &a, const QString &b)
{
    // Where one text begins the other, the result is the place behind the shorter: "OK" against
    // "OKAY" gives 3.
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    return i + 1;
}

} // namespace

QString quoted(const QString &text)
{
    // Codes first, quotes second; the parser undoes them in the opposite order.
    return QLatin1Char('"') + visibletext::command(text).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

std::optional<QString> Expectation::mismatch(const QString &reply) const
{
    switch (kind) {
    case Kind::Any:
        return std::nullopt;
    case Kind::Exact:
        if (reply == text)
            return std::nullopt;
        if (reply.isEmpty())
            return tr("the device sent nothing");
        return tr("the reply differs from byte %1 on").arg(QLocale().toString(firstDifference(reply, text)));
    case Kind::Pattern:
        if (pattern.match(reply).hasMatch())
            return std::nullopt;
        if (reply.isEmpty())
            return tr("the device sent nothing");
        return tr("the reply does not match the pattern");
    case Kind::Number: {
        // Both cases without a usable number are dealt with first, as value.value means something
        // only after them.
        const ReplyValue value = replyValue(reply);
        if (value.found == ReplyValue::OutOfRange)
            return tr("the reply's number is out of range");
        if (value.found == ReplyValue::NoNumber)
            return reply.isEmpty() ? tr("the device sent nothing") : tr("the reply holds no number");
        // The number as the reply has it, not as a double prints it.
        const QString shown = QString::number(value.value, 'g', 15);
        // The unit comes before the range, because a number in another unit cannot be compared
        // with the ends.
        if (!unit.isEmpty() && value.unit != unit) {
            return value.unit.isEmpty() ? tr("%1 has no unit, %2 is expected").arg(shown, unit)
                                        : tr("the unit is %1, not %2").arg(value.unit, unit);
        }
        // Both ends belong to the range. When they are equal the message says "is not", as "below
        // 20" would hint at a range.
        if (value.value < low)
            return low == high ? tr("%1 is not %2").arg(shown, lowText)
                               : tr("%1 is below %2").arg(shown, lowText);
        if (value.value > high)
            return low == high ? tr("%1 is not %2").arg(shown, highText)
                               : tr("%1 is above %2").arg(shown, highText);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

QString Expectation::notation() const
{
    switch (kind) {
    case Kind::Any:
        return {};
    case Kind::Exact:
        return QLatin1String("= ") + quoted(text);
    case Kind::Pattern:
        return QLatin1String("~ ") + quoted(text);
    case Kind::Number: {
        QString range = QLatin1String("= ") + lowText;
        // "20 .. 20.0" is written out as a range although its ends are equal, so that both texts
        // survive.
        if (lowText != highText || low != high)
            range += QLatin1String(" .. ") + highText;
        if (!unit.isEmpty())
            range += QLatin1Char(' ') + unit;
        return range;
    }
    }
    return {};
}
