// A check run from the window: each step one exchange on the port chosen when
// the run began, its row filled in, the transcript recording it, a summary at
// the end, by keyboard, said to a screen reader; and how it looks.
#include "announcer.h"
#include "checkwindow.h"
#include "commandentry.h"
#include "fixture.h"
#include "language.h"
#include "offeredcommands.h"
#include "transcriptwindow.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace std::chrono_literals;
using Reply = SimulatedDevice::Reply;

namespace {

// A thermometer at 23.45 C; "Q:VANISH" answers a part and the line goes.
Reply thermometerAnswer(const QByteArray &line)
{
    // The responder gets the line without its CR LF, so the comparisons here name none, though
    // received() in the tests shows them.
    if (line == "I:")
        return Reply("THERMO-1 v1.0\r\n");
    if (line == "Q:TEMP")
        return Reply("23.45 C\r\n");
    // Four bytes without a line end, then the line drops 20 ms later: the query fails with part of
    // its reply already in.
    if (line == "Q:VANISH")
        return Reply("part").thenVanish(20ms);
    // Has to stay below the exact matches, since Q:TEMP and Q:VANISH begin with "Q:" too.
    if (line.startsWith("Q:"))
        return Reply("ERR unknown query\r\n");
    // What is no known query, "SET 25" for one, gets an empty reply: the device stays silent.
    return Reply();
}

// Finds a window by its class among the application's top-level widgets, hidden ones included.
// Their order is not promised, so the answer is definite only while one such window exists. Null
// if there is none.
template <typename Window>
Window *topLevel()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<Window *>(window))
            return found;
    }
    return nullptr;
}

// What a test here starts from: two wired ports, a directory for the check file and the check
// window. open() has to succeed before a helper is called, because they go through `check` without
// asking whether it is set.
struct CheckedWindow
{
    // Port 2 is the one selected at the start: the tests expect a run's bytes there without
    // choosing it.
    WiredWindow w;
    QTemporaryDir dir;
    // Set by open(), and not deleted here.
    CheckWindow *check = nullptr;

    // The window up, its check window opened with Ctrl+K, and `text` loaded.
    bool open(const QByteArray &text)
    {
        // Both devices answer alike, so a step gone to the wrong port would still pass by its
        // reply. What tells them apart is received() of either port.
        w.port1.setResponder(thermometerAnswer);
        w.port2.setResponder(thermometerAnswer);
        // Failures come back as false and the tests wrap the call in QVERIFY, which cannot stand
        // here itself: it returns without a value.
        if (!showActive(w.form))
            return false;
        // The shortcut goes to the form, which therefore has to be active first.
        QTest::keyClick(&w.form, Qt::Key_K, Qt::ControlModifier);
        check = topLevel<CheckWindow>();
        // Without a window manager nobody activates it: asked again.
        if (!check || !showActive(*check))
            return false;
        QFile file(dir.filePath(QStringLiteral("device.check")));
        // A short write counts as a failure too, or a test would run on half a check file.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
        // Closing flushes the text to disk before the check window reads the file by its name.
        file.close();
        // The result is left aside, as one test loads a file with mistakes on purpose and then
        // judges the rows it gives.
        check->load(file.fileName());
        return true;
    }

    // Widgets are found by object name. One renamed in the window gives null here, and the test
    // would crash instead of failing.
    QTreeWidget *steps() const { return check->findChild<QTreeWidget *>(QStringLiteral("CheckSteps")); }
    QPushButton *button(const char *name) const
    {
        return check->findChild<QPushButton *>(QLatin1String(name));
    }
    QString summary() const { return check->findChild<QLabel *>(QStringLiteral("CheckSummary"))->text(); }
    // The announcement made last, read back as the announcer's accessible name. The form has an
    // Announcer of its own, which the tests of the offers ask.
    QString said() const { return check->findChild<Announcer *>()->accessibleName(); }
    QString cell(int row, CheckWindow::Column column) const
    {
        // `row` counts from 0 and has to be below topLevelItemCount(): beyond it topLevelItem()
        // gives null.
        return steps()->topLevelItem(row)->text(column);
    }
    // True before a run as well as after it. Waiting for it right after a click relies on the run
    // having started before click() returns.
    bool done() const { return !check->running(); }
};

