// The window's handlers: choosing the port, sending by button or Enter, showing
// the reply or the failure, and what happens while a query waits.
#include "commandentry.h"
#include "fixture.h"
#include "language.h"
#include "lockfile.h"
#include "replybox.h"
#include "transcriptwindow.h"
#include "visibletext.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <sys/stat.h>

using namespace std::chrono_literals;

// Drives the window through Qt Test with simulated serial devices behind its ports, then compares
// what the window shows, which dialogs came up and which bytes the devices received. Most tests
// are table-driven: a _data function lists the rows and the test of the same name fetches one row
// per run, with the enums here as column types. A send runs its exchange inside the click or key
// press that starts it, turning the event loop while it waits. DuringTheExchange uses that to act
// in the middle of a send. Sends that may end in a dialog go through dialogsClosedDuring, so that
// a failure ends the test instead of blocking it.
enum class Trigger { Button, Return, ShiftReturn, CtrlReturn, AltReturn, KeypadEnter };
// QTest::addColumn and QFETCH carry values through QVariant, so an enum used as a column type has
// to be known to the meta-type system. The macro must stand at global scope, after the enum.
Q_DECLARE_METATYPE(Trigger)

enum class Fault { None, Vanishes, VanishesAfterPart, HoldsCts };
Q_DECLARE_METATYPE(Fault)

// What the operator opens during a query's pause.
// How a send is asked for.
enum class Asked { Enter, Click, PressAction, Timer };
Q_DECLARE_METATYPE(Asked)

enum class Opened {
    FileListMenu,
    ReplyMenu,
    EntryMenu,
    TranscriptMenu,
    SaveAsClicked,
    SaveAsKey,
    ReplaceQuestion,
    SaveRefused
};
Q_DECLARE_METATYPE(Opened)

namespace {

// Acts on the controls by name, and the key events go straight to the entry, so a port button that
// was clicked just before and holds the focus does not swallow them. Return and the keypad's Enter
// are different key codes in Qt, and Enter also carries KeypadModifier, so both need a case.
void sendBy(WiredWindow &w, Trigger trigger)
{
    auto *entry = w.control<CommandEntry>("SendingCommand");
    switch (trigger) {
    case Trigger::Button:
        QTest::mouseClick(w.control<QPushButton>("SendCommand"), Qt::LeftButton);
        break;
    case Trigger::Return:
        QTest::keyClick(entry, Qt::Key_Return);
        break;
    case Trigger::ShiftReturn:
        QTest::keyClick(entry, Qt::Key_Return, Qt::ShiftModifier);
        break;
    case Trigger::CtrlReturn:
        QTest::keyClick(entry, Qt::Key_Return, Qt::ControlModifier);
        break;
    case Trigger::AltReturn:
        QTest::keyClick(entry, Qt::Key_Return, Qt::AltModifier);
        break;
    case Trigger::KeypadEnter:
        QTest::keyClick(entry, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    }
}

// Reads text(), in which a reply keeps its CR LF, as in "Q:A ok\r\n". Tests that want the
// characters as the operator sees them, codes included, read toPlainText() instead.
QString shown(WiredWindow &w)
{
    return w.control<ReplyBox>("RecievingData")->text();
}

// Runs `action` as soon as the event loop turns, which for a query is inside its
// pause. Lives on the test's stack: if no exchange ever turns the loop, the
// action dies with the test instead of running later against its dead objects.
struct DuringTheExchange
{
    QTimer timer;
    // Tells a passed test from one in which the moment never came: if the send returned without
    // turning the loop, the action did not run and the checks after it would prove nothing. Tests
    // therefore verify this flag after the send.
    bool ran = false;

    // The lambda holds `this`, so the object must stay where it was built. The tests construct it
    // as a local and do not copy it. The timer is a member, so destroying the object also ends the
    // connection and a timeout still pending.
    explicit DuringTheExchange(const std::function<void()> &action)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this, action] {
            ran = true;
            action();
        });
        // A zero timeout fires at the next turn of any event loop, not just that of a query. Build
        // the object directly before the send: a wait placed in between, such as a QTRY macro,
        // would run the action too early.
        timer.start(0);
    }
};

} // namespace

// Qt Test finds the tests through the meta-object: a private slot is run as a test, and one whose
// name ends in _data is called first to fill the table of the test it is named after. A test
// function left out of this list still compiles as a definition error or is not run, so declare
// both halves here.
class WindowEventsTest : public QObject
{
    Q_OBJECT

private slots:
    void sendGoesToTheSelectedPort_data();
    void sendGoesToTheSelectedPort();
    void everyKeyDownOfEnterSends();
    void replyReplacesTheLastOne();
    void emptyEntrySendsLineEndAlone();
    void nonQueryIsShownAsTyped();
    void outcomeIsSaidWithNothingShown_data();
    void outcomeIsSaidWithNothingShown();
    void failedPortShowsDialogAndNextSendWorks();
    void sendDuringAWaitIsRefused();
    void pauseEndsWhateverIsOpen_data();
    void noSendWhileAFailureIsShown_data();
    void noSendWhileAFailureIsShown();
    void pauseEndsWhateverIsOpen();
    void closingDuringAnExchange_data();
    void closingDuringAnExchange();
    void upAndDownRecallSentCommands_data();
    void upAndDownRecallSentCommands();
    void failureDialogNamesPortDeviceAndReason_data();
    void failureDialogNamesPortDeviceAndReason();
    void failureDialogSpeaksTheSystemsLanguage_data();
    void failureDialogSpeaksTheSystemsLanguage();
    void lineBreakIsRefusedBeforeThePortOpens_data();
    void lineBreakIsRefusedBeforeThePortOpens();
    void hiddenCharactersShowAndGoOutAsTheirBytes_data();
    void hiddenCharactersShowAndGoOutAsTheirBytes();
    void editingAroundCodes_data();
    void editingAroundCodes();
    void aHiddenCharacterComesInAsOneStepToUndo_data();
    void aHiddenCharacterComesInAsOneStepToUndo();
    void entryHoldsNoMoreThanACommand_data();
    void entryHoldsNoMoreThanACommand();
    void refusedSendBeepsOncePerKeyPress_data();
    void refusedSendBeepsOncePerKeyPress();
    void tabLandsOnTheCheckedPort_data();
    void tabLandsOnTheCheckedPort();
    void keyOnTheFocusedButtonSends_data();
    void keyOnTheFocusedButtonSends();
    void clickLeavesTheKeyboardInTheEntry_data();
    void clickLeavesTheKeyboardInTheEntry();

private:
    // Constructed with the test object, thus after the application and before the first test, and
    // destroyed after the last one. The language tests ask the same class for the English or the
    // German wording with its static pick().
    SystemLanguage m_language;
};

// An empty portClicked means that no port button is touched, so those rows also pin down the port
// selected at the start: port 2. The modifier rows check that Shift, Ctrl and Alt do not turn
// Enter into something other than a send.
void WindowEventsTest::sendGoesToTheSelectedPort_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QString>("portClicked");
    QTest::addColumn<int>("port");
    QTest::newRow("button, at start") << Trigger::Button << QString() << 2;
    QTest::newRow("Enter, at start") << Trigger::Return << QString() << 2;
    QTest::newRow("button after COM1") << Trigger::Button << "COM1" << 1;
    QTest::newRow("Enter after COM1") << Trigger::Return << "COM1" << 1;
    QTest::newRow("Shift+Enter after COM1") << Trigger::ShiftReturn << "COM1" << 1;
    QTest::newRow("Ctrl+Enter") << Trigger::CtrlReturn << QString() << 2;
    QTest::newRow("Alt+Enter after COM1") << Trigger::AltReturn << "COM1" << 1;
    QTest::newRow("keypad Enter after COM2") << Trigger::KeypadEnter << "COM2" << 2;
}

void WindowEventsTest::sendGoesToTheSelectedPort()
{
    QFETCH(Trigger, trigger);
    QFETCH(QString, portClicked);
    QFETCH(int, port);
    WiredWindow w;
    // Both devices answer, and the answer names the port. A command sent to the wrong one would
    // still get a reply, but with the wrong number in it, so the comparison fails with a message
    // that shows where the command went.
    w.port1.setResponder([](const QByteArray &line) { return SimulatedDevice::Reply(line + " from 1\r\n"); });
    w.port2.setResponder([](const QByteArray &line) { return SimulatedDevice::Reply(line + " from 2\r\n"); });
    QVERIFY(showActive(w.form));
    if (!portClicked.isEmpty())
        QTest::mouseClick(w.control<QRadioButton>(qPrintable(portClicked)), Qt::LeftButton);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    QTest::keyClicks(entry, QStringLiteral("Q:POS"));

    sendBy(w, trigger);

    QCOMPARE(shown(w), QStringLiteral("Q:POS from %1\r\n").arg(port));
    QCOMPARE(entry->text(), QStringLiteral("Q:POS"));
    SimulatedDevice &chosen = port == 1 ? w.port1 : w.port2;
    SimulatedDevice &other = port == 1 ? w.port2 : w.port1;
    // The record of the device may lag behind the window, so this retries while the event loop
    // turns. The other port is checked after it, when the command is known to have arrived, so
    // that an empty record there means something.
    QTRY_COMPARE(chosen.received(), QByteArray("Q:POS\r\n"));
    QCOMPARE(other.received(), QByteArray());
}

