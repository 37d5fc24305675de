#include "watchplot.h"

#include "watchtext.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString clockText(qreal msecs)
{
    return watchtext::clockTime(QDateTime::fromMSecsSinceEpoch(qint64(msecs)));
}

QString number(double value)
{
    return QLocale().toString(value, 'g', 6);
}

} // namespace

WatchPlot::WatchPlot(QWidget *parent)
    // Given its chart at once: a chart set later would leave the default one behind.
    : QChartView(new QChart, parent),
      m_time(new QDateTimeAxis),
      m_values(new QValueAxis),
      m_marks(new QScatterSeries)
{
    setObjectName(QStringLiteral("WatchPlot"));
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    QChart *plot = chart();
    plot->legend()->hide();
    plot->setMargins(QMargins(4, 4, 4, 4));
    if (palette().color(QPalette::Window).lightnessF() < 0.5)
        plot->setTheme(QChart::ChartThemeDark);
    m_time->setFormat(QStringLiteral("HH:mm:ss"));
    m_time->setTickCount(5);
    m_values->setLabelFormat(QStringLiteral("%g"));
    plot->addAxis(m_time, Qt::AlignBottom);
    plot->addAxis(m_values, Qt::AlignLeft);
    m_marks->setMarkerSize(12);
    m_marks->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    plot->addSeries(m_marks);
    m_marks->attachAxis(m_time);
    m_marks->attachAxis(m_values);
    m_marks->setColor(plot->theme() == QChart::ChartThemeDark ? QColor(255, 170, 60) : QColor(200, 60, 0));
    clear();
}

void WatchPlot::clear()
{
    for (QLineSeries *segment : m_segments) {
        chart()->removeSeries(segment);
        delete segment;
    }
    m_segments.clear();
    m_points.clear();
    m_marks->clear();
    m_unit.clear();
    m_gap = true;
    const qreal now = qreal(QDateTime::currentMSecsSinceEpoch());
    m_newest = now;
    m_time->setRange(QDateTime::fromMSecsSinceEpoch(qint64(now) - 60'000),
                     QDateTime::fromMSecsSinceEpoch(qint64(now)));
    m_values->setRange(0, 1);
    m_values->setTitleText({});
}

QLineSeries *WatchPlot::newSegment()
{
    auto *segment = new QLineSeries;
    segment->setPointsVisible(true);
    segment->setMarkerSize(4);
    chart()->addSeries(segment);
    segment->attachAxis(m_time);
    segment->attachAxis(m_values);
    // Every segment in the theme's first colour: they are one line with gaps.
    if (!m_segments.empty())
        segment->setColor(m_segments.front()->color());
    // The marks stay drawn above the line, as the last series added.
    chart()->removeSeries(m_marks);
    chart()->addSeries(m_marks);
    m_marks->attachAxis(m_time);
    m_marks->attachAxis(m_values);
    m_segments.push_back(segment);
    return segment;
}

void WatchPlot::add(const WatchRow &row)
{
    const auto time = qreal(row.time.toMSecsSinceEpoch());
    m_newest = time;
    if (!row.value) {
        m_gap = true;
    } else {
        QLineSeries *segment = m_gap ? newSegment() : m_segments.back();
        m_gap = false;
        const QPointF point(time, *row.value);
        segment->append(point);
        m_points.push_back(point);
        if (m_unit != row.unit) {
            m_unit = row.unit;
            // Qt Charts takes a title for HTML; the unit is the device's text.
            m_values->setTitleText(m_unit.toHtmlEscaped());
        }
    }
    if (!m_held)
        fit();
}

void WatchPlot::dropOldest(const WatchRow &row)
{
    if (!row.value || m_points.empty())
        return;
    m_points.pop_front();
    QLineSeries *first = m_segments.front();
    first->remove(0);
    if (first->count() == 0) {
        chart()->removeSeries(first);
        delete first;
        m_segments.pop_front();
        m_gap = m_gap || m_segments.empty();
    }
}

void WatchPlot::setHeld(bool held)
{
    m_held = held;
    if (!held)
        fit();
}

void WatchPlot::setSpan(std::optional<std::chrono::seconds> span)
{
    m_span = span;
    fit();
}

void WatchPlot::setScale(std::optional<std::pair<double, double>> scale)
{
    m_scale = scale;
    fit();
}

void WatchPlot::fit()
{
    // From the oldest value, or a span back from the newest where that is shorter.
    qreal left = m_points.empty() ? m_newest - 60'000 : m_points.front().x();
    if (m_span)
        left = std::max(left, m_newest - qreal(std::chrono::milliseconds(*m_span).count()));
    const qreal right = std::max(m_newest, left + 1000);
    m_time->setRange(QDateTime::fromMSecsSinceEpoch(qint64(left)),
                     QDateTime::fromMSecsSinceEpoch(qint64(right)));
    // Seconds on the axis only where they can be told apart.
    m_time->setFormat(right - left <= 120'000 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    if (m_scale) {
        m_values->setRange(m_scale->first, m_scale->second);
        return;
    }
    // Only what the view shows counts for the scale; the newest are at the back.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (auto point = m_points.rbegin(); point != m_points.rend() && point->x() >= left; ++point) {
        low = std::min(low, point->y());
        high = std::max(high, point->y());
    }
    if (low > high) {
        m_values->setRange(0, 1);
        return;
    }
    const double margin = high > low ? (high - low) * 0.05 : std::max(std::abs(high) * 0.05, 0.5);
    m_values->setRange(low - margin, high + margin);
    m_values->applyNiceNumbers();
}

