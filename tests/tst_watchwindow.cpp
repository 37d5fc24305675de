// The watch of a query in the window: each repeat an exchange like a send,
// on a steady beat, the operator's sends between repeats, failures and
// replies without a number as gaps, and the rows saved as CSV.
#include "commandentry.h"
#include "fixture.h"
#include "language.h"
#include "replybox.h"
#include "thermometer.h"
#include "transcriptwindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QChartView>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace std::chrono_literals;

namespace {

QWidget *watchWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Watch"))
            return window;
    }
    return nullptr;
}

template <typename Control>
Control *watchControl(const char *name)
{
    QWidget *window = watchWindow();
    return window ? window->findChild<Control *>(QLatin1String(name)) : nullptr;
}

int rows()
{
    const auto *table = watchControl<QTableView>("WatchRows");
    return table ? table->model()->rowCount() : -1;
}

QString cell(int row, int column)
{
    const QAbstractItemModel *model = watchControl<QTableView>("WatchRows")->model();
    return model->data(model->index(row, column)).toString();
}

// Opens the watch of `command` on port 1 by its shortcut, at `interval` s, and starts it.
void startWatching(WiredWindow &w, const QString &command, double interval)
{
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // A shortcut needs its window active; without a window manager, ask.
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    QTest::mouseClick(w.control<QWidget>("COM1"), Qt::LeftButton);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(command);
    QTest::keyClick(entry, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(watchWindow() && watchWindow()->isVisible());
    watchControl<QDoubleSpinBox>("WatchInterval")->setValue(interval);
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
}

// The lines the device received, each without its CR LF; a line cut short
// or run into another would show here.
QList<QByteArray> linesOf(const QByteArray &received)
{
    QList<QByteArray> lines = received.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (!line.endsWith('\r'))
            return {"(a line without CR LF: " + line + ")"};
        line.chop(1);
    }
    return lines;
}

// Once the device has its last line, five beats at 0.2 s go by without another.
void nothingMoreSentTo(SimulatedDevice &device)
{
    QTRY_VERIFY(device.idle());
    const qsizetype sent = linesOf(device.received()).size();
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY(clock.elapsed() > 1000);
    QCOMPARE(linesOf(device.received()).size(), sent);
}

// Any dialog the program shows stands on its own among the top-level windows.
bool dialogShown()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(window) && window->isVisible())
            return true;
    }
    return false;
}

// Watches a few repeats, stops, and saves the rows to `path` by the Save As dialog.
void saveRows(WiredWindow &w, const QString &path)
{
    w.port1.setResponder(thermometer());
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 3, 5000);
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QTRY_VERIFY(w.port1.idle());
    QTest::mouseClick(watchControl<QPushButton>("WatchSaveAs"), Qt::LeftButton);
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = watchWindow()->findChild<QFileDialog *>()) && dialog->isVisible());
    dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept");
}

} // namespace

class WatchWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void opensForTheEntrysQueryAndItsPort();
    void refusesWhatIsNotAQuery_data();
    void refusesWhatIsNotAQuery();
    void headingFollowsWhatThePortStandsFor();
    void newWatchDuringARepeatKeepsNoneOfTheLast();
    void eachRepeatIsAnExchangeOfItsOwn();
    void operatorsSendsRunBetweenRepeats();
    void failuresAndRepliesWithoutNumberAreGapsWithoutDialogs();
    void closingStopsTheWatch();
    void closingTheProgramsWindowEndsTheWatch();
    void savesTheRowsAsCsv();
    void failedSaveIsToldWithItsPath();
    void screenshot_data();
    void screenshot();

private:
    SystemLanguage m_language;
};

void WatchWindowTest::cleanup()
{
    if (QWidget *window = watchWindow())
        delete window; // the window's owner is gone with its test
}

