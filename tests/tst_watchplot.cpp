// The watch's plot read on its own axes and series, as the operator reads it:
// time labels that tell their ticks apart, a unit only where it holds, value
// labels that differ, the pointer's readout as the table has it, markers
// only where they can be told apart, and a chart no larger than its view.
#include "watchplot.h"
#include "watchrows.h"

#include <QCategoryAxis>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>

#include <cmath>

using namespace std::chrono_literals;

namespace {

const QDateTime base(QDate(2027, 1, 2), QTime(10, 35, 27, 0));

// A plot shown as the watch window shows it, fed as the window feeds it.
struct ShownPlot
{
    WatchRows rows;
    WatchPlot plot;

    ShownPlot()
    {
        plot.resize(800, 400);
        plot.show();
        if (!QTest::qWaitForWindowExposed(&plot))
            qFatal("the plot was never shown");
    }

    void add(const QDateTime &at, const QByteArray &reply)
    {
        ExchangeRecord record;
        record.started = at;
        record.command = QStringLiteral("Q:TEMP");
        record.query = true;
        record.received = reply;
        plot.add(rows.add(record, [this](const WatchRow &oldest) { plot.dropOldest(oldest); }));
    }

    QCategoryAxis *time() const
    {
        return qobject_cast<QCategoryAxis *>(plot.chart()->axes(Qt::Horizontal).at(0));
    }
    QValueAxis *values() const { return qobject_cast<QValueAxis *>(plot.chart()->axes(Qt::Vertical).at(0)); }

    QList<QLineSeries *> lines() const
    {
        QList<QLineSeries *> drawn;
        for (QAbstractSeries *series : plot.chart()->series()) {
            auto *line = qobject_cast<QLineSeries *>(series);
            if (line && line->count() > 0)
                drawn << line;
        }
        return drawn;
    }

    qsizetype points() const
    {
        qsizetype n = 0;
        for (const QLineSeries *line : lines())
            n += line->count();
        return n;
    }

    // The labels on the value axis, as printed with its format.
    QStringList valueLabels() const
    {
        const QValueAxis *axis = values();
        QStringList labels;
        const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
        for (int i = 0; i < axis->tickCount(); ++i)
            labels << QString::asprintf(axis->labelFormat().toLatin1().constData(), axis->min() + i * step);
        return labels;
    }
};

} // namespace

class WatchPlotTest : public QObject
{
    Q_OBJECT

private slots:
    void timeLabelsTellTheirTicksApart_data();
    void timeLabelsTellTheirTicksApart();
    void emptyViewSpansWhatShowSays_data();
    void emptyViewSpansWhatShowSays();
    void unitOnlyWhereEveryShownValueHasIt_data();
    void unitOnlyWhereEveryShownValueHasIt();
    void valueLabelsDifferFromTick_data();
    void valueLabelsDifferFromTick();
    void numberTooLargeIsToldAndLeavesTheScale();
    void pointerReadsTheNearestRepeatAsTheTableShowsIt();
    void marksTellTheChangeBetweenTwoRepeats();
    void markersOnlyWhereRepeatsLieApart();
    void chartHoldsNoMoreThanItsViewShows();
};

