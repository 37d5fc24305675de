#include "watchlog.h"

#include "replyvalue.h"

#include <QLocale>

namespace {

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

const WatchRow &WatchLog::add(const ExchangeRecord &record)
{
    WatchRow row;
    row.time = record.started;
    row.reply = record.received;
    row.failure = record.failure;
    if (row.failure.isEmpty()) {
        if (const std::optional<ReplyValue> value = replyValue(QString::fromLatin1(record.received))) {
            row.value = value->value;
            row.unit = value->unit;
        }
    }
    m_unanswered = row.answered() ? 0 : m_unanswered + 1;
    m_rows.push_back(std::move(row));
    while (qsizetype(m_rows.size()) > m_bound)
        m_rows.pop_front();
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
        const QDateTime time = row.time.toOffsetFromUtc(row.time.offsetFromUtc());
        const QString value =
            row.value ? QString::number(*row.value, 'g', QLocale::FloatingPointShortest) : QString();
        text += QStringLiteral("%1,%2,%3,%4,%5\r\n")
                    .arg(time.toString(Qt::ISODateWithMs), value, csvField(row.unit),
                         csvField(visibleBytes(row.reply, ByteStyle::File)), csvField(row.failure));
    }
    return text;
}