void WatchWindowTest::opensForTheEntrysQueryAndItsPort()
{
    WiredWindow w;
    w.port1.setResponder(thermometer());
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // A shortcut needs its window active; without a window manager, ask.
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    QTest::mouseClick(w.control<QWidget>("COM1"), Qt::LeftButton);
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:TEMP"));
    // From the reply box's menu as well as by the shortcut.
    auto *watch = w.form.findChild<QAction *>(QStringLiteral("WatchQuery"));
    QVERIFY(watch);
    QCOMPARE(watch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    watch->trigger();
    QTRY_VERIFY(watchWindow() && watchWindow()->isVisible());
    QCOMPARE(watchWindow()->windowTitle(), QStringLiteral("Watch - Sample Program"));
    const QString target = watchControl<QLabel>("WatchTarget")->text();
    QVERIFY2(target.contains(QLatin1String("Q:TEMP")) && target.contains(w.port1.path()), qPrintable(target));
    QCOMPARE(watchControl<QDoubleSpinBox>("WatchInterval")->value(), 1.0);
    QCOMPARE(watchControl<QDoubleSpinBox>("WatchInterval")->minimum(), 0.2);
    QCOMPARE(watchControl<QDoubleSpinBox>("WatchInterval")->maximum(), 86400.0);
    QCOMPARE(rows(), 0); // nothing is sent before Start
    QVERIFY(w.port1.received().isEmpty());
}

// A watch repeats what it watches every 0.2 s or more: a command that sets
// or moves something is refused before a single byte goes out.
void WatchWindowTest::refusesWhatIsNotAQuery_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("a setting") << "SET 25";
    QTest::newRow("a move") << "MOVE 10";
    QTest::newRow("a query's prefix further in") << "SET Q:TEMP";
    QTest::newRow("nothing typed") << "";
}

void WatchWindowTest::refusesWhatIsNotAQuery()
{
    QFETCH(QString, command);
    WiredWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    QTest::mouseClick(w.control<QWidget>("COM1"), Qt::LeftButton);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(command);
    QTest::keyClick(entry, Qt::Key_W, Qt::ControlModifier);
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = w.form.findChild<QMessageBox *>()) && box->isVisible());
    QVERIFY2(box->text().contains(QLatin1String("Only a query can be watched")), qPrintable(box->text()));
    QVERIFY2(box->text().contains(QLatin1String("\"") + command + QLatin1String("\"")),
             qPrintable(box->text()));
    QVERIFY(!watchWindow() || !watchWindow()->isVisible());
    nothingMoreSentTo(w.port1);
    QVERIFY(w.port1.received().isEmpty());
    delete box;
}

// The operator makes port 1 stand for another device while it is watched:
// the repeats go there, and the heading names it and says since when.
void WatchWindowTest::headingFollowsWhatThePortStandsFor()
{
    WiredWindow w;
    w.port1.setResponder(thermometer(20.0));
    w.port2.setResponder(thermometer(30.0));
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 2, 5000);
    auto *target = watchControl<QLabel>("WatchTarget");
    QVERIFY(target->text().contains(w.port1.path()));
    w.form.standFor(1, w.port2.path());
    QTRY_VERIFY_WITH_TIMEOUT(!w.port2.received().isEmpty(), 5000);
    QTRY_VERIFY(target->text().contains(QLatin1String("stands for ") + w.port2.path()));
    const QStringList lines = target->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).contains(w.port2.path()) && !lines.at(0).contains(w.port1.path()),
             qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).contains(QLatin1String("no longer for ") + w.port1.path()), qPrintable(lines.at(1)));
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QTRY_VERIFY(w.port2.idle());
    // Each repeat went to what the port stood for at its start, the rows kept.
    const qsizetype first = linesOf(w.port1.received()).size();
    QCOMPARE(first + linesOf(w.port2.received()).size(), qsizetype(rows()));
    QCOMPARE(cell(0, 1), QStringLiteral("20 C"));
    QCOMPARE(cell(rows() - 1, 1), QStringLiteral("30 C"));
}

// The operator opens a watch of another query while a repeat of the last one
// waits for its reply: that repeat ends, and its row is not the new watch's.
void WatchWindowTest::newWatchDuringARepeatKeepsNoneOfTheLast()
{
    WiredWindow w;
    w.port1.setResponder(thermometer());
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 1, 5000);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    bool reopened = false;
    QTimer during;
    during.setInterval(5);
    connect(&during, &QTimer::timeout, this, [&] {
        // A repeat's query is out and its row not yet there: its pause.
        if (!reopened && linesOf(w.port1.received()).size() > rows()) {
            reopened = true;
            entry->setText(QStringLiteral("Q:SET"));
            w.form.findChild<QAction *>(QStringLiteral("WatchQuery"))->trigger();
        }
    });
    during.start();
    QTRY_VERIFY_WITH_TIMEOUT(reopened, 5000);
    during.stop();
    QTRY_VERIFY(w.port1.idle());
    nothingMoreSentTo(w.port1);
    QCOMPARE(rows(), 0);
    QVERIFY(watchControl<QLabel>("WatchTarget")->text().contains(QLatin1String("Q:SET")));
}

