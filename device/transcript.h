#pragma once

#include "exchangerecord.h"

#include <QCoreApplication>

#include <deque>

// The exchanges since the program started, in order: at most `bound` of them,
// the oldest dropped first, and a count of those dropped.
class Transcript
{
    Q_DECLARE_TR_FUNCTIONS(Transcript)

public:
    static constexpr qsizetype defaultBound = 10'000;

    explicit Transcript(qsizetype bound = defaultBound) : m_bound(bound) {}

    void add(const ExchangeRecord &record);

    const std::deque<ExchangeRecord> &records() const { return m_records; }
    qint64 dropped() const { return m_dropped; }

    // That older exchanges were dropped, one line; empty while none were.
    QString droppedNote() const;
    // Every exchange kept, a blank line after each, below the dropped note.
    QString text(ByteStyle style) const;
    // What a saved file holds: lines that name the program, its version, the
    // line settings and how bytes are written, then the text.
    QString fileText() const;

private:
    qsizetype m_bound;
    std::deque<ExchangeRecord> m_records;
    qint64 m_dropped = 0;
};