// Repeats over `span` ms, all shown: each label names a distinct, round
// time, the time of its own tick, to the finest part that tells it apart.
void WatchPlotTest::timeLabelsTellTheirTicksApart_data()
{
    QTest::addColumn<qint64>("span");
    QTest::addColumn<QString>("finest"); // the finest part the labels show

    QTest::newRow("a second: milliseconds") << qint64(1'000) << "zzz";
    QTest::newRow("seven seconds: seconds") << qint64(7'000) << "ss";
    QTest::newRow("three minutes: minutes") << qint64(180'000) << "mm";
    QTest::newRow("nine minutes: minutes") << qint64(540'000) << "mm";
    QTest::newRow("an hour: minutes") << qint64(3'600'000) << "mm";
    QTest::newRow("thirty hours: the day with the hour") << qint64(30 * 3'600'000LL) << "mm";
    QTest::newRow("ten days: days") << qint64(10 * 86'400'000LL) << "dd";
}

void WatchPlotTest::timeLabelsTellTheirTicksApart()
{
    QFETCH(qint64, span);
    QFETCH(QString, finest);
    ShownPlot shown;
    shown.plot.setSpan(std::nullopt);
    for (int i = 0; i <= 40; ++i)
        shown.add(base.addMSecs(span * i / 40), QByteArray::number(20 + i % 3) + " C\r\n");

    QCategoryAxis *time = shown.time();
    const QStringList labels = time->categoriesLabels();
    QVERIFY2(labels.size() >= 2 && labels.size() <= 6, qPrintable(labels.join(QLatin1String(", "))));
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    const QHash<QString, QString> fullest{
        {"zzz", "HH:mm:ss.zzz"}, {"ss", "HH:mm:ss"}, {"mm", "HH:mm"}, {"dd", "yyyy-MM-dd"}};
    for (const QString &label : labels) {
        const qreal at = time->endValue(label);
        QVERIFY(at >= time->min() && at <= time->max());
        const QDateTime tick = QDateTime::fromMSecsSinceEpoch(qint64(at));
        // The label is its tick's own time, cut where the step allows.
        QVERIFY2(tick.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).contains(label), qPrintable(label));
        QVERIFY2(label.endsWith(tick.toString(fullest.value(finest))), qPrintable(label));
    }
}

void WatchPlotTest::emptyViewSpansWhatShowSays_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("last minute") << 60;
    QTest::newRow("last 5 minutes") << 300;
    QTest::newRow("last hour") << 3600;
}

void WatchPlotTest::emptyViewSpansWhatShowSays()
{
    QFETCH(int, seconds);
    ShownPlot shown;
    shown.plot.setSpan(std::chrono::seconds(seconds));
    shown.plot.clear();
    QCOMPARE(shown.time()->max() - shown.time()->min(), qreal(seconds) * 1000);
}

void WatchPlotTest::unitOnlyWhereEveryShownValueHasIt_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QString>("unit");

    QTest::newRow("all in C") << QList<QByteArray>{"20.1 C", "20.2 C", "20.3 C"} << "C";
    QTest::newRow("C, %, A, V and mm mixed")
        << QList<QByteArray>{"20.1 C", "45 %", "1.2 A", "12 V", "3 mm"} << "";
    QTest::newRow("one without a unit") << QList<QByteArray>{"20.1 C", "20.2", "20.3 C"} << "";
    QTest::newRow("a reply without a number does not count")
        << QList<QByteArray>{"20.1 C", "ERR busy", "20.3 C"} << "C";
    QTest::newRow("the other unit is out of view")
        << QList<QByteArray>{"3 mm", "", "20.1 C", "20.2 C"} << "C";
    QTest::newRow("no units") << QList<QByteArray>{"1", "2"} << "";
}

void WatchPlotTest::unitOnlyWhereEveryShownValueHasIt()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QString, unit);
    ShownPlot shown;
    shown.plot.setSpan(60s);
    // An empty reply here stands for ten minutes without a repeat.
    QDateTime at = base;
    for (const QByteArray &reply : replies) {
        at = reply.isEmpty() ? at.addSecs(600) : at.addSecs(1);
        if (!reply.isEmpty())
            shown.add(at, reply + "\r\n");
    }
    QCOMPARE(shown.values()->titleText(), unit);
}

void WatchPlotTest::valueLabelsDifferFromTick_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<double>>("scale"); // from and to, as the operator set them; empty to fit

    QTest::newRow("a tenth of a thousandth around 20")
        << QList<double>{20.0001, 20.0002, 20.0004} << QList<double>();
    QTest::newRow("millions") << QList<double>{1'000'001, 4'000'002} << QList<double>();
    QTest::newRow("tiny and negative") << QList<double>{-1.5e-7, -1.2e-7} << QList<double>();
    QTest::newRow("one value") << QList<double>{22.5, 22.5} << QList<double>();
    QTest::newRow("a scale set in quarters") << QList<double>{0.3} << QList<double>{0, 1};
    QTest::newRow("a scale set near 100") << QList<double>{100} << QList<double>{99.99, 100.01};
}

void WatchPlotTest::valueLabelsDifferFromTick()
{
    QFETCH(QList<double>, values);
    QFETCH(QList<double>, scale);
    ShownPlot shown;
    if (!scale.isEmpty())
        shown.plot.setScale(std::pair(scale.at(0), scale.at(1)));
    for (qsizetype i = 0; i < values.size(); ++i)
        shown.add(base.addSecs(i), QByteArray::number(values.at(i), 'g', 17) + " V\r\n");
    const QStringList labels = shown.valueLabels();
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    for (const QString &label : labels)
        QVERIFY2(label.size() <= 12, qPrintable(label)); // no more digits than it needs
}

// The table shows the number; the plot leaves it out, says so, and keeps a
// scale of the values it draws.
void WatchPlotTest::numberTooLargeIsToldAndLeavesTheScale()
{
    ShownPlot shown;
    shown.add(base, "22.5 V\r\n");
    shown.add(base.addSecs(1), "1.79e308 V\r\n");
    shown.add(base.addSecs(2), "-1.79e308 V\r\n");
    shown.add(base.addSecs(3), "23 V\r\n");
    QCOMPARE(shown.rows.data(shown.rows.index(1, WatchRows::Value), Qt::DisplayRole).toString(),
             QStringLiteral("1.79e+308 V"));
    QVERIFY(!shown.rows.data(shown.rows.index(1, WatchRows::Value), Qt::ToolTipRole).toString().isEmpty());
    QVERIFY2(shown.plot.chart()->title().contains(QLatin1String("-1.79e+308 V")),
             qPrintable(shown.plot.chart()->title()));
    const QValueAxis *values = shown.values();
    QVERIFY(std::isfinite(values->min()) && std::isfinite(values->max()));
    QVERIFY(values->min() <= 22.5 && values->max() >= 23 && values->max() - values->min() < 10);
    QCOMPARE(shown.points(), 2);
    QCOMPARE(shown.lines().size(), 2); // broken where a value was left out
}