// Each repeat goes out as a send does: the device sees the query whole, the
// transcript records it, the reply box shows the last reply, and the plot
// and the rows get its number with its unit.
void WatchWindowTest::eachRepeatIsAnExchangeOfItsOwn()
{
    WiredWindow w;
    w.port1.setResponder(thermometer(20.0, 2s));
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 4, 10000);
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    const int repeats = rows();
    QTRY_COMPARE(linesOf(w.port1.received()).size(), repeats);
    for (const QByteArray &line : linesOf(w.port1.received()))
        QCOMPARE(line, QByteArray("Q:TEMP"));
    QCOMPARE(cell(repeats - 1, 1), QStringLiteral("20 C"));
    QCOMPARE(w.control<ReplyBox>("RecievingData")->text(), QStringLiteral("20.00 C\r\n"));
    QVERIFY(watchControl<QLabel>("WatchLatest")->text().contains(QLatin1String("20 C")));
    TranscriptWindow *transcript = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        transcript = transcript ? transcript : qobject_cast<TranscriptWindow *>(window);
    QVERIFY(transcript);
    QCOMPARE(qsizetype(transcript->transcript().records().size()), qsizetype(repeats));
    // One line through every point: no gap.
    auto *plot = watchControl<QChartView>("WatchPlot");
    int points = 0;
    int lines = 0;
    for (QAbstractSeries *series : plot->chart()->series()) {
        if (auto *line = qobject_cast<QLineSeries *>(series); line && line->count() > 0) {
            ++lines;
            points += line->count();
        }
    }
    QCOMPARE(lines, 1);
    QCOMPARE(points, repeats);
}

// The operator presses Enter while a repeat waits for its reply: the send is
// not refused but runs once the repeat is over, whole, and no repeat runs
// inside it.
void WatchWindowTest::operatorsSendsRunBetweenRepeats()
{
    WiredWindow w;
    w.port1.setResponder(thermometer());
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(QStringLiteral("Q:SET"));
    // A timer fires inside the repeat's pause as inside any event loop.
    int pressed = 0;
    qsizetype pressedAt = 0;
    QTimer press;
    press.setInterval(5);
    connect(&press, &QTimer::timeout, this, [&] {
        const qsizetype repeats = linesOf(w.port1.received()).count("Q:TEMP");
        const bool repeating = repeats > rows();
        if (pressed < 5 && repeating && repeats != pressedAt) {
            pressedAt = repeats;
            ++pressed;
            QTest::keyClick(entry, Qt::Key_Return);
        }
    });
    press.start();
    QTRY_VERIFY_WITH_TIMEOUT(pressed == 5 && linesOf(w.port1.received()).count("Q:SET") == 5, 10000);
    press.stop();
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QTRY_VERIFY(w.port1.idle());
    const QList<QByteArray> lines = linesOf(w.port1.received());
    QCOMPARE(lines.count("Q:TEMP"), rows());
    QCOMPARE(lines.size(), rows() + 5);
    // Each send right after the repeat it waited for.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i) == "Q:SET")
            QCOMPARE(lines.at(i - 1), QByteArray("Q:TEMP"));
    }
    // The sends' replies never reached the watch's rows; the box shows the last exchange's.
    for (int row = 0; row < rows(); ++row)
        QCOMPARE(cell(row, 1), QStringLiteral("20 C"));
}

