// The watch of a query in the window: each repeat an exchange like a send,
// on a steady beat, the operator's sends between repeats, failures and
// replies without a number as gaps, and the rows saved as CSV.
#include "announcements.h"
#include "commandentry.h"
#include "fixture.h"
#include "language.h"
#include "replybox.h"
#include "thermometer.h"
#include "transcriptwindow.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <thread>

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

// The interval box's text, as typed.
QLineEdit *intervalEntry()
{
    return watchControl<QAbstractSpinBox>("WatchInterval")->findChild<QLineEdit *>();
}

void typeInterval(const QString &text)
{
    QLineEdit *entry = intervalEntry();
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClicks(entry, text);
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
    typeInterval(QLocale().toString(interval));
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

// The watch window opened on port 1 for `command`, active, not started.
void openWatch(WiredWindow &w, const QString &command)
{
    QVERIFY(showActive(w.form));
    QTest::mouseClick(w.control<QWidget>("COM1"), Qt::LeftButton);
    w.control<CommandEntry>("SendingCommand")->setText(command);
    QTest::keyClick(w.control<CommandEntry>("SendingCommand"), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(watchWindow() && watchWindow()->isVisible());
    watchWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(watchWindow()));
}

QString startText()
{
    return SystemLanguage::pick("Start", "Starten");
}

} // namespace

class WatchWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void opensForTheEntrysQueryAndItsPort();
    void refusesWhatIsNotAQuery_data();
    void refusesWhatIsNotAQuery();
    void headingFollowsWhatThePortStandsFor();
    void newWatchDuringARepeatKeepsNoneOfTheLast();
    void eachRepeatIsAnExchangeOfItsOwn();
    void operatorsSendsRunBetweenRepeats_data();
    void operatorsSendsRunBetweenRepeats();
    void failuresAndRepliesWithoutNumberAreGapsWithoutDialogs();
    void closingStopsTheWatch();
    void closingTheProgramsWindowEndsTheWatch();
    void savesTheRowsAsCsv();
    void failedSaveIsToldWithItsPath();
    void replacingAFileHoldsNoRepeatAndKeepsNoSettings();

    void intervalIsTakenAsTypedOrRefused_data();
    void intervalIsTakenAsTypedOrRefused();
    void opensWholeOnTheScreen();
    void screenshot_data();
    void screenshot();

    void keysCloseIt_data();
    void keysCloseIt();
    void tabPassesThroughTheTable();
    void aKeySaysTheLatestValue();
    void tableRowsPointAndMarkByKeyboard();
    void startStopFailingAndRecoveryAreToldOnce();

private:
    SystemLanguage m_language;
    QTemporaryDir m_config;
};

