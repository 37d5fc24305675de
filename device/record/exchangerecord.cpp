/*
 * Turns an exchange's record into text: a summary for the reply box, an entry of several lines for
 * the transcript, and one tab-separated line for scripts. All three share the same wording of
 * size, timing and cuts, and differ in how bytes and numbers are written, which the byte style and
 * the locale decide. What a record shows depends first on whether its bytes were written to the
 * port, then on whether it was a query, then on whether it failed. The functions only read the
 * record, so the same one can be shown in several forms.
 */
#include "exchangerecord.h"

#include "portprofile.h"
#include "visibletext.h"

#include <QCoreApplication>

namespace {

QString bytesCount(qint64 n, const QLocale &locale)
{
    return n == 1 ? ExchangeRecord::tr("1 byte") : ExchangeRecord::tr("%1 bytes").arg(locale.toString(n));
}

QString milliseconds(std::chrono::microseconds time, const QLocale &locale)
{
    // One decimal is kept: 12345 microseconds are written as 12.3.
    return locale.toString(double(time.count()) / 1000.0, 'f', 1);
}

// What the window shows as itself stands for itself in a file; '<' opens a code.
bool printedAsItself(uchar c)
{
    // Were '<' written as itself, a device that sent the four characters "<0D>" could not be told
    // from one that sent a CR.
    return !visibletext::isHidden(c) && c != '<';
}

// When the exchange started, local time to the millisecond, alike in the
// transcript and in a script's line.
QString startedText(const ExchangeRecord &record)
{
    return record.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// A refused command may hold what no byte can be: in a file such a character
// is written as its code point, "<U+20AC>".
QString visibleCommand(const QString &command, ByteStyle style)
{
    if (style == ByteStyle::Screen)
        return visibletext::command(command);
    QString written;
    // Whole code points are walked, not UTF-16 units, so a character outside the basic plane gives
    // one code, such as "<U+1F600>", and not two surrogates.
    for (const char32_t c : command.toUcs4()) {
        if (c > 0xFF)
            written += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            written += visibleBytes(QByteArray(1, char(c)), ByteStyle::File);
    }
    return written;
}

} // namespace

bool ExchangeRecord::bufferCut() const
{
    // Both conditions are needed. A reply of exactly 1024 bytes with nothing left in the port is
    // complete, and bytes left behind a shorter reply do not mean that the buffer was full.
    return received.size() >= PortProfile::receiveBuffer && heldAtClose > 0;
}

QString visibleBytes(const QByteArray &bytes, ByteStyle style)
{
    // Latin-1 maps each byte to the character of the same value, so no byte is lost or merged on
    // the way.
    if (style == ByteStyle::Screen)
        return visibletext::command(QString::fromLatin1(bytes));
    QString written;
    written.reserve(bytes.size());
    for (const char byte : bytes) {
        // char may be signed: without this step byte 0xE9 would widen to FFFFFFE9 in the code
        // below.
        const auto c = uchar(byte);
        if (printedAsItself(c))
            written += QChar(c);
        else
            written += QStringLiteral("<%1>").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return written;
}

QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QLocale localeOf(ByteStyle style)
{
    // The C locale writes 12.5 with a point, where the operator's own may write 12,5.
    return style == ByteStyle::Screen ? QLocale() : QLocale::c();
}

QString replySummary(const ExchangeRecord &record, const QLocale &locale)
{
    if (!record.query)
        return ExchangeRecord::tr("Not a query: no reply is read.");
    QString summary = bytesCount(record.received.size(), locale);
    // Without arrival times only the size is told, so a device that stayed silent gives "0 bytes".
    if (record.firstArrival && record.lastArrival) {
        summary = ExchangeRecord::tr("%1, first after %2 ms, last after %3 ms")
                      .arg(summary, milliseconds(*record.firstArrival, locale),
                           milliseconds(*record.lastArrival, locale));
    }
    return summary;
}

QString cutReason(const ExchangeRecord &record, const QLocale &locale)
{
    // Both cuts can hold for one reply; the two sentences are then joined by a space.
    QStringList reasons;
    if (record.bufferCut()) {
        reasons << ExchangeRecord::tr(
                       "Cut: the reply filled the receive buffer of %1 bytes, and the port still "
                       "held %2 more at the close.")
                       .arg(locale.toString(PortProfile::receiveBuffer),
                            bytesCount(record.heldAtClose, locale));
    }
    if (record.stillArriving) {
        reasons << ExchangeRecord::tr("Cut: the device was still sending when the pause ended.");
    }
    return reasons.join(QLatin1Char(' '));
}

QString outcomeSummary(const ExchangeRecord &record)
{
    // A cut is told only for an exchange that worked; for a failed one the failure takes its
    // place.
    if (record.failure.isEmpty()) {
        const QString cut = cutReason(record);
        return cut.isEmpty() ? replySummary(record) : replySummary(record) + QLatin1Char('\n') + cut;
    }
    // Refused, or the port never opened: no byte went to the device.
    if (!record.written())
        return ExchangeRecord::tr("No exchange: %1").arg(record.failure);
    // Bytes were handed to the port, so this was an exchange, and what a query had received before
    // the failure is still worth telling.
    QString told = ExchangeRecord::tr("Failed: %1").arg(record.failure);
    if (record.query && !record.received.isEmpty())
        told += QLatin1Char('\n') + replySummary(record);
    return told;
}

QString transcriptLine(const ExchangeRecord &record)
{
    QStringList fields{startedText(record),
                       // A device named directly has no port number.
                       ExchangeRecord::tr("port %1").arg(
                           record.portNumber > 0 ? QString::number(record.portNumber) : QStringLiteral("-")),
                       record.device.label()};
    // Here sent and notSent are both empty, so the blocks below add nothing and the command is
    // given once, from the text the operator entered.
    if (!record.written()) {
        // Refused before the open: the command may not even be bytes.
        fields << ExchangeRecord::tr("not sent %1").arg(visibleCommand(record.command, ByteStyle::File));
    }
    if (!record.sent.isEmpty())
        fields << ExchangeRecord::tr("sent %1").arg(visibleBytes(record.sent, ByteStyle::File));
    if (!record.notSent.isEmpty())
        fields << ExchangeRecord::tr("not sent %1").arg(visibleBytes(record.notSent, ByteStyle::File));
    // A refused query gets no "received" field, which sets it apart from a query that was sent and
    // had no answer.
    if (record.query && record.written()) {
        fields << ExchangeRecord::tr("received %1").arg(visibleBytes(record.received, ByteStyle::File))
               << replySummary(record, QLocale::c());
        if (record.cut())
            fields << cutReason(record, QLocale::c());
    }
    // The failure comes last, after whatever was sent and received before it.
    if (!record.failure.isEmpty()) {
        fields << ExchangeRecord::tr("failed: %1 (%2)").arg(record.failure, record.failureReason);
    }
    return fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

QString transcriptEntry(const ExchangeRecord &record, ByteStyle style)
{
    // One locale serves all numbers of the entry, so that sizes, times and the cut's wording agree
    // with the byte style.
    const QLocale locale = localeOf(style);
    QString entry = ExchangeRecord::tr("%1  Serial Port %2 (%3)\n")
                        .arg(startedText(record), QString::number(record.portNumber), record.device.label());
    if (!record.written()) {
        // Refused before the open: the command may not even be bytes.
        entry += ExchangeRecord::tr("  Not sent: %1\n").arg(visibleCommand(record.command, style));
    }
    if (!record.sent.isEmpty()) {
        entry += ExchangeRecord::tr("  Sent:     %1  (%2)\n")
                     .arg(visibleBytes(record.sent, style), bytesCount(record.sent.size(), locale));
    }
    // A command can appear in both lines: if 4 of 10 bytes were held back, the recorder has moved
    // them out of sent, and the entry shows 6 bytes sent and 4 not sent.
    if (!record.notSent.isEmpty()) {
        entry += ExchangeRecord::tr("  Not sent: %1  (%2)\n")
                     .arg(visibleBytes(record.notSent, style), bytesCount(record.notSent.size(), locale));
    }
    if (record.query && record.written()) {
        QString timing = replySummary(record, locale);
        // The read time is missing when the exchange failed before its reply was taken; the bytes
        // shown then come from the error.
        if (record.read)
            timing =
                ExchangeRecord::tr("%1, read after %2 ms").arg(timing, milliseconds(*record.read, locale));
        entry +=
            ExchangeRecord::tr("  Received: %1  (%2)\n").arg(visibleBytes(record.received, style), timing);
        // The hex line repeats the reply exactly, since the screen style need not let every byte
        // be read back.
        if (!record.received.isEmpty())
            entry += ExchangeRecord::tr("  Hex:      %1\n").arg(hexBytes(record.received));
        if (record.cut())
            entry += QStringLiteral("  ") + cutReason(record, locale) + QLatin1Char('\n');
    }
    if (!record.failure.isEmpty())
        entry += ExchangeRecord::tr("  Failed:   %1 (%2)\n").arg(record.failure, record.failureReason);
    return entry;
}
