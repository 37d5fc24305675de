#pragma once

#include "exchangerecord.h"

#include <QCoreApplication>

#include <deque>

class QIODevice;

// The exchanges since the program started, in order: at most `countBound` of
// them, and no more than `byteBound` of what they hold, the oldest dropped
// first; and a count of those dropped.
class Transcript
{
    Q_DECLARE_TR_FUNCTIONS(Transcript)

public:
    static constexpr qsizetype defaultCountBound = 10'000;
    static constexpr qsizetype defaultByteBound = qsizetype(4) << 20; // 4 MiB

    explicit Transcript(qsizetype countBound = defaultCountBound, qsizetype byteBound = defaultByteBound)
        : m_countBound(countBound),
          m_byteBound(byteBound)
    {}

    void add(const ExchangeRecord &record);

    const std::deque<ExchangeRecord> &records() const { return m_records; }
    qint64 dropped() const { return m_dropped; }
    // What the records kept hold, as footprint() counts it.
    qsizetype bytes() const { return m_bytes; }

    // That older exchanges were dropped, one line; empty while none were.
    QString droppedNote(const QLocale &locale = QLocale()) const;
    // Every exchange kept, a blank line after each, below the dropped note.
    QString text(ByteStyle style) const;
    // Writes what a saved file holds: lines that name the program, its version,
    // the line settings and how bytes are written, then the text. An entry at
    // a time: the whole text is never held at once.
    void writeTo(QIODevice &file) const;

    // The bytes a record holds: those sent and received, and its texts.
    static qsizetype footprint(const ExchangeRecord &record);

private:
    qsizetype m_countBound;
    qsizetype m_byteBound;
    std::deque<ExchangeRecord> m_records;
    qsizetype m_bytes = 0;
    qint64 m_dropped = 0;
};