void WatchWindowTest::initTestCase()
{
    // Where the user's settings would go, Qt's file dialog's among them.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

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
    QCOMPARE(intervalEntry()->text(), QStringLiteral("1.0 s"));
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

void WatchWindowTest::operatorsSendsRunBetweenRepeats_data()
{
    QTest::addColumn<int>("heldUp"); // ms, the program's thread stopped between repeats
    QTest::newRow("repeats on their beat") << 0;
    // As on a loaded machine: a repeat starts late, and the next falls due
    // while it runs. That one waits for the operator's send, or the send would
    // take in the Enter pressed during the next repeat too.
    QTest::newRow("repeats starting late") << 250;
}

// The operator presses Enter while a repeat waits for its reply: the send is
// not refused but runs once the repeat is over, whole, and no repeat runs
// inside it.
void WatchWindowTest::operatorsSendsRunBetweenRepeats()
{
    QFETCH(int, heldUp);
    WiredWindow w;
    w.port1.setResponder(thermometer());
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(QStringLiteral("Q:SET"));
    // A timer fires inside the repeat's pause as inside any event loop.
    int pressed = 0;
    qsizetype pressedAt = 0;
    qsizetype heldAt = 0;
    QTimer press;
    press.setInterval(5);
    connect(&press, &QTimer::timeout, this, [&] {
        const qsizetype repeats = linesOf(w.port1.received()).count("Q:TEMP");
        const bool repeating = repeats > rows();
        if (pressed < 5 && repeating && repeats != pressedAt) {
            pressedAt = repeats;
            ++pressed;
            QTest::keyClick(entry, Qt::Key_Return);
        } else if (!repeating && repeats != heldAt) {
            heldAt = repeats;
            std::this_thread::sleep_for(std::chrono::milliseconds(heldUp));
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

// The operator chose to replace a file while a repeat waited for its reply:
// the question is open for a second, and the repeat's pause ends on time
// meanwhile. The dialog keeps nothing of its own among the user's settings.
void WatchWindowTest::replacingAFileHoldsNoRepeatAndKeepsNoSettings()
{
    WiredWindow w;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("keep me") == 7);
    old.close();
    w.port1.setResponder(thermometer());
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTest::mouseClick(watchControl<QPushButton>("WatchSaveAs"), Qt::LeftButton);
    QPointer files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    QVERIFY(files);
    files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);

    // Each step in a timer of its own: a timer does not fire again inside its
    // own handler, where a loop of the dialog's own would run.
    int pressedAt = -1;
    QPointer<QMessageBox> answered;
    QElapsedTimer asked;
    QTimer press;
    connect(&press, &QTimer::timeout, this, [&] {
        if (pressedAt < 0 && linesOf(w.port1.received()).size() > rows()) {
            pressedAt = rows();
            // At once: Return would click the dialog's button a moment later.
            QMetaObject::invokeMethod(files, "accept");
        }
    });
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (pressedAt < 0 || !question || question == answered)
            return;
        if (!asked.isValid())
            asked.start();
        if (asked.elapsed() > 1000) {
            answered = question;
            asked.invalidate();
            QTimer::singleShot(0, question, [question] { question->button(QMessageBox::Yes)->click(); });
        }
    });
    press.start(2);
    answer.start(10);
    QTRY_VERIFY_WITH_TIMEOUT(!files, 10000);
    press.stop();
    answer.stop();
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QTRY_VERIFY(w.port1.idle());

    TranscriptWindow *transcript = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        transcript = transcript ? transcript : qobject_cast<TranscriptWindow *>(window);
    const ExchangeRecord &during = transcript->transcript().records().at(size_t(pressedAt));
    QVERIFY(during.read);
    QVERIFY2(*during.read < 500ms, qPrintable(QString::number(during.read->count())));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().startsWith("time,value,unit,reply,failure\r\n"));
    QCOMPARE(QDir(m_config.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void WatchWindowTest::intervalIsTakenAsTypedOrRefused_data()
{
    // In the locale the test runs in: English, or German with its decimal comma.
    const QString mark = QLocale().decimalPoint();
    const QString other = mark == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
    const QString notANumber =
        SystemLanguage::pick("is not a number of seconds", "ist keine Zahl von Sekunden");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken"); // as the start is told, or empty where refused
    QTest::addColumn<QString>("told");  // part of why not
    QTest::newRow("half a second in the locale's decimal mark") << "0" + mark + "5"
                                                                << "0" + mark + "5 s"
                                                                << "";
    QTest::newRow("a quarter second, to the millisecond") << "0" + mark + "25"
                                                          << "0" + mark + "25 s"
                                                          << "";
    QTest::newRow("with its unit") << "2 s"
                                   << "2" + mark + "0 s"
                                   << "";
    QTest::newRow("a day, the longest") << "86400"
                                        << "86400" + mark + "0 s"
                                        << "";
    QTest::newRow("the other decimal mark") << "0" + other + "5"
                                            << "" << notANumber;
    QTest::newRow("an exponent") << "1e3"
                                 << "" << notANumber;
    QTest::newRow("a sign") << "-1"
                            << "" << notANumber;
    QTest::newRow("finer than a millisecond") << "0" + mark + "2505"
                                              << "" << SystemLanguage::pick("milliseconds", "Millisekunden");
    QTest::newRow("shorter than an exchange")
        << "0" + mark + "1"
        << "" << SystemLanguage::pick("at least 0.2 s", "mindestens 0,2 s");
    QTest::newRow("longer than a day") << "86400" + mark + "5"
                                       << "" << SystemLanguage::pick("at most 86400", "höchstens 86400");
    QTest::newRow("nothing") << ""
                             << "" << SystemLanguage::pick("Type the interval", "Geben Sie den Abstand");
}

void WatchWindowTest::intervalIsTakenAsTypedOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    QFETCH(QString, told);
    WiredWindow w;
    w.port1.setResponder(thermometer());
    openWatch(w, QStringLiteral("Q:TEMP"));
    Announcements heard;
    heard.listenTo(watchWindow());
    typeInterval(typed);
    auto *startStop = watchControl<QPushButton>("WatchStartStop");
    QTest::mouseClick(startStop, Qt::LeftButton);

    // Never changed, whether taken or not.
    QCOMPARE(intervalEntry()->text(), typed);
    auto *problem = watchControl<QLabel>("WatchIntervalProblem");
    if (!taken.isEmpty()) {
        QCOMPARE(heard.said,
                 QStringList{SystemLanguage::pick("Watch started: Q:TEMP every %1.",
                                                  "Beobachtung gestartet: Q:TEMP alle %1.")
                                 .arg(taken)});
        QVERIFY(problem->isHidden());
        QTRY_VERIFY(rows() >= 1);
        return;
    }
    QCOMPARE(startStop->text().remove(QLatin1Char('&')), startText());
    QVERIFY(problem->isVisible());
    QVERIFY2(problem->text().contains(told), qPrintable(problem->text()));
    QCOMPARE(heard.said, QStringList{problem->text()});
    QVERIFY(intervalEntry()->hasFocus());
    QVERIFY(w.port1.received().isEmpty());
    // Mended, it goes away as it is typed.
    typeInterval(QStringLiteral("1"));
    QVERIFY(problem->isHidden());
}

// Run on a 1920x1080 screen at 1x and 2x too: the whole window, its buttons
// with it, within the screen, and no smaller than its controls need.
void WatchWindowTest::opensWholeOnTheScreen()
{
    WiredWindow w;
    openWatch(w, QStringLiteral("Q:TEMP"));
    QWidget *window = watchWindow();
    const QRect free = window->screen()->availableGeometry();
    QVERIFY2(free.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(free.width())
                            .arg(free.height())));
    QVERIFY(window->width() >= window->minimumSizeHint().width());
    QVERIFY(window->height() >= window->minimumSizeHint().height());
    auto *save = watchControl<QPushButton>("WatchSaveAs");
    QVERIFY(window->rect().contains(QRect(save->mapTo(window, QPoint()), save->size())));
    QVERIFY(save->isVisible());
}

void WatchWindowTest::screenshot_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Kept beside the test for a person to look at, with a few repeats and a gap.
void WatchWindowTest::screenshot()
{
    QFETCH(bool, dark);
    std::optional<DarkPalette> palette;
    if (dark)
        palette.emplace();
    WiredWindow w;
    int answered = 0;
    // Warming towards 30 C, with a repeat now and then unanswered.
    SimulatedDevice::Responder bath = thermometer(20.0, 2s);
    bath("SET 30");
    w.port1.setResponder([&answered, bath](const QByteArray &line) mutable {
        return ++answered % 7 == 4 ? SimulatedDevice::Reply() : bath(line);
    });
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 12, 10000);
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QTRY_VERIFY(w.port1.idle());
    QWidget *window = watchWindow();
    QString name = QStringLiteral("sample-program-watch");
    if (dark)
        name += QStringLiteral("-dark");
    if (SystemLanguage::german())
        name += QStringLiteral("-de");
    if (window->devicePixelRatioF() != 1)
        name += QStringLiteral("@%1x").arg(window->devicePixelRatioF());
    QVERIFY(window->grab().save(name + QStringLiteral(".png")));
}

