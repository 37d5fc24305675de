/*
 * Keeps a bounded run of finished exchanges and renders it as text. add() appends a record, then
 * evicts from the front while either bound is exceeded, with footprint() measuring both what comes
 * in and what goes out. text() and writeTo() walk the same records through transcriptEntry(),
 * below the dropped note: one builds a string, the other writes UTF-8 to a device it does not open
 * itself.
 */
#include "transcript.h"

#include "portprofile.h"

#include <QCoreApplication>
#include <QIODevice>

void Transcript::add(const ExchangeRecord &record)
{
    m_records.push_back(record);
    m_bytes += footprint(record);
    // The newest stays, whatever it holds.
    while (m_records.size() > 1 && (qsizetype(m_records.size()) > m_countBound || m_bytes > m_byteBound)) {
        // Measured before pop_front() destroys the record, so that m_bytes stays the sum over the
        // records kept.
        m_bytes -= footprint(m_records.front());
        m_records.pop_front();
        ++m_dropped;
    }
}

qsizetype Transcript::footprint(const ExchangeRecord &record)
{
    // QString sizes count UTF-16 units of two bytes: a command of 5 units adds 10.
    const qsizetype texts = record.command.size() + record.failure.size() + record.failureReason.size();
    return record.sent.size() + record.notSent.size() + record.received.size()
        + texts * qsizetype(sizeof(QChar));
}

QString Transcript::droppedNote(const QLocale &locale) const
{
    if (m_dropped == 0)
        return {};
    const QString count = locale.toString(m_countBound);
    // Whole MiB: 4194304 >> 20 is 4.
    const QString bytes = locale.toString(m_byteBound >> 20);
    if (m_dropped == 1) {
        return tr("1 older exchange was dropped: the transcript keeps the last %1, and no more than %2 MiB "
                  "of them.")
            .arg(count, bytes);
    }
    return tr("%1 older exchanges were dropped: the transcript keeps the last %2, and no more than %3 MiB "
              "of them.")
        .arg(locale.toString(m_dropped), count, bytes);
}

QString Transcript::text(ByteStyle style) const
{
    QString text;
    if (m_dropped > 0)
        text = droppedNote(localeOf(style)) + QLatin1String("\n\n");
    for (const ExchangeRecord &record : m_records)
        text += transcriptEntry(record, style) + QLatin1Char('\n');
    return text;
}

void Transcript::writeTo(QIODevice &file) const
{
    const QString header =
        tr("%1 %2 transcript, saved %3. Line: %4.\n"
           "Bytes that are not printable Latin-1, and \"<\", are written "
           "as their code in hex: <0D><0A> is CR LF, <3C> is \"<\".\n\n")
            .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                 QDateTime::currentDateTime().toString(Qt::ISODate), PortProfile::lineSettings());
    file.write(header.toUtf8());
    // The file has the note's numbers in the C locale, whatever the operator's language.
    if (m_dropped > 0)
        file.write((droppedNote(QLocale::c()) + QLatin1String("\n\n")).toUtf8());
    for (const ExchangeRecord &record : m_records)
        file.write((transcriptEntry(record, ByteStyle::File) + QLatin1Char('\n')).toUtf8());
}
