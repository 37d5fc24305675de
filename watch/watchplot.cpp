#include "watchplot.h"

#include "watchrows.h"
#include "watchtext.h"

#include <QCategoryAxis>
#include <QDateTime>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

QString clockText(qint64 msecs)
{
    return watchtext::clockTime(QDateTime::fromMSecsSinceEpoch(msecs));
}

// At most this many steps between time labels, each label with room around it.
constexpr qint64 maxTimeSteps = 5;
constexpr double labelRoom = 1.5;
// Markers are drawn only where repeats lie at least this far apart.
constexpr double markerRoom = 8;

// The steps between time labels, each a round time to read at a glance.
constexpr std::array<qint64, 28> timeSteps{
    1,         2,         5,          10,         20,         50,         100,
    200,       500,       1'000,      2'000,      5'000,      10'000,     15'000,
    30'000,    60'000,    120'000,    300'000,    600'000,    900'000,    1'800'000,
    3'600'000, 7'200'000, 10'800'000, 21'600'000, 43'200'000, 86'400'000, 172'800'000,
};

// As fine as the step: a label for each step tells it apart from the next.
QString timeFormat(qint64 step)
{
    if (step < 1'000)
        return QStringLiteral("HH:mm:ss.zzz");
    if (step < 60'000)
        return QStringLiteral("HH:mm:ss");
    if (step < 86'400'000)
        return QStringLiteral("HH:mm");
    return QStringLiteral("yyyy-MM-dd");
}

// Where the value a difference is of has no more decimals, nor has the difference.
int decimalsOf(double value)
{
    const QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (text.contains(QLatin1Char('e')))
        return -1;
    return point < 0 ? 0 : int(text.size() - point - 1);
}

QString signedChange(double from, double to)
{
    const int decimals = std::max(decimalsOf(from), decimalsOf(to));
    const double change = to - from;
    QString text = decimals < 0 || std::min(decimalsOf(from), decimalsOf(to)) < 0
        ? QLocale().toString(change, 'g', 6)
        : QLocale().toString(change, 'f', decimals);
    if (change >= 0)
        text.prepend(QLatin1Char('+'));
    return text;
}

} // namespace

WatchPlot::WatchPlot(QWidget *parent)
    // Given its chart at once: a chart set later would leave the default one behind.
    : QChartView(new QChart, parent),
      m_time(new QCategoryAxis),
      m_values(new QValueAxis),
      m_marks(new QScatterSeries)
{
    setObjectName(QStringLiteral("WatchPlot"));
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    QChart *plot = chart();
    plot->legend()->hide();
    plot->setMargins(QMargins(4, 4, 4, 4));
    plot->setLocalizeNumbers(true);
    if (palette().color(QPalette::Window).lightnessF() < 0.5)
        plot->setTheme(QChart::ChartThemeDark);
    // Labels at round times, each telling its own.
    m_time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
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
    m_samples.clear();
    m_units.clear();
    m_marked.clear();
    m_marks->clear();
    chart()->setTitle({});
    m_newest = QDateTime::currentMSecsSinceEpoch();
    fit();
}

QLineSeries *WatchPlot::segment(size_t n)
{
    if (n < m_segments.size())
        return m_segments[n];
    auto *segment = new QLineSeries;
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
    m_newest = row.time.toMSecsSinceEpoch();
    Sample sample{m_newest, std::numeric_limits<double>::quiet_NaN(), 0};
    if (row.value && plottable(*row.value)) {
        sample.value = *row.value;
        const auto unit = std::find(m_units.begin(), m_units.end(), row.unit);
        sample.unit = quint32(unit - m_units.begin());
        if (unit == m_units.end())
            m_units.push_back(row.unit);
    } else if (row.value) {
        chart()->setTitle(tr("Not drawn, too large for the scale: %1 at %2")
                              .arg(WatchRows::valueText(row), clockText(m_newest))
                              .toHtmlEscaped());
    }
    m_samples.push_back(sample);
    if (!m_held)
        fit();
}

void WatchPlot::dropOldest(const WatchRow &)
{
    if (!m_samples.empty())
        m_samples.pop_front();
}

void WatchPlot::setHeld(bool held)
{
    m_held = held;
    if (!held)
        fit();
}

// Takes effect at once, even while the view is held, as does setScale.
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
    // A span back from the newest repeat, or from the oldest; a minute of
    // nothing for all of nothing, and never less than a second.
    const qint64 right = m_newest;
    qint64 left = right - 60'000;
    if (m_span)
        left = right - std::chrono::milliseconds(*m_span).count();
    else if (!m_samples.empty())
        left = m_samples.front().msecs;
    left = std::min(left, right - 1'000);

    const auto from = std::lower_bound(m_samples.begin(), m_samples.end(), left,
                                       [](const Sample &sample, qint64 t) { return sample.msecs < t; });
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    std::optional<quint32> unit;
    bool oneUnit = true;
    for (auto sample = from; sample != m_samples.end(); ++sample) {
        if (std::isnan(sample->value))
            continue;
        low = std::min(low, sample->value);
        high = std::max(high, sample->value);
        oneUnit = oneUnit && (!unit || *unit == sample->unit);
        unit = sample->unit;
    }
    // A unit only where every value shown has it. Qt Charts takes a title for
    // HTML; the unit is the device's text.
    m_values->setTitleText(unit && oneUnit ? m_units[*unit].toHtmlEscaped() : QString());
    fitTime(left, right);
    fitValues(low, high);
    draw(from, left, right);
}

void WatchPlot::fitTime(qint64 left, qint64 right)
{
    const double width = std::max(chart()->plotArea().width(), 1.0);
    const QFontMetrics metrics(m_time->labelsFont());
    qint64 step = 0;
    QString format;
    for (qint64 candidate = timeSteps.front(); step == 0;) {
        format = timeFormat(candidate);
        const double label =
            metrics.horizontalAdvance(QDateTime::currentDateTime().toString(format)) * labelRoom;
        const qint64 room = std::clamp(qint64(width / label), qint64(1), maxTimeSteps);
        if ((right - left) / candidate <= room) {
            step = candidate;
            break;
        }
        const auto next = std::upper_bound(timeSteps.begin(), timeSteps.end(), candidate);
        candidate = next != timeSteps.end() ? *next : candidate * 2;
    }
    // Round times of the day where the operator lives.
    const qint64 offset = qint64(QDateTime::fromMSecsSinceEpoch(left).offsetFromUtc()) * 1000;
    const qint64 first = ((left + offset + step - 1) / step) * step - offset;
    QStringList labels;
    for (qint64 t = first; t <= right; t += step)
        labels << QDateTime::fromMSecsSinceEpoch(t).toString(format);
    // Across days the clock alone repeats itself.
    if (QSet<QString>(labels.begin(), labels.end()).size() != labels.size()) {
        format.prepend(QStringLiteral("yyyy-MM-dd "));
        labels.clear();
        for (qint64 t = first; t <= right; t += step)
            labels << QDateTime::fromMSecsSinceEpoch(t).toString(format);
    }
    if (labels != m_time->categoriesLabels() || m_time->startValue() != qreal(left - 1)) {
        for (const QString &label : m_time->categoriesLabels())
            m_time->remove(label);
        m_time->setStartValue(qreal(left - 1));
        qint64 t = first;
        for (const QString &label : std::as_const(labels)) {
            m_time->append(label, qreal(t));
            t += step;
        }
    }
    // After the labels: the axis lays its labels out anew when its range changes.
    m_time->setRange(qreal(left), qreal(right));
}

void WatchPlot::fitValues(double low, double high)
{
    if (m_scale) {
        m_values->setRange(m_scale->first, m_scale->second);
    } else if (low > high) {
        m_values->setRange(0, 1);
    } else {
        const double margin = high > low ? (high - low) * 0.05 : std::max(std::abs(high) * 0.05, 0.5);
        m_values->setRange(low - margin, high + margin);
        m_values->applyNiceNumbers();
    }
    // Enough digits that each label differs from the next, and no more.
    const double min = m_values->min();
    const double max = m_values->max();
    const double step = (max - min) / std::max(m_values->tickCount() - 1, 1);
    const double magnitude = std::max(std::abs(min), std::abs(max));
    int digits = 1;
    if (step > 0 && magnitude > 0) {
        const double power = std::floor(std::log10(step));
        const double mantissa = step / std::pow(10.0, power);
        digits = int(std::floor(std::log10(magnitude)) - power) + 1;
        if (std::abs(mantissa - std::round(mantissa)) > 1e-9)
            ++digits;
    }
    m_values->setLabelFormat(QStringLiteral("%.%1g").arg(std::clamp(digits, 1, 17)));
}

// What the view shows, at most two points a column: the lowest and the
// highest of each column, in their order. A column with a repeat without a
// value breaks the line.
void WatchPlot::draw(const std::deque<Sample>::const_iterator &from, qint64 left, qint64 right)
{
    const double width = std::max(chart()->plotArea().width(), 1.0);
    // Two pixels a column: a line drawn finer shows nothing more, and costs
    // Qt Charts as much again to stroke.
    const auto columns = std::max(qint64(width / 2), qint64(1));
    const auto shown = std::distance(from, m_samples.cend());
    std::vector<QList<QPointF>> lines(1);
    const auto breakLine = [&lines] {
        if (!lines.back().isEmpty())
            lines.emplace_back();
    };
    if (shown <= 2 * columns) {
        for (auto sample = from; sample != m_samples.cend(); ++sample) {
            if (std::isnan(sample->value))
                breakLine();
            else
                lines.back().append(QPointF(qreal(sample->msecs), sample->value));
        }
    } else {
        const double perColumn = double(right - left) / double(columns);
        for (auto sample = from; sample != m_samples.cend();) {
            const auto column = qint64(double(sample->msecs - left) / perColumn);
            std::optional<Sample> lowest;
            std::optional<Sample> highest;
            bool gapBefore = false; // before the column's first value
            bool gapAfter = false;
            for (; sample != m_samples.cend() && qint64(double(sample->msecs - left) / perColumn) == column;
                 ++sample) {
                if (std::isnan(sample->value)) {
                    (lowest ? gapAfter : gapBefore) = true;
                    continue;
                }
                if (!lowest || sample->value < lowest->value)
                    lowest = *sample;
                if (!highest || sample->value > highest->value)
                    highest = *sample;
            }
            if (gapBefore)
                breakLine();
            if (lowest) {
                const auto [first, second] = std::minmax(
                    *lowest, *highest, [](const Sample &a, const Sample &b) { return a.msecs < b.msecs; });
                lines.back().append(QPointF(qreal(first.msecs), first.value));
                if (second.msecs != first.msecs)
                    lines.back().append(QPointF(qreal(second.msecs), second.value));
            }
            if (gapAfter)
                breakLine();
        }
    }
    if (lines.back().isEmpty())
        lines.pop_back();
    // Where any two repeats shown lie closer, their markers would run together.
    qint64 closest = std::numeric_limits<qint64>::max();
    for (auto sample = from; sample != m_samples.cend() && std::next(sample) != m_samples.cend(); ++sample)
        closest = std::min(closest, std::next(sample)->msecs - sample->msecs);
    const bool markers = shown > 0 && double(closest) / double(right - left) * width >= markerRoom;
    for (size_t n = 0; n < std::max(lines.size(), m_segments.size()); ++n) {
        if (n >= lines.size()) {
            if (m_segments[n]->count() > 0)
                m_segments[n]->clear();
            continue;
        }
        QLineSeries *line = segment(n);
        line->setPointsVisible(markers);
        line->replace(lines[n]);
    }
}

std::optional<WatchPlot::Sample> WatchPlot::nearest(qreal msecs) const
{
    const auto after =
        std::lower_bound(m_samples.begin(), m_samples.end(), msecs,
                         [](const Sample &sample, qreal t) { return qreal(sample.msecs) < t; });
    auto later = std::find_if(after, m_samples.end(), [](const Sample &s) { return !std::isnan(s.value); });
    auto earlier = std::find_if(std::make_reverse_iterator(after), m_samples.rend(),
                                [](const Sample &s) { return !std::isnan(s.value); });
    if (later == m_samples.end() && earlier == m_samples.rend())
        return std::nullopt;
    if (later == m_samples.end())
        return *earlier;
    if (earlier == m_samples.rend())
        return *later;
    return msecs - qreal(earlier->msecs) <= qreal(later->msecs) - msecs ? *earlier : *later;
}

QString WatchPlot::sampleText(const Sample &sample) const
{
    return tr("%1 at %2", "value at time")
        .arg(WatchRows::valueText(sample.value, m_units[sample.unit]), clockText(sample.msecs));
}

qreal WatchPlot::timeAt(const QPointF &position) const
{
    return chart()->mapToValue(position, m_marks).x();
}

void WatchPlot::pointAt(qreal msecs)
{
    const std::optional<Sample> sample = nearest(msecs);
    emit pointed(sample ? tr("Pointer: %1").arg(sampleText(*sample)) : QString());
}

// The first mark one repeat, the second another and tells the difference; a
// third begins anew.
void WatchPlot::markAt(qreal msecs)
{
    const std::optional<Sample> sample = nearest(msecs);
    if (!sample)
        return;
    if (m_marked.size() >= 2) {
        m_marked.clear();
        m_marks->clear();
    }
    m_marked.push_back(*sample);
    m_marks->append(qreal(sample->msecs), sample->value);
    if (m_marked.size() == 1) {
        emit marked(tr("Mark: %1; click another repeat to compare").arg(sampleText(*sample)));
        return;
    }
    const Sample &from = m_marked[0];
    const Sample &to = m_marked[1];
    const QString seconds = QLocale().toString(double(to.msecs - from.msecs) / 1000.0, 'f', 3);
    if (from.unit != to.unit) {
        // No difference between values of different units.
        emit marked(tr("From %1 to %2: %3 s").arg(sampleText(from), sampleText(to), seconds));
        return;
    }
    const QString change = watchtext::withUnit(signedChange(from.value, to.value), m_units[to.unit]);
    emit marked(
        tr("From %1 to %2: %3 s, %4").arg(clockText(from.msecs), clockText(to.msecs), seconds, change));
}

void WatchPlot::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (chart()->plotArea().contains(at))
        pointAt(timeAt(at));
    else
        emit pointed({});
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
    if (event->button() != Qt::LeftButton || !chart()->plotArea().contains(at)) {
        QChartView::mousePressEvent(event);
        return;
    }
    markAt(timeAt(at));
}

void WatchPlot::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    // As many points and labels as the new width takes.
    if (!m_held)
        fit();
}