// The events are built by hand because a key click is a single press and release and cannot be
// marked as auto-repeat. One press and two repeats make three key-downs and so three lines on the
// wire, while the release adds none. The sends follow one another with no exchange under way;
// repeats that arrive during one are covered by refusedSendBeepsOncePerKeyPress.
void WindowEventsTest::everyKeyDownOfEnterSends()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(QStringLiteral("STEP"));

    // Held down: the first key-down, then the keyboard's auto-repeat, then the release.
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The last argument marks the event as an auto-repeat. That is the one difference from the
    // first press, and here it must make none.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(entry, &first);
    QApplication::sendEvent(entry, &repeat);
    QApplication::sendEvent(entry, &repeat);
    QApplication::sendEvent(entry, &release);

    QTRY_COMPARE(w.port2.received(), QByteArray("STEP\r\nSTEP\r\nSTEP\r\n"));
    QCOMPARE(entry->text(), QStringLiteral("STEP"));
}

void WindowEventsTest::replyReplacesTheLastOne()
{
    WiredWindow w;
    int count = 0;
    // The replies are numbered, so a box that kept the first reply fails, and so does one that
    // appended the second: it would hold "reply 1\r\nreply 2\r\n". The command is the same both
    // times, so the reply alone can tell the two sends apart.
    w.port2.setResponder([&count](const QByteArray &) {
        return SimulatedDevice::Reply("reply " + QByteArray::number(++count) + "\r\n");
    });
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:A"));
    auto *button = w.control<QPushButton>("SendCommand");

    button->click();
    QCOMPARE(shown(w), QStringLiteral("reply 1\r\n"));
    button->click();
    QCOMPARE(shown(w), QStringLiteral("reply 2\r\n"));
    QCOMPARE(w.port2.received(), QByteArray("Q:A\r\nQ:A\r\n"));
}

// An empty command is not refused: the two bytes CR LF go out and the box stays empty. The
// received bytes are waited for, as the click can return before the device has read them.
void WindowEventsTest::emptyEntrySendsLineEndAlone()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    w.control<QPushButton>("SendCommand")->click();
    QCOMPARE(shown(w), QString());
    QTRY_COMPARE(w.port2.received(), QByteArray("\r\n"));
}

// What the box holds is the command itself, without the CR LF that went out with it. Compare a
// query, whose reply is shown with its line end.
void WindowEventsTest::nonQueryIsShownAsTyped()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("MOVE 10"));
    w.control<QPushButton>("SendCommand")->click();
    QCOMPARE(shown(w), QStringLiteral("MOVE 10"));
    QTRY_COMPARE(w.port2.received(), QByteArray("MOVE 10\r\n"));
}

namespace {

// The notifications that appear in `window`, by their names: each becomes
// visible for an instant, which is what the accessibility bridge passes on.
class NotificationsShown : public QObject
{
public:
    // Filters the children that exist at this moment; the window itself and widgets created later
    // are not watched. Build it after the window is shown, otherwise the Show events of the
    // window's first appearance pass through it as well.
    explicit NotificationsShown(QWidget &window)
    {
        for (QWidget *child : window.findChildren<QWidget *>())
            child->installEventFilter(this);
    }

    QStringList names;

protected:
    // The name is read at the instant of the Show event, so it has to be set before the
    // notification is made visible. Widgets with another accessible role are passed over. The
    // event is handed on in every case, so that watching does not change what the window does.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(watched);
            if (accessible && accessible->role() == QAccessible::Notification)
                names << accessible->text(QAccessible::Name);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// An empty `said` marks the row in which a dialog appears and no notification may. The euro sign
// in that row is outside Latin-1, so the command is refused.
void WindowEventsTest::outcomeIsSaidWithNothingShown_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("said");
    QTest::newRow("query: its reply") << "Q:POS"
                                      << "Q:POS ok";
    QTest::newRow("query without a reply") << "Q:QUIET"
                                           << "No reply: the device sent nothing.";
    QTest::newRow("command: that it went out") << "MOVE 10"
                                               << "Sent: MOVE 10";
    QTest::newRow("refused: its dialog speaks instead") << "A\u20AC" << QString();
}

void WindowEventsTest::outcomeIsSaidWithNothingShown()
{
    QFETCH(QString, command);
    QFETCH(QString, said);
    WiredWindow w;
    w.port2.setResponder(
        [](const QByteArray &line) { return line == "Q:QUIET" ? SimulatedDevice::Reply() : echoOk(line); });
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    QCOMPARE(QApplication::focusWidget(), entry);
    // Taken with both text fields empty and the focus in the entry. The comparison at the end
    // empties the fields again and requires the same focus, so any difference left in the image
    // comes from the notification.
    const QPixmap before = w.form.grab();
    NotificationsShown notifications(w.form);
    entry->setText(command);
    const auto dialogs = dialogsClosedDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });

    // Comparing the whole list also catches an outcome that is said twice, or a second
    // notification beside the expected one. The dialog count runs the other way: one for the row
    // where nothing is said, otherwise none.
    QCOMPARE(notifications.names, said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(dialogs.size(), said.isEmpty() ? size_t(1) : size_t(0));
    QCOMPARE(entry->text(), command);
    if (said.isEmpty())
        return;
    // Heard, not seen: the focus stays in the entry, and the window looks as it
    // would with a screen reader's help or without.
    QCOMPARE(QApplication::focusWidget(), entry);
    // The typed command and the reply are meant to be visible and would differ from the first
    // image, so they are removed before the two are compared.
    entry->setText(QString());
    w.control<ReplyBox>("RecievingData")->setText(QString());
    QCOMPARE(w.form.grab().toImage(), before.toImage());
}

// Three sends in a row: one that works on port 2, one that fails on port 1 and one on port 2
// again. The first puts a reply in the box, so that the failure can be seen to clear it; the last
// shows that the failure leaves nothing behind that blocks a later send.
void WindowEventsTest::failedPortShowsDialogAndNextSendWorks()
{
    SimulatedDevice port2;
    port2.setResponder(echoOk);
    // Maps a port number to a device path, which lets a test put a missing device behind port 1.
    // The simulated device is declared before the form, so it outlives the form that uses its
    // path.
    SampleForm form([&port2](qint16 number) {
        return number == 1 ? QStringLiteral("/dev/no-such-serial-port") : port2.path();
    });
    QVERIFY(showActive(form));
    auto *entry = form.findChild<CommandEntry *>(QStringLiteral("SendingCommand"));
    auto *button = form.findChild<QPushButton *>(QStringLiteral("SendCommand"));
    auto *reply = form.findChild<ReplyBox *>(QStringLiteral("RecievingData"));
    entry->setText(QStringLiteral("Q:1"));
    // Sent to the wrong port, it would fail with a dialog: closed, not waited on.
    auto unexpected = dialogsClosedDuring([button] { button->click(); });
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(reply->text(), QStringLiteral("Q:1 ok\r\n"));

    form.findChild<QRadioButton *>(QStringLiteral("COM1"))->click();
    const auto dialogs = dialogsClosedDuring([button] { button->click(); });

    QVERIFY2(dialogs.size() == 1, qPrintable(textsOf(dialogs)));
    QCOMPARE(dialogs[0].icon, QMessageBox::Warning);
    const QString dialogText = dialogs[0].text;
    QVERIFY2(dialogText.contains(QStringLiteral("Serial Port 1")), qPrintable(dialogText));
    QVERIFY(dialogText.contains(QStringLiteral("/dev/no-such-serial-port")));
    QVERIFY(dialogText.contains(QStringLiteral("does not exist")));
    QVERIFY(dialogText.contains(QStringLiteral("No such file or directory")));
    // The box held "Q:1 ok\r\n" before this send. A reply left standing beside the failure could
    // be taken for an answer to the command that failed.
    QCOMPARE(reply->text(), QString());

    form.findChild<QRadioButton *>(QStringLiteral("COM2"))->click();
    entry->setText(QStringLiteral("Q:2"));
    unexpected = dialogsClosedDuring([button] { button->click(); });
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(reply->text(), QStringLiteral("Q:2 ok\r\n"));
}

// Two things happen inside the pause of the first query: a second click on the button, and a
// change to port 1. The exchange must end as if neither had happened, with one line on port 2 and
// its reply shown, and the change of port must count from the next send on.
void WindowEventsTest::sendDuringAWaitIsRefused()
{
    WiredWindow w;
    w.port1.setResponder(echoOk);
    w.port2.setResponder(echoOk);
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:A"));
    auto *button = w.control<QPushButton>("SendCommand");

    const DuringTheExchange during([&] {
        button->click();                          // refused
        w.control<QRadioButton>("COM1")->click(); // counts for later sends only
    });
    // A send let through during the exchange would fail with a dialog: closed, not waited on.
    const auto dialogs = dialogsClosedDuring([button] { button->click(); });

    QVERIFY2(dialogs.empty(), qPrintable(textsOf(dialogs)));
    QVERIFY2(during.ran, "the send did not turn the event loop");
    QCOMPARE(shown(w), QStringLiteral("Q:A ok\r\n"));
    QCOMPARE(w.port2.received(), QByteArray("Q:A\r\n"));
    QCOMPARE(w.form.selectedPort(), qint16(1));

    // The reply reads the same from either port, so the text alone would not show where this send
    // went. The two records do: port 1 now has its first line and port 2 has no second.
    button->click();
    QCOMPARE(shown(w), QStringLiteral("Q:A ok\r\n"));
    QTRY_COMPARE(w.port1.received(), QByteArray("Q:A\r\n"));
    QCOMPARE(w.port2.received(), QByteArray("Q:A\r\n"));
}

