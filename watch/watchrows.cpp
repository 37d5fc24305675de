/*
 * Serves the log of a watch to a table view, one row for each repeat the log holds. Rows change
 * only through add and clear, which wrap each change of the log in the matching begin and end
 * calls, so that views and their selection stay in step with it.
 */
#include "watchrows.h"

#include "visibletext.h"
#include "watchplot.h"
#include "watchtext.h"

#include <QLocale>

namespace {

// As the reply box shows it, without the break of a last CR LF, which would
// only make the row taller.
QString shownReply(const QByteArray &reply)
{
    QString shown = visibletext::reply(QString::fromLatin1(reply));
    if (reply.endsWith("\r\n"))
        shown.chop(1);
    return shown;
}

} // namespace

const WatchRow &WatchRows::add(const ExchangeRecord &record,
                               const std::function<void(const WatchRow &)> &dropping)
{
    // The listener hears of the oldest row while the log still holds it; once dropOldest has run,
    // the reference would lead nowhere.
    if (m_log.full()) {
        dropping(m_log.rows().front());
        beginRemoveRows({}, 0, 0);
        m_log.dropOldest();
        endRemoveRows();
    }
    // Counted after the drop: a full log of 1000 rows is down to 999 here, so views hear of a new
    // row 999.
    const int row = int(m_log.rows().size());
    beginInsertRows({}, row, row);
    const WatchRow &added = m_log.add(record);
    endInsertRows();
    return added;
}

void WatchRows::clear()
{
    beginResetModel();
    m_log.clear();
    endResetModel();
}

int WatchRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_log.rows().size());
}

int WatchRows::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QString WatchRows::valueText(const WatchRow &row)
{
    if (!row.value)
        return readingText(row.reading);
    return valueText(*row.value, row.unit);
}

QString WatchRows::valueText(double value, const QString &unit)
{
    // The shortest digits that read back as the same double, so 0.1 stays 0.1, with the decimal
    // sign of the default locale.
    return watchtext::withUnit(QLocale().toString(value, 'g', QLocale::FloatingPointShortest), unit);
}

QVariant WatchRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const WatchRow &row = m_log.rows()[size_t(index.row())];
    if (role == Qt::ToolTipRole && index.column() == Value) {
        // A value of 1e301 has its text in the cell but is past the plot's limit of 1e300.
        if (row.value && !WatchPlot::plottable(*row.value))
            return tr("Too large for the plot's scale: not drawn there.");
        return readingReason(row.reading);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Time:
        return watchtext::clockTime(row.time);
    case Value:
        return valueText(row);
    case Reply:
        if (!row.failure.isEmpty())
            return row.failure;
        return shownReply(row.reply);
    default:
        return {};
    }
}

QVariant WatchRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Time:
        return tr("Time");
    case Value:
        return tr("Value");
    case Reply:
        return tr("Reply");
    default:
        return {};
    }
}
