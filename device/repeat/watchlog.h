#pragma once

#include "exchangerecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <deque>
#include <optional>

// One repeat of a watched query: when it started, the number its reply held
// or why it has none, the reply and the failure.
struct WatchRow
{
    enum Reading {
        Value,
        Failed,
        Silent,     // nothing came within the pause
        CameLate,   // nothing within the pause, but bytes were there at the close
        NoNumber,   // a reply without a number
        OutOfRange, // a number no double holds
    };

    QDateTime time;
    std::optional<double> value;
    QString unit;
    QByteArray reply;
    QString failure;
    Reading reading = Value;

    bool answered() const { return failure.isEmpty() && !reply.isEmpty(); }
};

// The repeats of a watch, oldest first: at most `bound`, the oldest dropped first.
class WatchLog
{
    Q_DECLARE_TR_FUNCTIONS(WatchLog)

public:
    static constexpr qsizetype defaultBound = 100'000;

    explicit WatchLog(qsizetype bound = defaultBound) : m_bound(bound) {}

    const WatchRow &add(const ExchangeRecord &record);
    // Makes room for one more ahead of add(), for a view that follows the rows.
    bool full() const { return qsizetype(m_rows.size()) >= m_bound; }
    void dropOldest() { m_rows.pop_front(); }
    void clear();

    const std::deque<WatchRow> &rows() const { return m_rows; }
    // How many repeats in a row, up to the last, got no answer.
    qint64 unanswered() const { return m_unanswered; }

    // A header line, then one line a repeat: the time in ISO 8601 with
    // milliseconds and the offset from UTC, the value in the C locale, its
    // unit, the reply with every byte that is not printable Latin-1 as its
    // code ("<0D><0A>"), and the failure; quoted as RFC 4180 has it.
    QString csv() const;

private:
    qsizetype m_bound;
    std::deque<WatchRow> m_rows;
    qint64 m_unanswered = 0;
};

// Why a row holds no value, in a word or two, and in a sentence; empty for a
// value or a failure, which tells its own.
QString readingText(WatchRow::Reading reading);
QString readingReason(WatchRow::Reading reading);