namespace {

// Looks through the top-level widgets because the transcript is a window of its own, not a child
// that a search from the form is sure to find. It returns null when there is none, so the callers
// open it with Ctrl+T first.
TranscriptWindow *transcriptWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *transcript = qobject_cast<TranscriptWindow *>(window))
            return transcript;
    }
    return nullptr;
}

// The menu or dialog open now, if any.
QWidget *openMenuOrDialog()
{
    // The popup comes first because a menu can be open over a modal dialog, as in the file list
    // row. Callers that close what this returns therefore work from the top down.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::activeModalWidget();
}

} // namespace

// The rows differ in what is already open when the query starts. The entry and reply box menus
// start from the bare window, three need the transcript window, and the last three need Save As
// open as well.
void WindowEventsTest::pauseEndsWhateverIsOpen_data()
{
    QTest::addColumn<Opened>("opened");
    QTest::newRow("the reply box's menu, by a right click") << Opened::ReplyMenu;
    QTest::newRow("the entry's own menu, by the menu key") << Opened::EntryMenu;
    QTest::newRow("the transcript's menu, by a right click") << Opened::TranscriptMenu;
    QTest::newRow("Save As, clicked") << Opened::SaveAsClicked;
    QTest::newRow("Save As, by Space on the button") << Opened::SaveAsKey;
    QTest::newRow("Save As's question whether to replace a file") << Opened::ReplaceQuestion;
    QTest::newRow("Save As's refusal of a named pipe") << Opened::SaveRefused;
    QTest::newRow("a right click in Save As's list of files") << Opened::FileListMenu;
}

// Whatever the operator opens in a query's pause, the pause ends on time: the
// send returns, the reply read at 0.1 s and the port closed, with it still open.
void WindowEventsTest::pauseEndsWhateverIsOpen()
{
    QFETCH(Opened, opened);
    WiredWindow w;
    // A second part long after the pause: in the reply only if something held it.
    w.port2.setResponder(
        [](const QByteArray &) { return SimulatedDevice::Reply("early").thenTail("late", 400ms); });
    // The checks below rest on the timing of this reply: the first part comes within the pause,
    // the second 400 ms after it. If a menu or dialog held the send in a loop of its own, both
    // parts would be read and the box would show more than "early".
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    auto *button = w.control<QPushButton>("SendCommand");
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // A named pipe exists under the chosen name, so Save As asks whether to replace it, yet it is
    // no regular file to save to. By default, opening a pipe for writing blocks until something
    // opens it for reading, which makes it a telling target for a save.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // In these three rows the file dialog is open before the query is sent, and the action in the
    // pause goes one step further from there.
    const bool saving =
        opened == Opened::ReplaceQuestion || opened == Opened::SaveRefused || opened == Opened::FileListMenu;
    if (opened == Opened::TranscriptMenu || opened == Opened::SaveAsClicked || opened == Opened::SaveAsKey
        || saving) {
        QTest::keyClick(entry, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowExposed(transcriptWindow()));
    }
    // Set just for the rows that open Save As beforehand. The action in the pause uses them in the
    // cases belonging to those rows and in no other.
    QLineEdit *fileName = nullptr;
    QWidget *fileList = nullptr;
    if (saving) {
        // Save As, the pipe's name typed, Save pressed: asked whether to replace it.
        QTest::mouseClick(transcriptWindow()->findChild<QPushButton *>(QStringLiteral("SaveAs")),
                          Qt::LeftButton);
        // The dialog is looked up after the click has returned, while it is still open. So the
        // button must open it without waiting for its result: a dialog run in a loop of its own
        // would keep the click from returning.
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(files);
        // These are the object names inside Qt's own file dialog, so the lookups need that dialog
        // and not the one of the desktop. The list's viewport is taken because a scroll area gets
        // its mouse and context menu events there.
        fileName = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        fileName->setText(pipe);
        fileList = files->findChild<QAbstractItemView *>(QStringLiteral("listView"))->viewport();
        if (opened == Opened::SaveRefused) {
            // A question in a loop of its own is closed at last, and the test fails.
            QTimer unstick;
            unstick.setSingleShot(true);
            connect(&unstick, &QTimer::timeout, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    box->close();
            });
            // If Enter opened the question in a nested loop, keyClick would not return until this
            // timer closed the box. The check after it would then find no message box and the test
            // would fail after 1.5 s instead of hanging. The timer goes out of scope with this
            // block, so it cannot close the question later on.
            unstick.start(1500);
            QTest::keyClick(fileName, Qt::Key_Return);
            QVERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        }
    }
    // Set last, since the steps above act on other windows. An open Save As does not keep a send
    // from starting, unlike the failure box in noSendWhileAFailureIsShown.
    entry->setText(QStringLiteral("Q:A"));

    const DuringTheExchange during([&] {
        switch (opened) {
        case Opened::ReplyMenu:
            // Clicks on the window handle, so that Qt makes the context menu event from the right
            // click by itself, as for a real mouse. The point comes from geometry(), which is in
            // the parent's coordinates, and fits the window as long as the box's parent starts at
            // the window's origin.
            QTest::mouseClick(w.form.windowHandle(), Qt::RightButton, {},
                              w.control<ReplyBox>("RecievingData")->geometry().center());
            break;
        case Opened::EntryMenu: {
            // The reason Keyboard is what the menu key produces. The event is built and sent by
            // hand to the entry, with both the local and the global position, as the menu is
            // placed by the global one.
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, entry->rect().center(),
                                   entry->mapToGlobal(entry->rect().center()));
            QApplication::sendEvent(entry, &menu);
            break;
        }
        case Opened::TranscriptMenu: {
            QWidget *view = transcriptWindow()->findChild<QPlainTextEdit *>()->viewport();
            QContextMenuEvent menu(QContextMenuEvent::Mouse, view->rect().center(),
                                   view->mapToGlobal(view->rect().center()));
            QApplication::sendEvent(view, &menu);
            break;
        }
        case Opened::SaveAsClicked:
            QTest::mouseClick(transcriptWindow()->findChild<QPushButton *>(QStringLiteral("SaveAs")),
                              Qt::LeftButton);
            break;
        case Opened::SaveAsKey:
            QTest::keyClick(transcriptWindow()->findChild<QPushButton *>(QStringLiteral("SaveAs")),
                            Qt::Key_Space);
            break;
        case Opened::ReplaceQuestion:
            QTest::keyClick(fileName, Qt::Key_Return);
            break;
        case Opened::FileListMenu: {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, fileList->rect().center(),
                                   fileList->mapToGlobal(fileList->rect().center()));
            QApplication::sendEvent(fileList, &menu);
            break;
        }
        case Opened::SaveRefused:
            // The question was already brought up before the send, so this answers it in the
            // pause. What must follow is the refusal, whose text is checked below for the words
            // "named pipe".
            qobject_cast<QMessageBox *>(QApplication::activeModalWidget())->button(QMessageBox::Yes)->click();
            break;
        }
    });
    // Should a loop of its own hold the pause, it is closed at last, so that
    // the test fails instead of waiting.
    QTimer unstick;
    // Unlike the timer above this one repeats, so several loops nested in each other are closed
    // one by one, 1.5 s apart. A send that returns on time stops it before it has fired.
    connect(&unstick, &QTimer::timeout, [] {
        if (QWidget *open = openMenuOrDialog())
            open->close();
    });
    unstick.start(1500);
    QElapsedTimer clock;
    clock.start();
    // Everything of interest happens inside this call: the loop turns, the action opens its menu
    // or dialog, the pause runs out and the send returns. The elapsed time is kept for the failure
    // message below.
    button->click();
    const qint64 took = clock.elapsed();
    unstick.stop();
    // Open by the end of the send, or asked for in the pause and opened right
    // after it; a menu is closed at once, as its own loop may run meanwhile.
    bool seen = false;
    QString seenText;
    QTimer look;
    // Looks every 5 ms for the first thing found open and keeps the text of a message box. The
    // flag makes later ticks do nothing, so what was seen stays as it was. A dialog is left open,
    // as the checks on the reply and the port are to run with it still there.
    connect(&look, &QTimer::timeout, [&] {
        QWidget *open = openMenuOrDialog();
        if (seen || !open)
            return;
        seen = true;
        if (auto *box = qobject_cast<QMessageBox *>(open))
            seenText = box->text();
        if (open == QApplication::activePopupWidget())
            open->close();
    });
    look.start(5);

    QVERIFY2(during.ran, "the send did not turn the event loop");
    QTRY_VERIFY2(seen,
                 qPrintable(QStringLiteral("the send returned after %1 ms, and nothing opened").arg(took)));
    if (opened == Opened::SaveRefused)
        QVERIFY2(seenText.contains(QStringLiteral("named pipe")), qPrintable(seenText));
    QCOMPARE(shown(w), QStringLiteral("early"));
    // QSerialPort takes a device for itself while it is open, so a second open succeeds only if
    // the send has closed the port. That is the proof that the exchange is over although something
    // is still on the screen.
    QSerialPort other(w.port2.path());
    QVERIFY(other.open(QIODevice::ReadWrite));
    other.close();
    // Closes from the top down: a menu, then the dialog under it. The events are processed after
    // each step so that the close takes effect and the next window becomes the active one before
    // it is looked up.
    while (QWidget *open = openMenuOrDialog()) {
        open->close();
        QCoreApplication::processEvents();
    }
    // isFile() is true for a regular file alone, so this fails if Save As has put a file in the
    // place of the pipe.
    QFileInfo stillAPipe(pipe);
    QVERIFY(!stillAPipe.isFile());
}

