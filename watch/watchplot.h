#pragma once

#include "watchlog.h"

#include <QChartView>

#include <chrono>
#include <deque>
#include <optional>

class QDateTimeAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The values of a watch against time. A repeat without a value breaks the
// line. The view follows the newest repeat unless held; it shows a time span
// back from the newest (or all), on a scale of its own or one set. The pointer
// reads the time and value under it; two clicks mark two repeats, and the
// difference between them is told.
class WatchPlot : public QChartView
{
    Q_OBJECT

public:
    explicit WatchPlot(QWidget *parent = nullptr);

    void clear();
    void add(const WatchRow &row);
    // The watch's log is dropping its oldest repeat.
    void dropOldest(const WatchRow &row);

    void setHeld(bool held);
    // How far back from the newest repeat the view reaches; none for all.
    void setSpan(std::optional<std::chrono::seconds> span);
    // A scale the operator set; none to fit the values shown.
    void setScale(std::optional<std::pair<double, double>> scale);

    // Tells the repeat nearest to `msecs` since the epoch, as the pointer does.
    void pointAt(qreal msecs);
    // Marks the repeat nearest to `msecs`, as a click does.
    void markAt(qreal msecs);

signals:
    // What lies under the pointer, or nothing once it leaves.
    void pointed(const QString &text);
    void marked(const QString &text);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void fit();
    QLineSeries *newSegment();
    std::optional<QPointF> nearest(qreal time) const;
    QString pointText(const QPointF &point) const;

    QDateTimeAxis *m_time;
    QValueAxis *m_values;
    QScatterSeries *m_marks;
    std::deque<QLineSeries *> m_segments;
    std::deque<QPointF> m_points; // milliseconds since the epoch, value
    QString m_unit;
    qreal m_newest = 0; // the newest repeat's time, with a value or not
    bool m_gap = true;
    bool m_held = false;
    std::optional<std::chrono::seconds> m_span;
    std::optional<std::pair<double, double>> m_scale;
};