// Wherever the pointer is, the readout is one repeat's own time and value,
// word for word as its row shows them.
void WatchPlotTest::pointerReadsTheNearestRepeatAsTheTableShowsIt()
{
    ShownPlot shown;
    shown.plot.setSpan(std::nullopt);
    const QList<QByteArray> replies{"21.2042 C", "21.25 C", "ERR busy", "21.3 C"};
    for (qsizetype i = 0; i < replies.size(); ++i)
        shown.add(base.addMSecs(200 * i + 7), replies.at(i) + "\r\n");
    QSignalSpy pointed(&shown.plot, &WatchPlot::pointed);
    const auto rowText = [&shown](int row) {
        return QStringLiteral("Pointer: %1 at %2")
            .arg(shown.rows.data(shown.rows.index(row, WatchRows::Value), Qt::DisplayRole).toString(),
                 shown.rows.data(shown.rows.index(row, WatchRows::Time), Qt::DisplayRole).toString());
    };
    QLineSeries *line = shown.lines().at(0);
    // Beside the second repeat, and where the third held no number: the nearest with a value.
    for (const auto &[msecs, row] :
         {std::pair(207 + 60, 1), std::pair(407 - 20, 1), std::pair(407 + 150, 3)}) {
        const QPointF at =
            shown.plot.chart()->mapToPosition(QPointF(qreal(base.toMSecsSinceEpoch() + msecs), 21.25), line);
        QTest::mouseMove(shown.plot.viewport(), at.toPoint());
        QTRY_VERIFY(!pointed.isEmpty());
        QCOMPARE(pointed.takeLast().at(0).toString(), rowText(row));
        pointed.clear();
    }
    QCOMPARE(rowText(1), QStringLiteral("Pointer: 21.25 C at 10:35:27.207"));
}

void WatchPlotTest::marksTellTheChangeBetweenTwoRepeats()
{
    ShownPlot shown;
    shown.add(base, "20.1 C\r\n");
    shown.add(base.addMSecs(1500), "20.35 C\r\n");
    shown.add(base.addMSecs(3000), "12 V\r\n");
    QSignalSpy marked(&shown.plot, &WatchPlot::marked);
    const qreal start = qreal(base.toMSecsSinceEpoch());
    shown.plot.markAt(start + 10);
    shown.plot.markAt(start + 1490);
    QCOMPARE(marked.takeLast().at(0).toString(),
             QStringLiteral("From 10:35:27.000 to 10:35:28.500: 1.500 s, +0.25 C"));
    // A third begins anew; between units there is no difference to tell.
    shown.plot.markAt(start + 1500);
    shown.plot.markAt(start + 3000);
    QCOMPARE(marked.takeLast().at(0).toString(),
             QStringLiteral("From 20.35 C at 10:35:28.500 to 12 V at 10:35:30.000: 1.500 s"));
}

void WatchPlotTest::markersOnlyWhereRepeatsLieApart()
{
    ShownPlot shown;
    shown.plot.setSpan(300s);
    for (int i = 0; i < 20; ++i)
        shown.add(base.addSecs(i * 10), "20 C\r\n");
    QVERIFY(shown.lines().at(0)->pointsVisible());
    // Twenty more within two seconds: those would run together.
    for (int i = 0; i < 20; ++i)
        shown.add(base.addSecs(200).addMSecs(i * 100), "21 C\r\n");
    for (const QLineSeries *line : shown.lines())
        QVERIFY(!line->pointsVisible());
    // Nine minutes at 0.2 s, all of it shown.
    shown.plot.setHeld(true);
    for (int i = 0; i < 2700; ++i)
        shown.add(base.addSecs(210).addMSecs(200 * i), QByteArray::number(20 + i % 7) + " C\r\n");
    shown.plot.setSpan(std::nullopt);
    shown.plot.setHeld(false);
    for (const QLineSeries *line : shown.lines())
        QVERIFY(!line->pointsVisible());
}

// A hundred thousand repeats: the chart holds at most one point a pixel of
// its plot, the lowest and the highest of each two, so that the range drawn
// is the range of the values.
void WatchPlotTest::chartHoldsNoMoreThanItsViewShows()
{
    ShownPlot shown;
    shown.plot.setHeld(true);
    for (int i = 0; i < 100'000; ++i) {
        const QByteArray reply = i == 54'321 ? "99 C\r\n" : i % 1000 == 0 ? "ERR\r\n" : "20 C\r\n";
        shown.add(base.addMSecs(200 * qint64(i)), reply);
    }
    shown.plot.setSpan(std::nullopt);
    shown.plot.setHeld(false);
    const qreal width = shown.plot.chart()->plotArea().width();
    QVERIFY2(shown.points() <= qsizetype(width) + 2, qPrintable(QString::number(shown.points())));
    qreal highest = 0;
    for (const QLineSeries *line : shown.lines()) {
        for (const QPointF &point : line->points())
            highest = std::max(highest, point.y());
    }
    QCOMPARE(highest, 99.0);
    QCOMPARE(shown.lines().size(), 100); // each repeat without a number breaks the line
}

QTEST_MAIN(WatchPlotTest)
#include "tst_watchplot.moc"