void WindowEventsTest::noSendWhileAFailureIsShown_data()
{
    QTest::addColumn<Asked>("asked");
    QTest::newRow("Enter in the entry") << Asked::Enter;
    QTest::newRow("a click on the button") << Asked::Click;
    QTest::newRow("the button's accessibility action Press") << Asked::PressAction;
    QTest::newRow("a timer that clicks the button") << Asked::Timer;
}

// The failure box is brought up with a command that cannot be encoded, then a valid query is put
// in the entry and asked for in one of four ways. The query must be refused with the box
// unchanged, and must go out once the box is closed.
void WindowEventsTest::noSendWhileAFailureIsShown()
{
    QFETCH(Asked, asked);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    auto *button = w.control<QPushButton>("SendCommand");
    entry->setText(QStringLiteral("SET 1 \u20AC")); // refused: not Latin-1
    button->click();
    // The click has returned with the box still open, so the failure is shown without a nested
    // loop. A QPointer becomes null when the box is deleted, which the end of the test waits for.
    QPointer failure = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    QVERIFY(failure);
    QVERIFY(failure->text().contains(QStringLiteral("Nothing was sent")));
    entry->setText(QStringLiteral("Q:NEXT"));
    // Attached after the first send, so that the count below covers nothing but the attempt made
    // while the box is open.
    QSignalSpy refusals(&w.form, &SampleForm::refusedWhileExchanging);

    switch (asked) {
    case Asked::Enter:
        QTest::keyClick(entry, Qt::Key_Return);
        break;
    case Asked::Click:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case Asked::PressAction:
        // Goes the way of assistive technology: through the accessible interface of the button and
        // not through an input event. Blocking mouse and keyboard by means of a modal box would
        // therefore not be enough to stop it.
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        break;
    case Asked::Timer: {
        bool fired = false;
        QTimer::singleShot(0, button, [&fired, button] {
            button->click();
            fired = true;
        });
        // The flag is a local captured by reference, so the wait also keeps it alive until the
        // timer has used it.
        QTRY_VERIFY(fired);
        break;
    }
    }

    // Refused with a beep; the action Press clicks a moment later.
    QTRY_COMPARE(refusals.count(), 1);
    // Neither the refused command nor the query left a trace: the box is empty and the device has
    // received no byte. The box that is active is still the first one, so the refusal did not
    // replace it.
    QCOMPARE(shown(w), QString());
    QCOMPARE(w.port2.received(), QByteArray());
    QCOMPARE(QApplication::activeModalWidget(), failure.get());
    QCOMPARE(w.form.findChildren<QMessageBox *>().size(), 1); // none stacked on it
    // Once it is closed, the next send goes out.
    failure->close();
    // Closing leads to the deletion of the box, possibly a turn of the loop later. Waiting for the
    // null pointer makes sure that the box is gone before the next send.
    QTRY_VERIFY(!failure);
    button->click();
    QCOMPARE(shown(w), QStringLiteral("Q:NEXT ok\r\n"));
}

// The two rows are the two places where a send waits. A query waits for its reply; "SET 1" is no
// query, so it waits just because the device holds the line back.
void WindowEventsTest::closingDuringAnExchange_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("heldBack");
    QTest::newRow("during a query's pause") << "Q:A" << false;
    QTest::newRow("while the line holds the command back") << "SET 1" << true;
}

void WindowEventsTest::closingDuringAnExchange()
{
    QFETCH(QString, command);
    QFETCH(bool, heldBack);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    if (heldBack)
        w.port2.holdBack();
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.control<CommandEntry>("SendingCommand")->setText(command);

    // Closes the window from inside its own send. The click must still return, without a dialog
    // even when the command was held back, and the port must be free again, which the second open
    // below shows.
    const DuringTheExchange during([&] { w.form.close(); });
    const auto dialogs = dialogsClosedDuring([&] { w.control<QPushButton>("SendCommand")->click(); });

    QVERIFY2(during.ran, "the send did not turn the event loop");
    QVERIFY(!w.form.isVisible());
    QVERIFY2(dialogs.empty(), qPrintable(textsOf(dialogs)));
    // The exchange ended and its port is free again.
    QSerialPort other(w.port2.path());
    QVERIFY(other.open(QIODevice::ReadWrite));
}

namespace {

// Runs `action`; hands back the texts of the dialogs it showed, after closing them.
QString dialogDuring(const std::function<void()> &action)
{
    return textsOf(dialogsClosedDuring(action));
}

// Sends the keys named in `steps` ("Tab", "Backtab", "Left", "Right") to
// whatever has the focus, one after the other.
void pressInTurn(const QString &steps)
{
    // A step that is not in this table gives key 0 and not an error, so the names have to match
    // exactly.
    static const QHash<QString, Qt::Key> keys{
        {"Tab", Qt::Key_Tab}, {"Backtab", Qt::Key_Backtab}, {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}};
    // The focus widget is looked up again for every step, because a Tab or an arrow moves it.
    // Backtab is sent with Shift, as a keyboard does for Shift+Tab.
    for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts))
        QTest::keyClick(QApplication::focusWidget(), keys.value(step),
                        step == u"Backtab" ? Qt::ShiftModifier : Qt::NoModifier);
}

} // namespace

void WindowEventsTest::upAndDownRecallSentCommands_data()
{
    // Commands sent with the button, then steps in the entry: "Up", "Down" or
    // "type:<text>", with the entry's text after each.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("after");
    // The entry still holds "Q:POS" after its send, so the first Up goes past it to "MOVE 1". The
    // second Up stays there, at the oldest command, and the second Down stays at the end in the
    // same way.
    QTest::newRow("Up after a send skips the command still in the entry")
        << QStringList{"MOVE 1", "Q:POS"} << QStringList{"Up", "Up", "Down", "Down"}
        << QStringList{"MOVE 1", "MOVE 1", "Q:POS", "Q:POS"};
    // If the repeats were kept, the first Up would have another "B" to show. With one "B"
    // remembered and the entry still holding it, Up goes straight to "A".
    QTest::newRow("a repeat of the last command is remembered once")
        << QStringList{"A", "B", "B", "B"} << QStringList{"Up", "Up", "Down"} << QStringList{"A", "A", "B"};
    // Only neighbouring repeats are merged: the list is A, B, A. From the last "A" still in the
    // entry, Up gives "B" and then the first "A".
    QTest::newRow("an earlier command sent again is remembered again")
        << QStringList{"A", "B", "A"} << QStringList{"Up", "Up", "Up"} << QStringList{"B", "A", "A"};
    QTest::newRow("empty commands are not remembered")
        << QStringList{"A", "", ""} << QStringList{"Up", "Up", "Down"} << QStringList{"A", "A", ""};
    QTest::newRow("an empty command between two is not remembered")
        << QStringList{"A", "", "B"} << QStringList{"Up", "Up"} << QStringList{"A", "A"};
    // Typing "HO" after the sent "B" makes the line "BHO". It differs from the last command, so
    // the first Up shows "B" and does not skip it. Two Downs lead from "A" through "B" back to the
    // kept line, and a third changes nothing.
    QTest::newRow("the line being typed comes back with Down")
        << QStringList{"A", "B"} << QStringList{"type:HO", "Up", "Up", "Down", "Down", "Down"}
        << QStringList{"BHO", "B", "A", "B", "BHO", "BHO"};
    // Editing a recalled command makes it the line being typed. From "C" Up gives "B", which
    // becomes "BX"; Down has nothing newer to go to and keeps it, and the next Up starts again
    // from the newest command, "C".
    QTest::newRow("edit then Down keeps the edit")
        << QStringList{"A", "B", "C"} << QStringList{"Up", "type:X", "Down", "Up", "Up"}
        << QStringList{"B", "BX", "BX", "C", "B"};
}