const QByteArray fourSteps = "# the thermometer\n"
                             "I: = \"THERMO-1 v1.0⟨0D⟩⟨0A⟩\" -- its name\n"
                             "Q:TEMP = 30 .. 40 C -- warm\n"
                             "\"SET 25\"\n"
                             "Q:TEMP ~ \"\\d+\\.\\d+ C.*\"\n";

} // namespace

// Qt Test calls the private slots in the order declared: initTestCase() once, init() before each
// test. The tests build a CheckedWindow each and share nothing but the two members below.
class CheckWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void eachStepIsAnExchangeTheTranscriptRecords();
    void runGoesToThePortChosenWhenItBegan();
    void stopEndsTheRunAfterTheStepUnderWay();
    void failedExchangeEndsTheRunAndSaysWhy();
    void mistakesAreListedAndNothingRuns();
    void keyboardRunsItAndStaysOnTheButtonThatActs();
    void transcriptSavedAsCheckHoldsAgainstTheDevice();
    void screenshot();
    void entryOffersTheCommandsOfTheFileOpened();
    // The table for the slot of the same name without "_data", which then runs once for each row.
    void offerIsTakenWithoutSending_data();
    void offerIsTakenWithoutSending();
    void offersScreenshot();

private:
    // Made with the test object, so after the application and before the first window.
    SystemLanguage m_language;
    QTemporaryDir m_home; // where the file dialogs start, and their settings go
};

void CheckWindowTest::initTestCase()
{
    // A failure in initTestCase() keeps the tests from running, so none goes on with the user's
    // own home.
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // Where this variable is set it takes precedence over ~/.config, so changing HOME alone could
    // leave settings going to the user's directory.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
}

void CheckWindowTest::init()
{
    // Each test its own window and check window.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The loop runs over a copy of the list, so a window that closes does not shift it. The
        // form is not touched: it goes with its CheckedWindow.
        if (qobject_cast<CheckWindow *>(window) || qobject_cast<TranscriptWindow *>(window))
            window->close();
    }
}

void CheckWindowTest::eachStepIsAnExchangeTheTranscriptRecords()
{
    CheckedWindow c;
    QVERIFY(c.open(fourSteps));
    QCOMPARE(c.steps()->topLevelItemCount(), 4);
    // A row begins with the step's number, counted from 1, then the text after "--" in the file.
    QCOMPARE(c.cell(0, CheckWindow::Step), QStringLiteral("1  its name"));
    QCOMPARE(c.cell(1, CheckWindow::Expected), QStringLiteral("= 30 .. 40 C"));
    // Taken before the run, so that the test asks for four more records and not for a fixed total.
    const qsizetype recordedBefore = topLevel<TranscriptWindow>()->transcript().records().size();

    c.button("CheckRun")->click();
    // The run needs the event loop. QTRY_VERIFY keeps it going until done() holds, for five
    // seconds at most.
    QTRY_VERIFY(c.done());

    // "SET 25" and the last query follow the failed second step: an unmet expectation does not end
    // a run, unlike a failed exchange.
    QCOMPARE(c.w.port2.received(), QByteArray("I:\r\nQ:TEMP\r\nSET 25\r\nQ:TEMP\r\n"));
    QCOMPARE(c.w.port1.received(), QByteArray());
    // Compared as one list, so that a mismatch is reported with the row it is in.
    const QStringList outcomes{c.cell(0, CheckWindow::Outcome), c.cell(1, CheckWindow::Outcome),
                               c.cell(2, CheckWindow::Outcome), c.cell(3, CheckWindow::Outcome)};
    QCOMPARE(outcomes,
             (QStringList{
                 SystemLanguage::pick("Passed", "Bestanden"),
                 SystemLanguage::pick("Failed: 23.45 is below 30", "Fehlgeschlagen: 23.45 liegt unter 30"),
                 SystemLanguage::pick("Passed", "Bestanden"), SystemLanguage::pick("Passed", "Bestanden")}));
    // The reply as the reply box shows it; a command's, never read, blank.
    QCOMPARE(c.cell(0, CheckWindow::Reply), QStringLiteral("THERMO-1 v1.0\n"));
    // QString() equals any empty text, so the cell may be unset or empty.
    QCOMPARE(c.cell(2, CheckWindow::Reply), QString());
    // Just the unit is checked, since the measured time differs from run to run.
    for (int row = 0; row < 4; ++row)
        QVERIFY2(c.cell(row, CheckWindow::Time).endsWith(QLatin1String(" ms")),
                 qPrintable(c.cell(row, CheckWindow::Time)));
    QCOMPARE(c.summary(),
             SystemLanguage::pick("1 of 4 steps failed, 3 passed.",
                                  "1 von 4 Schritten fehlgeschlagen, 3 bestanden."));
    // The last step and the summary, said as one.
    QCOMPARE(c.said(),
             SystemLanguage::pick("Step 4 passed. 1 of 4 steps failed, 3 passed.",
                                  "Schritt 4 bestanden. 1 von 4 Schritten fehlgeschlagen, 3 bestanden."));
    const auto &records = topLevel<TranscriptWindow>()->transcript().records();
    QCOMPARE(qsizetype(records.size()), recordedBefore + 4);
    QCOMPARE(records.back().command, QStringLiteral("Q:TEMP"));
    // The record keeps the exact bytes, CR LF included, where a row shows the line end as one
    // "\n".
    QCOMPARE(records.back().received, QByteArray("23.45 C\r\n"));
}

