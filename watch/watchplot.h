#pragma once

#include "watchlog.h"

#include <QChartView>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

class QCategoryAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The values of a watch against time. A repeat without a value breaks the
// line. The view follows the newest repeat unless held; it shows a time span
// back from the newest (or all), on a scale of its own or one set. The pointer
// reads the nearest repeat as the table shows it; two clicks mark two repeats,
// and the difference between them is told.
//
// However many repeats there are, the chart holds only what the view can
// show: at most one point a pixel, so that memory and redraw stay
// flat as the watch grows.
class WatchPlot : public QChartView
{
    Q_OBJECT

public:
    explicit WatchPlot(QWidget *parent = nullptr);

    // Whether a value can be drawn: beyond this the scale's span and margins
    // would leave what a double holds.
    static bool plottable(double value) { return value >= -maxPlotted && value <= maxPlotted; }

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
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr double maxPlotted = 1e300;

    // One repeat: its time, and its value or none (NaN) where the line breaks.
    struct Sample
    {
        qint64 msecs;
        double value;
        quint32 unit; // into m_units
    };

    void fit();
    void fitTime(qint64 left, qint64 right);
    void fitValues(double low, double high);
    void draw(const std::deque<Sample>::const_iterator &from, qint64 left, qint64 right);
    QLineSeries *segment(size_t n);
    std::optional<Sample> nearest(qreal msecs) const;
    QString sampleText(const Sample &sample) const;
    qreal timeAt(const QPointF &position) const;

    QCategoryAxis *m_time;
    QValueAxis *m_values;
    QScatterSeries *m_marks;
    std::vector<QLineSeries *> m_segments; // drawn ones first, the rest empty
    std::deque<Sample> m_samples;
    std::vector<QString> m_units;
    std::vector<Sample> m_marked;
    qint64 m_newest = 0; // the newest repeat's time, with a value or not
    bool m_held = false;
    std::optional<std::chrono::seconds> m_span;
    std::optional<std::pair<double, double>> m_scale;
};