void WindowEventsTest::upAndDownRecallSentCommands()
{
    QFETCH(QStringList, sent);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, after);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    auto *button = w.control<QPushButton>("SendCommand");
    for (const QString &command : sent) {
        entry->setText(command);
        button->click();
    }

    // Checks the entry after every step and not just at the end, since a wrong step can be undone
    // by the next one. The lists `steps` and `after` must have the same length.
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        // The five characters of "type:" are cut off and the rest is typed key by key. Any step
        // that is neither this nor "Up" counts as Down.
        if (step.startsWith(u"type:"))
            QTest::keyClicks(entry, step.mid(5));
        else
            QTest::keyClick(entry, step == u"Up" ? Qt::Key_Up : Qt::Key_Down);
        QVERIFY2(
            entry->text() == after.at(i),
            qPrintable(QStringLiteral("after %1 (step %2): \"%3\"").arg(step).arg(i + 1).arg(entry->text())));
    }
}

// The ways in which a whole string can reach the entry at once. They take different paths through
// the widget, so a rule about what comes in has to hold on all three.
enum class Input { Pasted, OneKeyEvent, Dropped };
Q_DECLARE_METATYPE(Input)

namespace {

// Puts `text` into the entry as the operator can: pasted, typed by a keyboard
// tool that sends a whole string in one key event, or dropped.
void enter(CommandEntry *entry, Input input, const QString &text)
{
    switch (input) {
    case Input::Pasted:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
        break;
    case Input::OneKeyEvent: {
        // Key_unknown keeps the event from being taken for an editing key or a shortcut, so what
        // counts is its text. All the characters arrive in one event, control characters among
        // them.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(entry, &key);
        break;
    }
    case Input::Dropped: {
        // The drop needs a drag enter before it, as in a real drag. The data object is a local
        // that both events point to, so it must live until the second has been delivered.
        QMimeData data;
        data.setText(text);
        QDragEnterEvent dragEnter(entry->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
        QApplication::sendEvent(entry, &dragEnter);
        QDropEvent drop(entry->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(entry, &drop);
        break;
    }
    }
}

} // namespace

// Builds the visible code of a character: two hexadecimal digits, padded with a zero and in upper
// case, between U+27E8 and U+27E9. A tab gives the digits 09, escape gives 1B. The code is four
// characters long, which the cursor positions in editingAroundCodes count on.
QString code(char16_t c)
{
    return QStringLiteral("\u27E8%1\u27E9").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
}

// CR and LF get a code each, so "\r\n" shows as two codes, one after the other. The rows also
// cover a break at the end, where no second command follows.
void WindowEventsTest::lineBreakIsRefusedBeforeThePortOpens_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // in the entry
    const QString cr = code(u'\r');
    const QString lf = code(u'\n');
    QTest::newRow("pasted CR LF") << Input::Pasted << "Q:POS\r\nMOVE 500"
                                  << "Q:POS" + cr + lf + "MOVE 500";
    QTest::newRow("pasted LF") << Input::Pasted << "MOVE 1\nMOVE 2"
                               << "MOVE 1" + lf + "MOVE 2";
    QTest::newRow("pasted CR at the end") << Input::Pasted << "MOVE 1\r"
                                          << "MOVE 1" + cr;
    QTest::newRow("typed in one key event") << Input::OneKeyEvent << "Q:POS\nMOVE 500"
                                            << "Q:POS" + lf + "MOVE 500";
    QTest::newRow("dropped") << Input::Dropped << "STOP\r\nGO"
                             << "STOP" + cr + lf + "GO";
}

// Port 2 does not exist: the refusal must come before any attempt to open it.
void WindowEventsTest::lineBreakIsRefusedBeforeThePortOpens()
{
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    SimulatedDevice port1;
    port1.setResponder(echoOk);
    // The reverse of failedPortShowsDialogAndNextSendWorks: here port 2, the one selected at the
    // start, is missing. An attempt to open it would produce the "does not exist" message, which
    // the test rules out below.
    SampleForm form([&port1](qint16 number) {
        return number == 1 ? port1.path() : QStringLiteral("/dev/no-such-serial-port");
    });
    QVERIFY(showActive(form));
    auto *entry = form.findChild<CommandEntry *>(QStringLiteral("SendingCommand"));
    auto *reply = form.findChild<ReplyBox *>(QStringLiteral("RecievingData"));
    enter(entry, input, text);
    QCOMPARE(entry->text(), shown); // the line break is there to see

    const QString said = dialogDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });
    QVERIFY2(said.contains(QStringLiteral("line break")) && said.contains(QStringLiteral("two commands")),
             qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("does not exist")), qPrintable(said));
    QCOMPARE(entry->text(), shown); // left for the operator to mend
    QCOMPARE(reply->text(), QString());

    // Nor on the other port; the next plain command is the first thing the device gets.
    form.findChild<QRadioButton *>(QStringLiteral("COM1"))->click();
    QVERIFY(!dialogDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); }).isEmpty());
    entry->setText(QStringLiteral("Q:1"));
    // Sent to the missing port, it would fail with a dialog: closed, not waited on.
    const auto unexpected = dialogsClosedDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(reply->text(), QStringLiteral("Q:1 ok\r\n"));
    // One line in all: the refused text was tried on this port too, and a first half sent before
    // the break was found would stand in front of "Q:1".
    QCOMPARE(port1.received(), QByteArray("Q:1\r\n"));
    // The refused command was not remembered.
    entry->clear();
    // With the entry empty the first Up gives the newest command, "Q:1". The second would move on
    // to an older one, so it would bring up the refused text if that had been remembered.
    QTest::keyClick(entry, Qt::Key_Up);
    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), QStringLiteral("Q:1"));
}

// `shown` is the text with codes, `line` the bytes on the wire with CR LF. The visible Latin-1
// characters, such as the degree sign, keep their own look and get no code.
void WindowEventsTest::hiddenCharactersShowAndGoOutAsTheirBytes_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // in the entry, and in the reply box as the command sent
    QTest::addColumn<QByteArray>("line");
    // The literals are split after a hex escape because such an escape takes in all hex digits
    // that follow: "\x1b1" would be one character and not escape followed by "1".
    QTest::newRow("escape, DEL and SOH") << Input::Pasted
                                         << QStringLiteral("SET\x1b"
                                                           "1\x7f"
                                                           "0\x01")
                                         << "SET" + code(0x1B) + "1" + code(0x7F) + "0" + code(0x01)
                                         << QByteArray("SET\x1b"
                                                       "1\x7f"
                                                       "0\x01\r\n");
    QTest::newRow("tab") << Input::Pasted << "A\tB"
                         << "A" + code(u'\t') + "B" << QByteArray("A\tB\r\n");
    QTest::newRow("C1 control NEL") << Input::Pasted << QStringLiteral("A\u0085B") << "A" + code(0x85) + "B"
                                    << QByteArray("A\x85"
                                                  "B\r\n");
    QTest::newRow("no-break space") << Input::Pasted
                                    << QStringLiteral("1\u00A0"
                                                      "2")
                                    << "1" + code(0xA0) + "2"
                                    << QByteArray("1\xa0"
                                                  "2\r\n");
    QTest::newRow("soft hyphen") << Input::Pasted
                                 << QStringLiteral("AB\u00AD"
                                                   "C")
                                 << "AB" + code(0xAD) + "C"
                                 << QByteArray("AB\xad"
                                               "C\r\n");
    // The entry keeps the two characters as they came, e and the combining accent. On the line
    // they are one byte, 0xE9, as the accent alone has no place in Latin-1.
    QTest::newRow("decomposed e acute, composed on the line")
        << Input::Pasted << QStringLiteral("T=e\u0301") << QStringLiteral("T=e\u0301")
        << QByteArray("T=\xe9\r\n");
    QTest::newRow("Latin-1 and a form feed")
        << Input::Pasted << QStringLiteral("T=25\u00B0\f") << QStringLiteral("T=25\u00B0") + code(0x0C)
        << QByteArray("T=25\xb0\f\r\n");
    QTest::newRow("one key event with a tab") << Input::OneKeyEvent << "X\tY"
                                              << "X" + code(u'\t') + "Y" << QByteArray("X\tY\r\n");
    // The lengths are given because a NUL would end the string early: three characters come in,
    // and five bytes go out with CR LF.
    QTest::newRow("dropped NUL") << Input::Dropped << QString::fromLatin1("A\0B", 3) << "A" + code(0) + "B"
                                 << QByteArray("A\0B\r\n", 5);
    // Codes typed by hand, in either case, stand for their characters too.
    QTest::newRow("a code typed in lower case") << Input::OneKeyEvent
                                                << QStringLiteral("SET\u27E81b\u27E9"
                                                                  "1")
                                                << "SET" + code(0x1B) + "1"
                                                << QByteArray("SET\x1b"
                                                              "1\r\n");
    // Digits in either case are read as a code and shown in upper case, so three codes of four
    // characters become three bytes on the line.
    QTest::newRow("codes pasted in both cases")
        << Input::Pasted << QStringLiteral("\u27E87f\u27E9\u27E8A0\u27E9\u27E8aD\u27E9")
        << code(0x7F) + code(0xA0) + code(0xAD) << QByteArray("\x7f\xa0\xad\r\n");
}