void WatchWindowTest::keysCloseIt_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("focused");
    for (const char *place : {"WatchRows", "WatchInterval", "WatchSaveAs", "WatchPlot"}) {
        QTest::addRow("Escape in %s", place) << QKeySequence(Qt::Key_Escape) << place;
        QTest::addRow("Ctrl+W in %s", place) << QKeySequence(Qt::CTRL | Qt::Key_W) << place;
    }
}

void WatchWindowTest::keysCloseIt()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, focused);
    WiredWindow w;
    w.port1.setResponder(thermometer());
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 1, 5000);
    QWidget *window = watchWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->findChild<QWidget *>(focused)->setFocus();
    QTest::keySequence(window, keys);
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(w.form.isVisible());
    // Closed, it watches no more.
    QCOMPARE(watchControl<QPushButton>("WatchStartStop")->text().remove(QLatin1Char('&')), startText());
}

// Tab goes into the table and out of it again; entered, the table is on its
// first row, selected, which the first Down arrow leaves for the second.
void WatchWindowTest::tabPassesThroughTheTable()
{
    WiredWindow w;
    w.port1.setResponder(thermometer());
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 3, 5000);
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QWidget *window = watchWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *table = watchControl<QTableView>("WatchRows");
    watchControl<QWidget>("WatchPlot")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), table);
    QCOMPARE(table->currentIndex().row(), 0);
    QVERIFY(table->selectionModel()->isRowSelected(0, {}));
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 1);
    QTest::keyClick(table, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), watchControl<QWidget>("WatchSaveAs"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), watchControl<QWidget>("WatchPlot"));
}

