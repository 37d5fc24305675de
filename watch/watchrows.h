#pragma once

#include "watchlog.h"

#include <QAbstractTableModel>

// The repeats of a watch as the table shows them: time, value, and the reply
// as the reply box shows it or the failure.
class WatchRows : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Time, Value, Reply, Columns };

    using QAbstractTableModel::QAbstractTableModel;

    // The oldest is dropped first when the log is full; `dropping` hears of it.
    const WatchRow &add(const ExchangeRecord &record, const std::function<void(const WatchRow &)> &dropping);
    void clear();
    const WatchLog &log() const { return m_log; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "23.4 C", in the operator's language; or why the row has no value.
    static QString valueText(const WatchRow &row);
    static QString valueText(double value, const QString &unit);

private:
    WatchLog m_log;
};