// What the entry shows, what it recalls, what the device gets and what the
// reply box shows of the command sent all agree.
void WindowEventsTest::hiddenCharactersShowAndGoOutAsTheirBytes()
{
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QByteArray, line);
    WiredWindow w;
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    enter(entry, input, text);
    QCOMPARE(entry->text(), shown);
    // The position is counted in shown characters, so a code moves it by four and not by one.
    QCOMPARE(entry->cursorPosition(), int(shown.size())); // after what came in

    // A hidden character is drawn otherwise than a blank in its place would be.
    const QString blanked = QString(text).replace(
        QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f-\\xa0\\xad]")), QStringLiteral(" "));
    // The pattern covers the control characters, DEL, the C1 range, the no-break space and the
    // soft hyphen. Rows whose text holds none of them, such as the codes typed by hand, come out
    // unchanged and skip the check of the drawing.
    if (blanked != text) {
        const QImage drawn = entry->grab().toImage();
        // Its code stands on the tint codes have.
        const QColor link = entry->palette().color(QPalette::Link);
        const QColor base = entry->palette().color(QPalette::Base);
        // One part of the link colour to three parts of the background, with integer division. A
        // link channel of 0 over a base of 255 gives 765 / 4 = 191.
        const auto blend = [](int over, int under) { return (over + 3 * under) / 4; };
        const QColor tint(blend(link.red(), base.red()), blend(link.green(), base.green()),
                          blend(link.blue(), base.blue()));
        bool tinted = false;
        for (int y = 0; y < drawn.height() && !tinted; ++y)
            for (int x = 0; x < drawn.width() && !tinted; ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // Adds up the differences of the three channels and allows 6 in total, for
                // rounding in the drawing. One such pixel is enough, and both loops stop when it
                // is found.
                tinted = std::abs(c.red() - tint.red()) + std::abs(c.green() - tint.green())
                        + std::abs(c.blue() - tint.blue())
                    <= 6;
            }
        QVERIFY2(tinted, qPrintable(QStringLiteral("no %1 in the entry").arg(tint.name())));
        // The same text with a blank for each hidden character must look different. This
        // overwrites the entry, so the original text is then put in again the way it first came,
        // for the send below.
        entry->setText(blanked);
        QVERIFY(entry->grab().toImage() != drawn);
        entry->clear();
        enter(entry, input, text);
    }

    QString said = dialogDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });
    QVERIFY2(said.isEmpty(), qPrintable(said));
    QTRY_COMPARE(w.port2.received(), line);
    // toPlainText() is the text as displayed, so the command sent appears here with the same codes
    // as in the entry.
    QCOMPARE(w.control<ReplyBox>("RecievingData")->toPlainText(), shown);

    // Recalled, it shows and sends the same again.
    entry->clear();
    // The entry was emptied first, so Up brings back the command just sent and does not skip it.
    // Sending it again must give the same bytes, and the record then holds the line twice.
    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), shown);
    said = dialogDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });
    QVERIFY2(said.isEmpty(), qPrintable(said));
    QTRY_COMPARE(w.port2.received(), line + line);
}

void WindowEventsTest::editingAroundCodes_data()
{
    // The entry set to `text` with the cursor at `cursor`, then `steps`:
    // "paste:<text>", "type:<text>", "Backspace" or "Delete".
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");
    const QString tab = code(u'\t');
    const QString esc = code(0x1B);
    // The cursor starts after "SET" at 3. The tab comes in as a four-character code and moves it
    // to 7, and the X to 8: typing goes on after the code and not inside it.
    QTest::newRow("pasted in the middle, typed on after it")
        << "SET 1" << 3 << QStringList{"paste:\t", "type:X"} << "SET" + tab + "X 1" << 8;
    // The entry turns the escape into its code, so "A", four characters and "B" make six. Position
    // 5 is right behind the code, and one Backspace takes all four characters, back to 1.
    QTest::newRow("Backspace after a code removes all of it") << "A\x1b"
                                                                 "B"
                                                              << 5 << QStringList{"Backspace"} << "AB" << 1;
    QTest::newRow("Delete before a code removes all of it") << "A\x1b"
                                                               "B"
                                                            << 1 << QStringList{"Delete"} << "AB" << 1;
    QTest::newRow("Backspace elsewhere removes one character")
        << "AB\x1b" << 2 << QStringList{"Backspace"} << "A" + esc << 1;
    // Position 4 lies between the "B" and the closing bracket. Backspace there takes the "B"
    // alone; what is left is no longer a code but plain text that can be seen and corrected.
    QTest::newRow("Backspace inside a code breaks it, visibly")
        << "A\x1b" << 4 << QStringList{"Backspace"} << QStringLiteral("A\u27E81\u27E9") << 3;
}

void WindowEventsTest::editingAroundCodes()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QStringList, steps);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);
    WiredWindow w;
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(text);
    // Comes after setText, which moves the cursor itself. The positions in the table count the
    // shown text, with the codes already in place.
    entry->setCursorPosition(cursor);
    for (const QString &step : steps) {
        // Cuts off the six characters of "paste:". Of the steps without a prefix, "Backspace" is
        // recognised by name and any other counts as Delete.
        if (step.startsWith(u"paste:"))
            enter(entry, Input::Pasted, step.mid(6));
        else if (step.startsWith(u"type:"))
            QTest::keyClicks(entry, step.mid(5));
        else
            QTest::keyClick(entry, step == u"Backspace" ? Qt::Key_Backspace : Qt::Key_Delete);
    }
    QCOMPARE(entry->text(), after);
    QCOMPARE(entry->cursorPosition(), cursorAfter);
}

void WindowEventsTest::aHiddenCharacterComesInAsOneStepToUndo_data()
{
    QTest::addColumn<QString>("before"); // typed first
    QTest::addColumn<int>("selected");   // characters selected at its end
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("undone"); // after one Undo
    QTest::newRow("a paste after typing") << "SET " << 0 << Input::Pasted << "A\tB"
                                          << "SET A" + code(u'\t') + "B"
                                          << "SET ";
    QTest::newRow("a paste in place of a selection")
        << "SET 5" << 1 << Input::Pasted << QStringLiteral("\x1b") << "SET " + code(0x1B) << "SET 5";
    // The typed text is the start of a code, and the paste completes it. The entry then rewrites
    // the whole, with "1b" becoming "1B", so characters from before the paste change too. One Undo
    // must still bring back exactly the typed part.
    QTest::newRow("a paste of a code's last characters")
        << QStringLiteral("\u27E81") << 0 << Input::Pasted << QStringLiteral("b\u27E9") << code(0x1B)
        << QStringLiteral("\u27E81");
    // Both parts arrive as key events and so count as one stretch of typing: a single Undo takes
    // away "SET" as well and leaves the entry empty.
    QTest::newRow("typed in one key event, one step with the typing")
        << "SET" << 0 << Input::OneKeyEvent << "X\tY"
        << "SETX" + code(u'\t') + "Y" << QString();
    QTest::newRow("dropped") << QString() << 0 << Input::Dropped << QString::fromLatin1("A\0B", 3)
                             << "A" + code(0) + "B" << QString();
}

// A paste that holds a hidden character is one step to undo and to redo, as
// any other paste, though the entry turns it into codes.
void WindowEventsTest::aHiddenCharacterComesInAsOneStepToUndo()
{
    QFETCH(QString, before);
    QFETCH(int, selected);
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, undone);
    WiredWindow w;
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    // Typed and not set with setText, because that clears the undo history of a line edit, and the
    // text typed before is part of what an Undo has to respect.
    if (!before.isEmpty())
        enter(entry, Input::OneKeyEvent, before); // typed
    // Selects the last characters: for "SET 5" with one selected, from position 4 with length 1,
    // so the paste replaces the "5".
    if (selected > 0)
        entry->setSelection(int(before.size()) - selected, selected);

    enter(entry, input, text);
    QCOMPARE(entry->text(), shown);
    // Undo, Redo and Undo again. The second round shows that Redo brought back the finished codes
    // as one step and left no step in between.
    QTest::keySequence(entry, QKeySequence::Undo);
    QCOMPARE(entry->text(), undone);
    QTest::keySequence(entry, QKeySequence::Redo);
    QCOMPARE(entry->text(), shown);
    QTest::keySequence(entry, QKeySequence::Undo);
    QCOMPARE(entry->text(), undone);
}

