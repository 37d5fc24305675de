/*
 * Keeps the latest exchanges in a bounded queue and renders them as text. add() evicts from the
 * front and counts the evictions; text() opens with that count, and fileText() puts a header above
 * it.
 */
#include "transcript.h"

#include "portprofile.h"

#include <QCoreApplication>

void Transcript::add(const ExchangeRecord &record)
{
    m_records.push_back(record);
    // Dropping one is enough, as each call adds one: with a bound of 2, the third add leaves two
    // records and m_dropped at 1.
    if (qsizetype(m_records.size()) > m_bound) {
        m_records.pop_front();
        ++m_dropped;
    }
}

QString Transcript::droppedNote() const
{
    if (m_dropped == 0)
        return {};
    const QString kept = QString::number(m_bound);
    if (m_dropped == 1) {
        return tr("1 older exchange was dropped: the transcript keeps the last %1.").arg(kept);
    }
    return tr("%1 older exchanges were dropped: the transcript keeps the last %2.")
        .arg(QString::number(m_dropped), kept);
}

QString Transcript::text(ByteStyle style) const
{
    QString text;
    if (m_dropped > 0)
        text = droppedNote() + QLatin1String("\n\n");
    for (const ExchangeRecord &record : m_records)
        text += transcriptEntry(record, style) + QLatin1Char('\n');
    return text;
}

QString Transcript::fileText() const
{
    // One arg() call fills all four places at once, so a "%1" inside a value is not replaced in
    // turn.
    const QString header =
        tr("%1 %2 transcript, saved %3. Line: %4.\n"
           "Bytes that are not printable Latin-1, and \"<\", are written "
           "as their code in hex: <0D><0A> is CR LF, <3C> is \"<\".\n\n")
            .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                 QDateTime::currentDateTime().toString(Qt::ISODate), PortProfile::lineSettings());
    return header + text(ByteStyle::File);
}
