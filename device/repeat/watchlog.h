#pragma once

#include "exchangerecord.h"

#include <QDateTime>
#include <QString>

#include <deque>
#include <optional>

// One repeat of a watched query: when it started, the number its reply held
// (none for a failure or a reply without one), the reply and the failure.
struct WatchRow
{
    QDateTime time;
    std::optional<double> value;
    QString unit;
    QByteArray reply;
    QString failure;

    bool answered() const { return failure.isEmpty() && !reply.isEmpty(); }
};

// The repeats of a watch, oldest first: at most `bound`, the oldest dropped first.
class WatchLog
{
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