// A click on the other port meanwhile is for later sends: no step of a run
// reaches another device than the one it began on.
void CheckWindowTest::runGoesToThePortChosenWhenItBegan()
{
    CheckedWindow c;
    // Four steps, so that some are still to come when the other port is chosen. None states an
    // expectation: a reply is enough to pass.
    QVERIFY(c.open("Q:TEMP\nQ:TEMP\nQ:TEMP\nQ:TEMP\n"));
    c.button("CheckRun")->click();
    // A first outcome shows that the run is under way. Choosing the port before that would not
    // test a change during a run.
    QTRY_VERIFY(!c.cell(0, CheckWindow::Outcome).isEmpty());
    c.w.control<QAbstractButton>("COM1")->click();
    QTRY_VERIFY(c.done());
    QCOMPARE(c.w.port2.received(), QByteArray("Q:TEMP\r\n").repeated(4));
    QCOMPARE(c.w.port1.received(), QByteArray());
    // Proves that the click did change the selection. Without it the test would also pass if the
    // click had been ignored.
    QCOMPARE(c.w.form.selectedPort(), 1);
}

void CheckWindowTest::stopEndsTheRunAfterTheStepUnderWay()
{
    CheckedWindow c;
    // Twenty steps leave room for the stop to arrive well before the end.
    QVERIFY(c.open(QByteArray("Q:TEMP\n").repeated(20)));
    c.button("CheckRun")->click();
    // One finished step makes sure that `ran` is at least 1, which the row ran - 1 below needs.
    QTRY_VERIFY(!c.cell(0, CheckWindow::Outcome).isEmpty());
    c.button("CheckStop")->click();
    QTRY_VERIFY(c.done());
    // How many steps got out before the stop took hold depends on timing, so what follows is
    // worked out from this count. With 2 sent, row 1 has passed and row 2 is blank.
    const int ran = int(c.w.port2.received().count("Q:TEMP\r\n"));
    // The upper bound also keeps cell(ran) within the list, whose last row is 19.
    QVERIFY2(ran >= 1 && ran < 20, QByteArray::number(ran));
    QCOMPARE(c.cell(ran - 1, CheckWindow::Outcome), SystemLanguage::pick("Passed", "Bestanden"));
    QCOMPARE(c.cell(ran, CheckWindow::Outcome), QString());
    // One arg() fills both places, because it replaces every occurrence of the lowest-numbered
    // marker.
    QCOMPARE(c.summary(),
             SystemLanguage::pick("Stopped after %1 of 20 steps: %1 passed, 0 failed.",
                                  "Angehalten nach %1 von 20 Schritten: %1 bestanden, 0 fehlgeschlagen.")
                 .arg(ran));
    QVERIFY(c.button("CheckRun")->isEnabled());
    QVERIFY(!c.button("CheckStop")->isEnabled());
}

