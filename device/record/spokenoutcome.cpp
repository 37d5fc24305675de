#include "spokenoutcome.h"

#include "visibletext.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

// About two sentences: more is not worth waiting for by ear.
constexpr qsizetype spokenLength = 160;
// Mostly binary bytes are told by their first few codes.
constexpr qsizetype spokenHexBytes = 16;

QString bytesCount(qint64 n)
{
    return n == 1 ? QCoreApplication::translate("SpokenOutcome", "1 byte")
                  : QCoreApplication::translate("SpokenOutcome", "%1 bytes").arg(n);
}

// The control codes' own names, the same in every language.
QString controlName(uchar c)
{
    static constexpr std::array<const char *, 32> names = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (c < names.size())
        return QLatin1String(names[c]);
    if (c == 0x7F)
        return QStringLiteral("DEL");
    return QCoreApplication::translate("SpokenOutcome", "hex %1")
        .arg(QString::number(c, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

QByteArray withoutLineEnd(QByteArray bytes)
{
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (bytes.endsWith('\r') || bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

QString spokenHex(const QByteArray &bytes)
{
    QString hex = hexBytes(bytes.left(spokenHexBytes));
    if (bytes.size() > spokenHexBytes)
        hex += QStringLiteral(" …");
    return QCoreApplication::translate("SpokenOutcome", "%1 of binary data: %2")
        .arg(bytesCount(bytes.size()), hex);
}

// Each code apart from its neighbours, so that it is heard as a word.
QString spokenText(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = uchar(bytes[i]);
        if (!visibletext::isHidden(c)) {
            text += QChar(c);
            continue;
        }
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            // A line break is a pause.
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            if (!text.isEmpty())
                text += QStringLiteral(", ");
            ++i;
            continue;
        }
        if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')))
            text += QLatin1Char(' ');
        text += controlName(c) + QLatin1Char(' ');
    }
    return text.trimmed();
}

// The text up to the end of its last sentence, or word, within spokenLength.
QString cut(const QString &text)
{
    const QString start = text.left(spokenLength);
    qsizetype end = start.lastIndexOf(QLatin1String(". "));
    if (end > 0)
        return start.left(end + 1);
    end = start.lastIndexOf(QLatin1Char(' '));
    return end > 0 ? start.left(end) : start;
}

// Bytes in a form worth hearing: text as itself, each control code by its name
// ("ESC"), any other byte that draws nothing as its hex code; mostly binary
// bytes as hex; a long text cut after a sentence or two, with its byte count.
// A reply's closing line end is left unsaid.
QString spokenBytes(const QByteArray &bytes)
{
    const QByteArray said = withoutLineEnd(bytes);
    // Line breaks are text's own.
    const auto binary = std::count_if(said.begin(), said.end(), [](char c) {
        return visibletext::isHidden(uchar(c)) && c != '\r' && c != '\n';
    });
    if (binary * 2 > said.size())
        return spokenHex(bytes);
    QString text = spokenText(said);
    if (text.size() <= spokenLength)
        return text;
    return QCoreApplication::translate("SpokenOutcome", "%1 … %2 in all.")
        .arg(cut(text), bytesCount(bytes.size()));
}

} // namespace

QString spokenOutcome(const ExchangeRecord &record)
{
    if (!record.failure.isEmpty())
        return {};
    if (record.command.isEmpty())
        return QCoreApplication::translate("SpokenOutcome", "Sent an empty line.");
    if (!record.query)
        return QCoreApplication::translate("SpokenOutcome", "Sent: %1")
            .arg(spokenBytes(record.command.toLatin1()));
    if (record.received.isEmpty())
        return QCoreApplication::translate("SpokenOutcome", "No reply: the device sent nothing.");
    QString spoken = spokenBytes(record.received);
    if (record.cut())
        spoken += QLatin1Char(' ') + cutReason(record);
    return spoken;
}
