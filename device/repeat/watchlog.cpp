/*
 * Turns each finished exchange into a row of a bounded log, and the rows into CSV. add() copies
 * the record's fields, lets reading() classify the outcome and fill in value and unit, updates the
 * run of unanswered repeats and trims the front. readingText() and readingReason() put the same
 * classification into words.
 */
#include "watchlog.h"

#include "replyvalue.h"

#include <QLocale>

namespace {

// Quotes only a field that needs it and doubles the quotes inside: a"b becomes "a""b".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

WatchRow::Reading reading(const ExchangeRecord &record, WatchRow &row)
{
    // The order decides: a failure wins even when bytes arrived, and only a reply that holds
    // something is parsed.
    if (!record.failure.isEmpty())
        return WatchRow::Failed;
    if (record.received.isEmpty())
        return record.heldAtClose > 0 ? WatchRow::CameLate : WatchRow::Silent;
    // Latin-1 gives each byte one character, so any reply can be decoded.
    const ReplyValue value = replyValue(QString::fromLatin1(record.received));
    switch (value.found) {
    case ReplyValue::Number:
        row.value = value.value;
        row.unit = value.unit;
        return WatchRow::Value;
    case ReplyValue::OutOfRange:
        return WatchRow::OutOfRange;
    case ReplyValue::NoNumber:
        break;
    }
    return WatchRow::NoNumber;
}

} // namespace

QString readingText(WatchRow::Reading reading)
{
    switch (reading) {
    case WatchRow::Silent:
        return WatchLog::tr("no reply");
    case WatchRow::CameLate:
        return WatchLog::tr("late reply");
    case WatchRow::NoNumber:
        return WatchLog::tr("no number");
    case WatchRow::OutOfRange:
        return WatchLog::tr("out of range");
    case WatchRow::Value:
    case WatchRow::Failed:
        break;
    }
    return {};
}

QString readingReason(WatchRow::Reading reading)
{
    switch (reading) {
    case WatchRow::Silent:
        return WatchLog::tr("Nothing came within the pause.");
    case WatchRow::CameLate:
        return WatchLog::tr("Nothing came within the pause; bytes were there when the port closed: the reply "
                            "came after the pause.");
    case WatchRow::NoNumber:
        return WatchLog::tr("The reply holds no number that stands as a word of its own.");
    case WatchRow::OutOfRange:
        return WatchLog::tr("The reply's number is beyond what the program can hold.");
    case WatchRow::Value:
    case WatchRow::Failed:
        break;
    }
    return {};
}

const WatchRow &WatchLog::add(const ExchangeRecord &record)
{
    WatchRow row;
    row.time = record.started;
    row.reply = record.received;
    row.failure = record.failure;
    row.reading = reading(record, row);
    // Repeats mostly share one unit: one string for all of them.
    if (!m_rows.empty() && m_rows.back().unit == row.unit)
        row.unit = m_rows.back().unit;
    // A reply without a number still counts as an answer and ends the run. Done before the row is
    // moved from.
    m_unanswered = row.answered() ? 0 : m_unanswered + 1;
    m_rows.push_back(std::move(row));
    while (qsizetype(m_rows.size()) > m_bound)
        m_rows.pop_front();
    // The reference stays valid until this row is dropped or the log is cleared: a deque keeps its
    // other elements in place.
    return m_rows.back();
}

void WatchLog::clear()
{
    m_rows.clear();
    m_unanswered = 0;
}

QString WatchLog::csv() const
{
    QString text = QStringLiteral("time,value,unit,reply,failure\r\n");
    for (const WatchRow &row : m_rows) {
        // With a fixed offset the ISO text carries it ("+02:00"); for a plain local time Qt leaves
        // it out.
        const QDateTime time = row.time.toOffsetFromUtc(row.time.offsetFromUtc());
        const QString value =
            row.value ? QString::number(*row.value, 'g', QLocale::FloatingPointShortest) : QString();
        // One arg() call fills all the places at once, so a "%1" inside a reply stays as it is.
        text += QStringLiteral("%1,%2,%3,%4,%5\r\n")
                    .arg(time.toString(Qt::ISODateWithMs), value, csvField(row.unit),
                         csvField(visibleBytes(row.reply, ByteStyle::File)), csvField(row.failure));
    }
    return text;
}