// Told in the check's window once, in full, not in a dialog on top of it.
void CheckWindowTest::failedExchangeEndsTheRunAndSaysWhy()
{
    CheckedWindow c;
    // One step that works, one that loses the line, and one that must then not be sent.
    QVERIFY(c.open("I:\nQ:VANISH\nQ:TEMP\n"));
    // A QTRY_VERIFY that fails inside the lambda returns from the lambda alone. The checks after
    // it still run, in a test already marked as failed.
    const std::vector<ShownDialog> dialogs = dialogsClosedDuring([&c] {
        c.button("CheckRun")->click();
        QTRY_VERIFY(c.done());
    });
    // The dialogs' text is compared, not their number, so that a failure shows what an unwanted
    // one said.
    QCOMPARE(textsOf(dialogs), QString());
    QCOMPARE(c.w.port2.received(), QByteArray("I:\r\nQ:VANISH\r\n"));
    // The beginning is enough: what follows it is the port's own account of the error.
    QVERIFY2(c.cell(1, CheckWindow::Outcome).startsWith(SystemLanguage::pick("Failed: ", "Fehlgeschlagen: ")),
             qPrintable(c.cell(1, CheckWindow::Outcome)));
    // What came before the line went is its reply.
    QCOMPARE(c.cell(1, CheckWindow::Reply), QStringLiteral("part"));
    QCOMPARE(c.cell(2, CheckWindow::Outcome), QString());
    QVERIFY2(c.summary().startsWith(
                 SystemLanguage::pick("Step 2 failed, and the check stopped there: ",
                                      "Schritt 2 ist fehlgeschlagen, und die Prüfung hielt dort an: ")),
             qPrintable(c.summary()));
    QVERIFY2(
        c.said().endsWith(SystemLanguage::pick("The check stopped there.", "Die Prüfung hielt dort an.")),
        qPrintable(c.said()));
}

void CheckWindowTest::mistakesAreListedAndNothingRuns()
{
    CheckedWindow c;
    QVERIFY(c.open("I:\n\"SET 25\" = \"OK\"\nQ:TEMP = 30 .. 20 C\n"));
    QCOMPARE(c.steps()->topLevelItemCount(), 2);
    QCOMPARE(c.cell(0, CheckWindow::Step), SystemLanguage::pick("Line 2, column 10", "Zeile 2, Spalte 10"));
    QCOMPARE(c.cell(1, CheckWindow::Step), SystemLanguage::pick("Line 3, column 16", "Zeile 3, Spalte 16"));
    QVERIFY(!c.button("CheckRun")->isEnabled());
    QCOMPARE(c.summary(),
             SystemLanguage::pick(
                 "The check file has 2 mistakes, listed above; nothing can be run until it is mended.",
                 "Die Prüfdatei hat 2 Fehler, oben aufgeführt; nichts kann laufen, bis sie berichtigt ist."));
    QCOMPARE(c.said(), c.summary());
    // There is no event to wait for when nothing should happen. The 50 ms give a wrongly started
    // run time to reach the device.
    QTest::qWait(50);
    QCOMPARE(c.w.port2.received(), QByteArray());
}

void CheckWindowTest::keyboardRunsItAndStaysOnTheButtonThatActs()
{
    CheckedWindow c;
    QVERIFY(c.open(QByteArray("Q:TEMP\n").repeated(5)));
    // Its mnemonic, in whichever language it is.
    const QString run = c.button("CheckRun")->text();
    // In a text such as "&Run" the "&" is at 0 and the letter wanted at 1. It is made a capital
    // because Qt's key codes for letters are those of the capitals.
    const QChar mnemonic = run.at(run.indexOf(QLatin1Char('&')) + 1).toUpper();
    // Where the keyboard goes as the run goes: between the two buttons, not
    // through the list in between; nor does the list's current row, which a
    // screen reader follows as the focus, move with the steps.
    QStringList focused;
    // `now` is null while no widget has the focus. That is noted as an empty name, so even a brief
    // detour would show in the list.
    connect(qApp, &QApplication::focusChanged, c.check,
            [&focused](QWidget *, QWidget *now) { focused << (now ? now->objectName() : QString()); });
    // Whatever is current before the run, possibly nothing, has to be so afterwards.
    QTreeWidgetItem *const current = c.steps()->currentItem();
    QTest::keyClick(c.check, Qt::Key(mnemonic.unicode()), Qt::AltModifier);
    QTRY_VERIFY(c.check->running());
    QCOMPARE(QApplication::focusWidget(), c.button("CheckStop"));
    QTRY_VERIFY(c.done());
    QCOMPARE(QApplication::focusWidget(), c.button("CheckRun"));
    // Exactly two moves: a stop at "CheckSteps" on the way would add a third name.
    QCOMPARE(focused, QStringList({QStringLiteral("CheckStop"), QStringLiteral("CheckRun")}));
    QCOMPARE(c.steps()->currentItem(), current);
    QCOMPARE(c.w.port2.received(), QByteArray("Q:TEMP\r\n").repeated(5));
    // Escape closes it, as it does a dialog.
    QTest::keyClick(c.check, Qt::Key_Escape);
    QTRY_VERIFY(!c.check->isVisible());
}