void WatchWindowTest::failuresAndRepliesWithoutNumberAreGapsWithoutDialogs()
{
    WiredWindow w;
    int answered = 0;
    // A number, no number, a number, then silence.
    w.port1.setResponder([&answered](const QByteArray &) {
        switch (answered++) {
        case 0:
        case 2:
            return SimulatedDevice::Reply("21.5 C\r\n");
        case 1:
            return SimulatedDevice::Reply("ERR busy\r\n");
        default:
            return SimulatedDevice::Reply();
        }
    });
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 6, 10000);
    QCOMPARE(cell(1, 1), QStringLiteral("no number"));
    QCOMPARE(cell(1, 2), QStringLiteral("ERR busy"));
    QCOMPARE(cell(3, 1), QStringLiteral("no reply"));
    // Two lines, apart where the reply held no number.
    auto *plot = watchControl<QChartView>("WatchPlot");
    int lines = 0;
    for (QAbstractSeries *series : plot->chart()->series()) {
        const auto *line = qobject_cast<QLineSeries *>(series);
        lines += line && line->count() > 0 ? 1 : 0;
    }
    QCOMPARE(lines, 2);
    QTRY_VERIFY(watchControl<QLabel>("WatchSilence")->isVisible());
    QVERIFY(watchControl<QLabel>("WatchSilence")->text().contains(QLatin1String("not answered")));

    // The device goes away: each repeat fails, told in its row, with no dialog.
    const int before = rows();
    w.form.findChild<QAction *>(QStringLiteral("WatchQuery"));
    w.port1.setResponder([](const QByteArray &) { return SimulatedDevice::Reply("1 C\r\n").thenVanish(); });
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= before + 3, 10000);
    QVERIFY(!dialogShown());
    bool failed = false;
    for (int row = before; row < rows(); ++row)
        failed = failed || cell(row, 1).isEmpty();
    QVERIFY(failed);
    QVERIFY(watchControl<QPushButton>("WatchStartStop")->text().contains(QLatin1String("top")));
}

void WatchWindowTest::closingStopsTheWatch()
{
    WiredWindow w;
    w.port1.setResponder(thermometer());
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 2, 5000);
    watchWindow()->close();
    nothingMoreSentTo(w.port1);
}

// The program ends when its own window closes, so the watch's window may not
// stay open and the beat may not go on.
void WatchWindowTest::closingTheProgramsWindowEndsTheWatch()
{
    WiredWindow w;
    w.port1.setResponder(thermometer());
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 1, 5000);
    QVERIFY(!watchWindow()->testAttribute(Qt::WA_QuitOnClose));
    w.form.close();
    QVERIFY(!watchWindow()->isVisible());
    nothingMoreSentTo(w.port1);
}

void WatchWindowTest::savesTheRowsAsCsv()
{
    WiredWindow w;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("watch.csv"));
    saveRows(w, path);
    QFile file(path);
    QTRY_VERIFY(file.exists());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.first(), QByteArray("time,value,unit,reply,failure\r"));
    QCOMPARE(lines.size(), rows() + 2); // the header, and nothing after the last line end
    QVERIFY2(lines.at(1).contains(",20,C,20.00 C<0D><0A>,"), lines.at(1).constData());
}

void WatchWindowTest::failedSaveIsToldWithItsPath()
{
    WiredWindow w;
    // No one may make a file in /proc, not even root.
    const QString path = QStringLiteral("/proc/watch.csv");
    saveRows(w, path);
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = watchWindow()->findChild<QMessageBox *>()) && box->isVisible());
    QVERIFY2(box->text().contains(path), qPrintable(box->text()));
    QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QVERIFY(!QFile::exists(path));
    QVERIFY(rows() >= 3); // still kept, to save elsewhere
}

void WatchWindowTest::screenshot_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark, Fusion") << true;
}

// A watch of a thermometer that once answers without a number, and once
// not at all, kept beside the test for a person to look at.
void WatchWindowTest::screenshot()
{
    QFETCH(bool, dark);
    std::optional<DarkPalette> palette;
    if (dark)
        palette.emplace();
    WiredWindow w;
    int answered = 0;
    w.port1.setResponder([&answered](const QByteArray &) {
        switch (answered++) {
        case 4:
            return SimulatedDevice::Reply("ERR busy\r\n");
        case 7:
            return SimulatedDevice::Reply();
        default:
            return SimulatedDevice::Reply(QByteArray::number(21.0 + 0.4 * std::sin(answered / 2.0), 'f', 2)
                                          + " C\r\n");
        }
    });
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 14, 10000);
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QTRY_VERIFY(w.port1.idle());
    QWidget *window = watchWindow();
    const qreal ratio = window->devicePixelRatioF();
    QString name = QStringLiteral("sample-program-watch");
    if (dark)
        name += QStringLiteral("-dark");
    if (SystemLanguage::german())
        name += QStringLiteral("-de");
    if (ratio != 1)
        name += QStringLiteral("@%1x").arg(ratio);
    QVERIFY(window->grab().save(name + QStringLiteral(".png")));
}

QTEST_MAIN(WatchWindowTest)
#include "tst_watchwindow.moc"