void WindowEventsTest::entryHoldsNoMoreThanACommand_data()
{
    // What the entry holds, then what comes in, and whether it is taken.
    QTest::addColumn<QString>("before");
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    const QString tabs(10'000, QLatin1Char('\t'));
    // Shown as codes the tabs would take 40,000 characters, more than the 32,767 that a line edit
    // holds by default. The paste has to be refused before a cut at that length can happen.
    QTest::newRow("ten thousand tabs, whose codes would pass the entry's own cap")
        << "SET " << Input::Pasted << tabs << false;
    QTest::newRow("a paste of 100 KB")
        << QString() << Input::Pasted << QString(100'000, QLatin1Char('x')) << false;
    QTest::newRow("one character more than a command can have")
        << QString(510, QLatin1Char('m')) << Input::OneKeyEvent << "m" << false;
    // 505 characters and 6 more are 511, one above the limit of 510. The hidden characters count
    // as one each here, not as the four of their codes.
    QTest::newRow("dropped, one more")
        << QString(505, QLatin1Char('m')) << Input::Dropped << QString(6, QLatin1Char('\x1b')) << false;
    // Four characters and 506 tabs make exactly 510, so the paste is taken, although the entry
    // then shows 4 + 4 * 506 = 2028 characters.
    QTest::newRow("codes to the last character a command can have")
        << "SET " << Input::Pasted << QString(506, QLatin1Char('\t')) << true;
    // 500 letters and ten pairs of letter and accent are 520 characters as they come, but the
    // pairs compose to one each. The limit applies to the 510 that would be sent.
    QTest::newRow("letters and accents apart, composed within it")
        << QString(500, QLatin1Char('m')) << Input::Pasted
        << QString(10, QLatin1Char('e')).replace(QStringLiteral("e"), QStringLiteral("e\u0301")) << true;
}

// The entry never holds more than the longest command that can be sent (the
// transmit buffer less CR LF), so that nothing is cut off unseen, nor a code
// cut in two: what would make it longer is refused whole, and said.
void WindowEventsTest::entryHoldsNoMoreThanACommand()
{
    QFETCH(QString, before);
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(bool, taken);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(before);
    entry->setCursorPosition(int(before.size()));
    // A tip left from an earlier row would be mistaken for this one's. Hiding may take effect with
    // a delay, so the test waits for it.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());

    enter(entry, input, text);

    if (!taken) {
        QCOMPARE(entry->text(), before);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(QStringLiteral("at most 510 characters")),
                 qPrintable(QToolTip::text()));
        return;
    }
    QCOMPARE(entry->text(), visibletext::command(before + text));
    QVERIFY(!QToolTip::isVisible());
    // And it goes out whole.
    const auto dialogs = dialogsClosedDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });
    QVERIFY2(dialogs.empty(), qPrintable(textsOf(dialogs)));
    // Repeats by hand what the send does to the text: compose, convert to Latin-1, add CR LF. All
    // rows that are taken lie right at the limit, so the line is 510 + 2 = 512 bytes long.
    const QByteArray line = (before + text).normalized(QString::NormalizationForm_C).toLatin1() + "\r\n";
    QCOMPARE(line.size(), 512);
    QTRY_COMPARE(w.port2.received(), line);
}

// The list leaves out the press that starts the query, which the test sends itself. A `true` is an
// auto-repeat and must stay silent; a `false` is a new press and beeps once. So false, true,
// false, true gives two beeps.
void WindowEventsTest::refusedSendBeepsOncePerKeyPress_data()
{
    // While a query waits: key-downs of Return, each a new press or an auto-repeat.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<bool>>("repeats");
    QTest::addColumn<int>("beeps");
    QTest::newRow("Enter held in the entry") << "SendingCommand" << QList<bool>{true, true, true, true} << 0;
    QTest::newRow("Enter pressed again, held") << "SendingCommand" << QList<bool>{false, true, true} << 1;
    QTest::newRow("Enter pressed twice more")
        << "SendingCommand" << QList<bool>{false, true, false, true} << 2;
    QTest::newRow("Return held on the button") << "SendCommand" << QList<bool>{true, true, true} << 0;
    QTest::newRow("Return pressed again on the button") << "SendCommand" << QList<bool>{false, true} << 1;
}

// The first press starts a query on the entry or the button, and the timer delivers the listed
// key-downs in its pause. All of them are refused, so the device gets one line; the signal counts
// how many refusals were announced.
void WindowEventsTest::refusedSendBeepsOncePerKeyPress()
{
    QFETCH(QString, target);
    QFETCH(QList<bool>, repeats);
    QFETCH(int, beeps);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:A"));
    QWidget *control = w.control<QWidget>(qPrintable(target));

    QSignalSpy refusals(&w.form, &SampleForm::refusedWhileExchanging);
    QTimer during; // on the stack: gone with the test, should no exchange start
    during.setSingleShot(true);
    connect(&during, &QTimer::timeout, this, [&] {
        for (const bool repeat : repeats) {
            // Sent straight to the control and not to the focus widget, since this test does not
            // activate the window.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
            QApplication::sendEvent(control, &key);
        }
    });
    during.start(0);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // A send let through during the exchange would fail with a dialog: closed, not waited on.
    const auto dialogs = dialogsClosedDuring([&] { QApplication::sendEvent(control, &first); });

    QVERIFY2(dialogs.empty(), qPrintable(textsOf(dialogs)));
    QCOMPARE(refusals.count(), beeps);
    QCOMPARE(shown(w), QStringLiteral("Q:A ok\r\n"));
    QCOMPARE(w.port2.received(), QByteArray("Q:A\r\n"));
}

// The rows follow one cycle: entry, button, checked port, entry. The two port buttons are a single
// stop, and Tab enters it at the checked one. An arrow moves within the group and checks the
// button it reaches, hence Left from COM2 gives port 1.
void WindowEventsTest::tabLandsOnTheCheckedPort_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("port");
    QTest::newRow("at start") << QString() << "Tab Tab"
                              << "COM2" << 2;
    QTest::newRow("after a click on COM1") << "COM1"
                                           << "Tab Tab"
                                           << "COM1" << 1;
    QTest::newRow("Shift+Tab from the entry") << QString() << "Backtab"
                                              << "COM2" << 2;
    QTest::newRow("an arrow moves within the group") << QString() << "Tab Tab Left"
                                                     << "COM1" << 1;
    QTest::newRow("Tab leaves the group for the entry") << QString() << "Tab Tab Left Tab"
                                                        << "SendingCommand" << 1;
    QTest::newRow("and comes back to the button now checked") << QString() << "Tab Tab Left Tab Tab Tab"
                                                              << "COM1" << 1;
}

void WindowEventsTest::tabLandsOnTheCheckedPort()
{
    QFETCH(QString, clicked);
    QFETCH(QString, keys);
    QFETCH(QString, focus);
    QFETCH(int, port);
    WiredWindow w;
    QVERIFY(showActive(w.form));
    // The click on a port takes the focus with it, so a click on the entry follows. All rows thus
    // start their keys from the entry, which the next check confirms.
    if (!clicked.isEmpty()) {
        QTest::mouseClick(w.control<QRadioButton>(qPrintable(clicked)), Qt::LeftButton);
        QTest::mouseClick(w.control<CommandEntry>("SendingCommand"), Qt::LeftButton);
    }
    QCOMPARE(QApplication::focusWidget(), w.control<QWidget>("SendingCommand"));

    pressInTurn(keys);

    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(w.form.selectedPort(), qint16(port));
}

// Space is the usual key for a focused button; Return and the keypad's Enter have to work as well.
// The modifiers have their own column because keypad Enter arrives with KeypadModifier.
void WindowEventsTest::keyOnTheFocusedButtonSends_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
}

void WindowEventsTest::keyOnTheFocusedButtonSends()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:POS"));
    // One Tab leads from the entry to the button, which the next check confirms. It gives the
    // button the focus by keyboard, as opposed to a mouse click, after which the focus is expected
    // in the entry.
    pressInTurn(QStringLiteral("Tab"));
    auto *button = w.control<QPushButton>("SendCommand");
    QCOMPARE(QApplication::focusWidget(), button);

    QTest::keyClick(button, Qt::Key(key), modifiers);

    QCOMPARE(shown(w), QStringLiteral("Q:POS ok\r\n"));
    QCOMPARE(w.port2.received(), QByteArray("Q:POS\r\n"));
    QCOMPARE(QApplication::focusWidget(), button); // the keyboard stays where the operator put it
}

void WindowEventsTest::clickLeavesTheKeyboardInTheEntry_data()
{
    QTest::addColumn<QString>("focusedBefore");
    QTest::newRow("from the entry") << "SendingCommand";
    QTest::newRow("after a click on a port") << "COM1";
}

// After a mouse click on the button the focus must be in the entry, whether it was there before or
// on a port button. Clicking COM1 also selects port 1, so both devices need a responder.
void WindowEventsTest::clickLeavesTheKeyboardInTheEntry()
{
    QFETCH(QString, focusedBefore);
    WiredWindow w;
    w.port1.setResponder(echoOk);
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    QTest::keyClicks(entry, QStringLiteral("Q:A"));
    QTest::mouseClick(w.control<QWidget>(qPrintable(focusedBefore)), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget()->objectName(), focusedBefore);

    QTest::mouseClick(w.control<QPushButton>("SendCommand"), Qt::LeftButton);
    QCOMPARE(shown(w), QStringLiteral("Q:A ok\r\n"));
    QCOMPARE(QApplication::focusWidget(), entry);

    // The next command is typed straight away.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    // Works only if the click left the cursor at the end with nothing selected: Backspace turns
    // "Q:A" into "Q:" and this makes it "Q:B". With the whole text selected, "B" alone would go
    // out and no such reply would come.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shown(w), QStringLiteral("Q:B ok\r\n"));
}