// A good session kept in one step: the transcript's exchanges that worked,
// each query expecting its reply, runs again and holds.
void CheckWindowTest::transcriptSavedAsCheckHoldsAgainstTheDevice()
{
    CheckedWindow c;
    // This one-step file is not run. It just gets the windows up, and the session is then typed
    // into the form.
    QVERIFY(c.open("I:\n"));
    auto *entry = c.w.control<CommandEntry>("SendingCommand");
    // Returns the dialogs that sending brought up: none for an exchange that worked, one for a
    // refusal.
    const auto send = [&c, entry](const QString &command) {
        entry->setText(command);
        return dialogsClosedDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });
    };
    // open() left the check window active, and the keys are meant for the form's entry.
    QVERIFY(showActive(c.w.form));
    QVERIFY(send(QStringLiteral("I:")).empty());
    QVERIFY(send(QStringLiteral("SET 25")).empty());
    QCOMPARE(send(QStringLiteral("Q:\u20AC")).size(), size_t(1)); // refused: outside Latin-1
    QVERIFY(send(QStringLiteral("Q:TEMP")).empty());
    auto *transcript = topLevel<TranscriptWindow>();
    transcript->showNewest();
    // Through its button, the dialog Qt's own.
    QTest::mouseClick(transcript->findChild<QPushButton *>(QStringLiteral("SaveAsCheck")), Qt::LeftButton);
    // The click has returned with the dialog still up, so the dialog does not hold up its caller
    // and can be filled in from here.
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    // A native dialog would have no "fileNameEdit" among its children to type into.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    const QString path = c.dir.filePath(QStringLiteral("session.check"));
    // A full path, so the directory the dialog starts in does not matter.
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
    QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
    QTRY_VERIFY(QFile::exists(path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(
        lines.mid(1, 6),
        (QStringList{
            SystemLanguage::pick("# Serial Port 2 (%1)", "# Schnittstelle 2 (%1)").arg(c.w.port2.path()),
            QStringLiteral("I: = \"THERMO-1 v1.0⟨0D⟩⟨0A⟩\""), QStringLiteral("\"SET 25\""),
            SystemLanguage::pick("# Left out, it failed: Q:\u20AC (U+20AC is outside Latin-1 (ISO 8859-1))",
                                 "# Ausgelassen, es schlug fehl: Q:\u20AC (U+20AC liegt außerhalb von "
                                 "Latin-1 (ISO 8859-1))"),
            QStringLiteral("Q:TEMP = 23.45 C"), QString()}));

    c.check->showRaised();
    // Replaces the one step loaded before. The comment lines make no steps, which leaves the three
    // counted below.
    QVERIFY(c.check->load(path));
    c.button("CheckRun")->click();
    QTRY_VERIFY(c.done());
    QCOMPARE(c.summary(), SystemLanguage::pick("All 3 steps passed.", "Alle 3 Schritte bestanden."));
}

// Kept beside the test for a person to look at.
void CheckWindowTest::screenshot()
{
    CheckedWindow c;
    // These steps put both a passed and a failed row into the picture.
    QVERIFY(c.open(fourSteps));
    c.button("CheckRun")->click();
    QTRY_VERIFY(c.done());
    const qreal ratio = c.check->devicePixelRatioF();
    QString name = QStringLiteral("sample-program-check");
    if (SystemLanguage::german())
        name += QStringLiteral("-de");
    if (ratio != 1)
        name += QStringLiteral("@%1x").arg(ratio);
    QVERIFY(c.check->grab().save(name + QStringLiteral(".png")));
}

namespace {

// Five lines but four different commands. Q:TEMP comes twice and is offered once, with its first
// note. "SET 25" is quoted here and offered without the quotes.
const QByteArray commandList = "I: = \"THERMO-1 v1.0⟨0D⟩⟨0A⟩\" -- its name\n"
                               "Q:TEMP = 20 .. 30 C -- the temperature\n"
                               "Q:SET -- the setpoint\n"
                               "\"SET 25\" -- a setpoint\n"
                               "Q:TEMP -- again, once offered\n";

QListWidget *offers(CheckedWindow &c)
{
    // Looked up from the form, since the offers belong to its entry and not to the check window.
    return c.w.form.findChild<OfferedCommands *>()->list();
}

QStringList offered(CheckedWindow &c)
{
    QStringList texts;
    // A hidden list counts as no offers, whatever items it may still hold.
    if (offers(c)->isVisible()) {
        for (int i = 0; i < offers(c)->count(); ++i)
            texts << offers(c)->item(i)->text();
    }
    return texts;
}

// The check window opened on the command list and put away; the entry has the keyboard.
bool typing(CheckedWindow &c)
{
    if (!c.open(commandList))
        return false;
    // The commands stay on offer after the check window has closed, which the tests below rely on.
    c.check->close();
    return showActive(c.w.form);
}

} // namespace

void CheckWindowTest::entryOffersTheCommandsOfTheFileOpened()
{
    CheckedWindow c;
    QVERIFY(typing(c));
    auto *entry = c.w.control<CommandEntry>("SendingCommand");
    // Without Shift this types a small "q", yet the commands beginning with "Q" are found.
    QTest::keyClick(entry, Qt::Key_Q);
    // In the order of the file. "SET 25" and "I:" do not begin with what was typed.
    QCOMPARE(offered(c),
             (QStringList{QStringLiteral("Q:TEMP  \u2013 the temperature"),
                          QStringLiteral("Q:SET  \u2013 the setpoint")}));
    QCOMPARE(c.w.form.findChild<Announcer *>()->accessibleName(),
             SystemLanguage::pick("2 commands offered: Down to choose one.",
                                  "2 Befehle angeboten: Pfeil nach unten wählt einen."));
    // Any case finds them; the entry keeps what was typed.
    QTest::keyClicks(entry, QStringLiteral(":s"));
    QCOMPARE(offered(c), QStringList{QStringLiteral("Q:SET  \u2013 the setpoint")});
    // The entry keeps the small letters and is not completed from the one offer left.
    QCOMPARE(entry->text(), QStringLiteral("q:s"));
    QTest::keyClick(entry, Qt::Key_Down);
    QCOMPARE(
        c.w.form.findChild<Announcer *>()->accessibleName(),
        SystemLanguage::pick("Q:SET  \u2013 the setpoint, 1 of 1", "Q:SET  \u2013 the setpoint, 1 von 1"));
    // Escape puts them away, and Up recalls as before.
    QTest::keyClick(entry, Qt::Key_Escape);
    QCOMPARE(offered(c), QStringList());
    // Leaves "q:". Escape put the offers away just until the text changed again.
    QTest::keyClick(entry, Qt::Key_Backspace);
    QCOMPARE(offered(c),
             (QStringList{QStringLiteral("Q:TEMP  \u2013 the temperature"),
                          QStringLiteral("Q:SET  \u2013 the setpoint")}));
    // Nothing that does not begin so; nothing for an empty entry.
    QTest::keyClicks(entry, QStringLiteral("X"));
    QCOMPARE(offered(c), QStringList());
    // Typing a letter and deleting it leaves the entry empty by the keyboard, the way an operator
    // would get there.
    entry->clear();
    QTest::keyClick(entry, Qt::Key_S);
    QTest::keyClick(entry, Qt::Key_Backspace);
    // An empty text is the beginning of every command, so without a rule of its own the whole list
    // would be offered.
    QCOMPARE(offered(c), QStringList());
    QCOMPARE(c.w.port2.received(), QByteArray());
}

void CheckWindowTest::offerIsTakenWithoutSending_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("Down, then Enter") << false;
    QTest::newRow("a click") << true;
}