std::optional<QPointF> WatchPlot::nearest(qreal time) const
{
    if (m_points.empty())
        return std::nullopt;
    const auto after = std::lower_bound(m_points.begin(), m_points.end(), time,
                                        [](const QPointF &point, qreal t) { return point.x() < t; });
    if (after == m_points.begin())
        return *after;
    if (after == m_points.end())
        return m_points.back();
    const auto before = std::prev(after);
    return time - before->x() <= after->x() - time ? *before : *after;
}

QString WatchPlot::pointText(const QPointF &point) const
{
    return tr("%1 at %2", "value at time")
        .arg(watchtext::withUnit(number(point.y()), m_unit), clockText(point.x()));
}

void WatchPlot::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (chart()->plotArea().contains(at)) {
        const QPointF value = chart()->mapToValue(
            at, m_segments.empty() ? static_cast<QAbstractSeries *>(m_marks) : m_segments.front());
        emit pointed(tr("Pointer: %1").arg(pointText(value)));
    } else {
        emit pointed({});
    }
    QChartView::mouseMoveEvent(event);
}

void WatchPlot::leaveEvent(QEvent *event)
{
    emit pointed({});
    QChartView::leaveEvent(event);
}

void WatchPlot::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (event->button() != Qt::LeftButton || !chart()->plotArea().contains(at) || m_segments.empty()) {
        QChartView::mousePressEvent(event);
        return;
    }
    markAt(chart()->mapToValue(at, m_segments.front()).x());
}

void WatchPlot::pointAt(qreal msecs)
{
    if (const std::optional<QPointF> point = nearest(msecs))
        emit pointed(tr("Pointer: %1").arg(pointText(*point)));
}

// The first mark is one repeat, the second another and tells the difference;
// a third begins anew.
void WatchPlot::markAt(qreal msecs)
{
    const std::optional<QPointF> point = nearest(msecs);
    if (!point)
        return;
    if (m_marks->count() >= 2)
        m_marks->clear();
    m_marks->append(*point);
    if (m_marks->count() == 1) {
        emit marked(tr("Mark: %1; click another repeat to compare").arg(pointText(*point)));
        return;
    }
    const QPointF from = m_marks->at(0);
    const QPointF to = m_marks->at(1);
    const QString seconds = QLocale().toString((to.x() - from.x()) / 1000.0, 'f', 3);
    QString change = number(to.y() - from.y());
    if (to.y() >= from.y())
        change.prepend(QLatin1Char('+'));
    emit marked(
        tr("From %1 to %2: %3 s, %4")
            .arg(clockText(from.x()), clockText(to.x()), seconds, watchtext::withUnit(change, m_unit)));
}