// Ctrl+L says the latest value and its time, as the table shows them,
// wherever the focus is; before any value, that there is none.
void WatchWindowTest::aKeySaysTheLatestValue()
{
    WiredWindow w;
    w.port1.setResponder(thermometer());
    openWatch(w, QStringLiteral("Q:TEMP"));
    Announcements heard;
    heard.listenTo(watchWindow());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(heard.said,
             QStringList{SystemLanguage::pick("No repeat has given a value yet.",
                                              "Noch keine Wiederholung hat einen Wert ergeben.")});
    typeInterval(QLocale().toString(0.2));
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 2, 5000);
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QTRY_VERIFY(w.port1.idle());
    heard.said.clear();
    watchControl<QTableView>("WatchRows")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    const int last = rows() - 1;
    QCOMPARE(
        heard.said,
        QStringList{
            SystemLanguage::pick("Latest: %1 at %2", "Zuletzt: %1 um %2").arg(cell(last, 1), cell(last, 0))});
}

// A screen reader hears the start and the stop, that the watch is failing
// once and that it has recovered once, and never each repeat: neither from
// the watch's window nor from the program's.
void WatchWindowTest::startStopFailingAndRecoveryAreToldOnce()
{
    WiredWindow w;
    int answered = 0;
    // Two replies, four repeats of silence, then replies again.
    w.port1.setResponder([&answered](const QByteArray &) {
        const int repeat = answered++;
        return repeat >= 2 && repeat < 6 ? SimulatedDevice::Reply() : SimulatedDevice::Reply("21.5 C\r\n");
    });
    openWatch(w, QStringLiteral("Q:TEMP"));
    Announcements heard;
    heard.listenTo(watchWindow());
    Announcements program;
    program.listenTo(&w.form);
    typeInterval(QLocale().toString(0.2));
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 9, 10000);
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QTRY_VERIFY(w.port1.idle());

    const QString start =
        SystemLanguage::pick("Watch started: Q:TEMP every %1 s.", "Beobachtung gestartet: Q:TEMP alle %1 s.")
            .arg(QLocale().toString(0.2));
    const QString failing = SystemLanguage::pick(
        "The watch is failing: 3 repeats without a value; the last: no answer within the pause.",
        "Die Beobachtung schlägt fehl: 3 Wiederholungen ohne Wert; die letzte: keine Antwort "
        "in der Pause.");
    const QString recovered = SystemLanguage::pick("The watch has recovered: Latest: 21.5 C at ",
                                                   "Die Beobachtung geht wieder: Zuletzt: 21,5 C um ");
    QCOMPARE(heard.said.size(), 4);
    QCOMPARE(heard.said.at(0), start);
    QCOMPARE(heard.said.at(1), failing);
    QVERIFY2(heard.said.at(2).startsWith(recovered), qPrintable(heard.said.at(2)));
    QCOMPARE(heard.said.at(3), SystemLanguage::pick("Watch stopped.", "Beobachtung gestoppt."));
    QCOMPARE(program.said, QStringList());
}

// The row the table is on is read as the pointer reads a repeat in the plot,
// and Space marks it: two marks tell the difference, heard too.
void WatchWindowTest::tableRowsPointAndMarkByKeyboard()
{
    WiredWindow w;
    w.port1.setResponder(thermometer(20.0, 1s));
    startWatching(w, QStringLiteral("Q:TEMP"), 0.2);
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 3, 5000);
    QTest::mouseClick(watchControl<QPushButton>("WatchStartStop"), Qt::LeftButton);
    QTRY_VERIFY(w.port1.idle());
    QWidget *window = watchWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    Announcements heard;
    heard.listenTo(window);
    auto *pointer = watchControl<QLabel>("WatchPointer");
    auto *marks = watchControl<QLabel>("WatchMarks");
    watchControl<QWidget>("WatchPlot")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY2(pointer->text().contains(cell(0, 0)), qPrintable(pointer->text()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY2(marks->text().contains(cell(0, 0)), qPrintable(marks->text()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY2(pointer->text().contains(cell(2, 0)), qPrintable(pointer->text()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY2(marks->text().contains(cell(0, 0)) && marks->text().contains(cell(2, 0)),
             qPrintable(marks->text()));
    QCOMPARE(heard.said.size(), 2);
    QCOMPARE(heard.said.last(), marks->text());
}

QTEST_MAIN(WatchWindowTest)
#include "tst_watchwindow.moc"