// Taken into the entry, it is sent only as the operator sends.
void CheckWindowTest::offerIsTakenWithoutSending()
{
    QFETCH(bool, byMouse);
    CheckedWindow c;
    QVERIFY(typing(c));
    auto *entry = c.w.control<CommandEntry>("SendingCommand");
    QTest::keyClicks(entry, QStringLiteral("s"));
    // "Q:SET" contains an S as well but does not begin with one.
    QCOMPARE(offered(c), QStringList{QStringLiteral("SET 25  \u2013 a setpoint")});
    if (byMouse) {
        QListWidget *list = offers(c);
        // Items are drawn on the list's viewport, and visualItemRect() is in its coordinates, so
        // the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    } else {
        QTest::keyClick(entry, Qt::Key_Down);
        // With an offer chosen, Enter takes it into the entry. A second Enter, further down, sends
        // it.
        QTest::keyClick(entry, Qt::Key_Return);
    }
    QCOMPARE(entry->text(), QStringLiteral("SET 25"));
    // The taken text matches an offer again, yet the list must not come back for it.
    QCOMPARE(offered(c), QStringList());
    // Also after a click, so that the operator can go on typing or press Enter at once.
    QVERIFY(entry->hasFocus());
    // Time for a wrongly sent command to arrive, which an immediate look would miss.
    QTest::qWait(50);
    QCOMPARE(c.w.port2.received(), QByteArray());
    // Sent as always: Enter.
    QTest::keyClick(entry, Qt::Key_Return);
    QTRY_COMPARE(c.w.port2.received(), QByteArray("SET 25\r\n"));
    // With offers shown and none chosen, Enter sends what is typed.
    entry->clear();
    QTest::keyClicks(entry, QStringLiteral("Q:"));
    // Without offers on show the next Enter would prove nothing about them.
    QVERIFY(!offered(c).isEmpty());
    QTest::keyClick(entry, Qt::Key_Return);
    // received() adds up over the test, so the first command is still in front.
    QTRY_COMPARE(c.w.port2.received(), QByteArray("SET 25\r\nQ:\r\n"));
    QCOMPARE(offered(c), QStringList());
}