// Fault::None marks the rows in which the command itself is at fault and the port works.
// `nextPort` is where the following send goes: port 1 where the device has vanished, port 2 where
// it can still be used.
void WindowEventsTest::failureDialogNamesPortDeviceAndReason_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("nextPort");
    QTest::addColumn<QString>("shownAfter"); // the reply box once the dialog is closed
    // A device that went away stays away: the next send goes to the other port.
    QTest::newRow("lost line") << Fault::Vanishes << "Q:1"
                               << "The connection to the device was lost"
                               << "the line was hung up" << 1 << QString();
    QTest::newRow("lost line after part of the reply") << Fault::VanishesAfterPart << "Q:1"
                                                       << "what it sent before that is shown"
                                                       << "the line was hung up" << 1 << "part";
    // "SET 1" with CR LF is seven bytes, and as the device holds the line from the start, all
    // seven are still waiting when the time is up.
    QTest::newRow("CTS held") << Fault::HoldsCts << "SET 1"
                              << "7 of 7 bytes of the command were not sent: the device did not raise CTS"
                              << "7 of 7 bytes still queued when the time for sending them was up" << 2
                              << QString();
    QTest::newRow("not Latin-1") << Fault::None << QStringLiteral("SET 5 \u20AC")
                                 << QStringLiteral("\"\u20AC\" (U+20AC)")
                                 << "U+20AC is outside Latin-1 (ISO 8859-1)" << 2 << QString();
    // 511 characters and the two of CR LF make 513 bytes, one more than the buffer holds.
    QTest::newRow("too long") << Fault::None << QString(511, QLatin1Char('m'))
                              << "The command is too long to send."
                              << "513 bytes with CR LF, the transmit buffer holds 512" << 2 << QString();
}

void WindowEventsTest::failureDialogNamesPortDeviceAndReason()
{
    QFETCH(Fault, fault);
    QFETCH(QString, command);
    QFETCH(QString, sentence);
    QFETCH(QString, reason);
    QFETCH(int, nextPort);
    QFETCH(QString, shownAfter);
    WiredWindow w;
    w.port1.setResponder(echoOk);
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    auto *button = w.control<QPushButton>("SendCommand");
    // A reply on the screen from port 2, the port that then fails.
    entry->setText(QStringLiteral("Q:0"));
    // Gives the box a reply to lose and shows that port 2 works before the fault is set. Without
    // it, an empty box after the failure would prove nothing.
    auto unexpected = dialogsClosedDuring([button] { button->click(); });
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(shown(w), QStringLiteral("Q:0 ok\r\n"));
    if (fault == Fault::Vanishes)
        w.port2.setResponder(
            [](const QByteArray &) { return SimulatedDevice::Reply().after(10ms).thenVanish(); });
    if (fault == Fault::VanishesAfterPart)
        w.port2.setResponder(
            [](const QByteArray &) { return SimulatedDevice::Reply("part").after(10ms).thenVanish(20ms); });
    if (fault == Fault::HoldsCts)
        w.port2.holdBack();

    entry->setText(command);
    const auto dialogs = dialogsClosedDuring([button] { button->click(); });

    QVERIFY2(dialogs.size() == 1, qPrintable(textsOf(dialogs)));
    QCOMPARE(dialogs[0].icon, QMessageBox::Warning);
    const QString text = dialogs[0].text;
    // Four things must all be in the text: the port's name, the path of its device, the sentence
    // for the operator and the technical reason. They are checked one by one so that the message
    // says which is absent.
    for (const QString &part : {QStringLiteral("Serial Port 2"), w.port2.path(), sentence, reason})
        QVERIFY2(text.contains(part), qPrintable(QStringLiteral("\"%1\" not in: %2").arg(part, text)));
    QCOMPARE(shown(w), shownAfter);
    if (fault == Fault::None) // refused before the port was opened
        QCOMPARE(w.port2.received(), QByteArray("Q:0\r\n"));

    // The device has to accept data again before the next send, which goes to this same port. If
    // the bytes held back earlier were still queued, they would go out now and show up in the
    // record checked below.
    if (fault == Fault::HoldsCts)
        w.port2.release();
    w.control<QRadioButton>(nextPort == 1 ? "COM1" : "COM2")->click();
    entry->setText(QStringLiteral("Q:NEXT"));
    unexpected = dialogsClosedDuring([button] { button->click(); });
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(shown(w), QStringLiteral("Q:NEXT ok\r\n"));
    // Nothing refused or held back reached the device late.
    if (nextPort == 2)
        QCOMPARE(w.port2.received(), QByteArray("Q:0\r\nQ:NEXT\r\n"));
}

void WindowEventsTest::failureDialogSpeaksTheSystemsLanguage_data()
{
    // "dir", "file" and "locked" stand for a directory, a plain file and a
    // simulated device whose lock file names this test as its holder.
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("reason");
    // Qt words these two reasons itself; the others are the C library's.
    QTest::newRow("missing device, Qt's reason")
        << "/dev/no-such-serial-port"
        << SystemLanguage::pick("/dev/no-such-serial-port does not exist on this computer.",
                                "/dev/no-such-serial-port existiert auf diesem Computer nicht.")
        << SystemLanguage::pick("No such file or directory",
                                "Die Datei oder das Verzeichnis konnte nicht gefunden werden");
    QTest::newRow("directory, the system's reason")
        << "dir"
        << SystemLanguage::pick("This device is not a serial port.",
                                "Dieses Gerät ist keine serielle Schnittstelle.")
        << SystemLanguage::pick("Is a directory", "Ist ein Verzeichnis");
    QTest::newRow("plain file, the system's reason")
        << "file"
        << SystemLanguage::pick("This device is not a serial port.",
                                "Dieses Gerät ist keine serielle Schnittstelle.")
        << SystemLanguage::pick("Inappropriate ioctl for device",
                                "Unpassender IOCTL (I/O-Control) für das Gerät");
    QTest::newRow("lock file of a running program, Qt SerialPort's reason")
        << "locked"
        << SystemLanguage::pick("is using this serial port (its lock file is",
                                "verwendet diese serielle Schnittstelle (seine Sperrdatei ist")
        << SystemLanguage::pick("Permission error while locking the device",
                                "Fehlende Zugriffsberechtigung beim Sperren des Geräts");
}

// The sentence, the port's name and the system's reason all in one language:
// under a German locale none of them may stay English.
void WindowEventsTest::failureDialogSpeaksTheSystemsLanguage()
{
    QFETCH(QString, device);
    QFETCH(QString, sentence);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QTemporaryFile file;
    QVERIFY(dir.isValid() && file.open());
    SimulatedDevice simulated;
    // Turns the keyword of the row into a real path; any other text is taken as a path itself. The
    // directory, the file and the device are created for every row, whether it uses them or not.
    const QString path = device == QLatin1String("dir") ? dir.path()
        : device == QLatin1String("file")               ? file.fileName()
        : device == QLatin1String("locked")             ? simulated.path()
                                                        : device;
    const LockFile lock = lockFileOf(path);
    // Runs on every way out of the function, including the early return of a failed check, so a
    // lock file does not stay behind and block the device path for a later test. For the other
    // rows it does nothing.
    const auto removeLock = qScopeGuard([&] {
        if (device == QLatin1String("locked"))
            QFile::remove(lock.path);
    });
    if (device == QLatin1String("locked")) {
        // Checked before writing, so that the test neither overwrites nor afterwards removes a
        // lock that belongs to another program.
        QVERIFY2(!lock.path.isEmpty() && !lock.exists, qPrintable(lock.path));
        QFile held(lock.path);
        QVERIFY(held.open(QIODevice::WriteOnly));
        // Written in the layout of QLockFile: process ID, application name and host name, a line
        // each. The process is this test, which is running, so the lock is not discarded as stale
        // and the open fails.
        held.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                   + QCoreApplication::applicationName().toLocal8Bit() + '\n'
                   + QSysInfo::machineHostName().toLocal8Bit() + '\n');
    }
    // Both port numbers lead to the same path. The form starts with port 2 selected, hence the "2"
    // in the expected text.
    SampleForm form([&path](qint16) { return path; });
    QVERIFY(showActive(form));

    // The button is looked up by type alone, which works as long as the first push button found in
    // the form is the one that sends.
    const auto dialogs = dialogsClosedDuring([&form] { form.findChild<QPushButton *>()->click(); });

    QVERIFY2(dialogs.size() == 1, qPrintable(textsOf(dialogs)));
    const QString text = dialogs[0].text;
    // Both values are filled in by one call, so a percent sign in the path is not taken for a
    // placeholder of the second. The wording around them is that of the language in use, so a port
    // name left in English fails under German.
    const QString port =
        SystemLanguage::pick("Serial Port 2 (%1): %2", "Schnittstelle 2 (%1): %2").arg(path, reason);
    for (const QString &part : {sentence, port})
        QVERIFY2(text.contains(part), qPrintable(QStringLiteral("\"%1\" not in: %2").arg(part, text)));
}

// Supplies main(): it creates the application first and then the test object, which the widgets
// and the language member need. The include after it is required because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(WindowEventsTest)
#include "tst_windowevents.moc"