// Kept beside the test for a person to look at.
void CheckWindowTest::offersScreenshot()
{
    CheckedWindow c;
    QVERIFY(typing(c));
    auto *entry = c.w.control<CommandEntry>("SendingCommand");
    QTest::keyClicks(entry, QStringLiteral("Q"));
    // Chooses a row, so that the picture shows that state too.
    QTest::keyClick(entry, Qt::Key_Down);
    QVERIFY(offers(c)->isVisible());
    // The window and the list below its entry, each drawn where it stands.
    const QRect form(c.w.form.mapToGlobal(QPoint(0, 0)), c.w.form.size());
    const QRect list = offers(c)->geometry();
    // Both rectangles are in screen coordinates. A form at (100, 100) of 400 x 300 and a list at
    // (120, 390) of 200 x 80 make 400 x 370 at (100, 100). The form is then drawn at (0, 0) and
    // the list at (20, 290).
    const QRect both = form.united(list);
    const qreal ratio = c.w.form.devicePixelRatioF();
    // Sized in device pixels. With the ratio set on it, the painter below works in the same units
    // as the rectangles.
    QPixmap shot(both.size() * ratio);
    shot.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, which would show wherever neither window covers it.
    shot.fill(Qt::black);
    QPainter painter(&shot);
    painter.drawPixmap(form.topLeft() - both.topLeft(), c.w.form.grab());
    painter.drawPixmap(list.topLeft() - both.topLeft(), offers(c)->grab());
    // Painting has to end before the pixmap is saved.
    painter.end();
    QString name = QStringLiteral("sample-program-offers");
    if (SystemLanguage::german())
        name += QStringLiteral("-de");
    if (c.w.form.devicePixelRatioF() != 1)
        name += QStringLiteral("@%1x").arg(c.w.form.devicePixelRatioF());
    QVERIFY(shot.save(name + QStringLiteral(".png")));
}

// Makes the QApplication that widgets need. The .moc file is included because the Q_OBJECT class
// is defined in this source and not in a header.
QTEST_MAIN(CheckWindowTest)
#include "tst_checkwindow.moc"
