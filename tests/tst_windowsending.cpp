// Sending from the window: which port a command goes to, by which key or
// click, and what the reply box shows and a screen reader says of the outcome.
#include "language.h"
#include "windowevents.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Drives a window wired to two simulated devices, sends commands by click or key, and compares the
// bytes each device received with what the window shows and announces. Each test builds its own
// window, so no port choice or reply carries over from one to the next. A test sets a device's
// responder before it sends, since the responder makes the reply. Queries are checked by the reply
// shown, other commands by their own text, and what a device received is mostly polled for because
// it can arrive after the send returns.
enum class Trigger { Button, Return, ShiftReturn, CtrlReturn, AltReturn, KeypadEnter };
// Lets the enum travel in a QVariant, which is how a test table's column stores it and QFETCH
// reads it back.
Q_DECLARE_METATYPE(Trigger)

namespace {

// Keys go straight to the entry and the click to the button, so a test body stays the same
// whichever trigger its row names.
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

} // namespace

// Qt Test runs the private slots as tests and pairs each with the slot of the same name plus
// "_data", which fills its table; rename the two together.
class WindowSendingTest : public QObject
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

private:
    // A member rather than a local, so it lives through all the tests.
    SystemLanguage m_language;
};

void WindowSendingTest::sendGoesToTheSelectedPort_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QString>("portClicked");
    QTest::addColumn<int>("port");
    // An empty port name means no radio button is clicked, so these rows pin down port 2 as the
    // one in use at start.
    QTest::newRow("button, at start") << Trigger::Button << QString() << 2;
    QTest::newRow("Enter, at start") << Trigger::Return << QString() << 2;
    QTest::newRow("button after COM1") << Trigger::Button << "COM1" << 1;
    QTest::newRow("Enter after COM1") << Trigger::Return << "COM1" << 1;
    QTest::newRow("Shift+Enter after COM1") << Trigger::ShiftReturn << "COM1" << 1;
    QTest::newRow("Ctrl+Enter") << Trigger::CtrlReturn << QString() << 2;
    QTest::newRow("Alt+Enter after COM1") << Trigger::AltReturn << "COM1" << 1;
    QTest::newRow("keypad Enter after COM2") << Trigger::KeypadEnter << "COM2" << 2;
}

void WindowSendingTest::sendGoesToTheSelectedPort()
{
    QFETCH(Trigger, trigger);
    QFETCH(QString, portClicked);
    QFETCH(int, port);
    WiredWindow w;
    // Each device signs its replies with its own number, so the text shown tells which port
    // answered: "Q:POS" sent to port 1 comes back as "Q:POS from 1". The line reaches the
    // responder without its line end.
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
    QTRY_COMPARE(chosen.received(), QByteArray("Q:POS\r\n"));
    // Checked once the chosen port has its line: the command must go to one port, not to both.
    QCOMPARE(other.received(), QByteArray());
}

void WindowSendingTest::everyKeyDownOfEnterSends()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(QStringLiteral("STEP"));

    // Held down: the first key-down, then the keyboard's auto-repeat, then the release.
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The last argument marks the event as auto-repeat. It is sent twice below, so one press and
    // two repeats make three lines, and the release adds none.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(entry, &first);
    QApplication::sendEvent(entry, &repeat);
    QApplication::sendEvent(entry, &repeat);
    QApplication::sendEvent(entry, &release);

    QTRY_COMPARE(w.port2.received(), QByteArray("STEP\r\nSTEP\r\nSTEP\r\n"));
    QCOMPARE(entry->text(), QStringLiteral("STEP"));
}

void WindowSendingTest::replyReplacesTheLastOne()
{
    WiredWindow w;
    int count = 0;
    // The number grows with each line received, so the second reply differs from the first and a
    // box that appended or kept the old text would fail the comparison.
    w.port2.setResponder([&count](const QByteArray &) {
        return SimulatedDevice::Reply("reply " + QByteArray::number(++count) + "\r\n");
    });
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:A"));
    auto *button = w.control<QPushButton>("SendCommand");

    button->click();
    QCOMPARE(shown(w), QStringLiteral("reply 1\r\n"));
    button->click();
    QCOMPARE(shown(w), QStringLiteral("reply 2\r\n"));
    // No polling needed: "reply 2" is already shown, so the device must have taken both lines.
    QCOMPARE(w.port2.received(), QByteArray("Q:A\r\nQ:A\r\n"));
}

void WindowSendingTest::emptyEntrySendsLineEndAlone()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    w.control<QPushButton>("SendCommand")->click();
    // The device is sent a bare line end, yet the reply box stays empty.
    QCOMPARE(shown(w), QString());
    QTRY_COMPARE(w.port2.received(), QByteArray("\r\n"));
}

void WindowSendingTest::nonQueryIsShownAsTyped()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("MOVE 10"));
    w.control<QPushButton>("SendCommand")->click();
    // The box shows the command without a line end, unlike a query's reply, which keeps its
    // "\r\n".
    QCOMPARE(shown(w), QStringLiteral("MOVE 10"));
    QTRY_COMPARE(w.port2.received(), QByteArray("MOVE 10\r\n"));
}

void WindowSendingTest::outcomeIsSaidWithNothingShown_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("said");
    QTest::newRow("query: its reply") << "Q:POS"
                                      << "Q:POS ok";
    QTest::newRow("query without a reply") << "Q:QUIET"
                                           << "No reply: the device sent nothing.";
    QTest::newRow("command: that it went out") << "MOVE 10"
                                               << "Sent: MOVE 10";
    // An empty expected text marks the refused command: the test then wants one dialog and no
    // notification.
    QTest::newRow("refused: its dialog speaks instead") << "A\u20AC" << QString();
}

void WindowSendingTest::outcomeIsSaidWithNothingShown()
{
    QFETCH(QString, command);
    QFETCH(QString, said);
    WiredWindow w;
    // "Q:QUIET" gets an empty reply, which stands for a device that stays silent; other lines are
    // echoed.
    w.port2.setResponder(
        [](const QByteArray &line) { return line == "Q:QUIET" ? SimulatedDevice::Reply() : echoOk(line); });
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    QCOMPARE(QApplication::focusWidget(), entry);
    // Taken while the entry and the reply box are still empty, the state restored before the
    // second grab at the end.
    const QPixmap before = w.form.grab();
    // Must exist before the key is pressed, and after the window has its children: it watches only
    // the widgets it finds when constructed.
    NotificationsShown notifications(w.form);
    entry->setText(command);
    const auto dialogs = dialogsClosedDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });

    // The whole list is compared, so an outcome announced twice fails as surely as one not
    // announced.
    QCOMPARE(notifications.names, said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(dialogs.size(), said.isEmpty() ? size_t(1) : size_t(0));
    QCOMPARE(entry->text(), command);
    if (said.isEmpty())
        return;
    // Heard, not seen: the focus stays in the entry, and the window looks as it
    // would with a screen reader's help or without.
    QCOMPARE(QApplication::focusWidget(), entry);
    // Both texts are cleared because they change by design; any difference left in the picture
    // would come from the announcement.
    entry->setText(QString());
    w.control<ReplyBox>("RecievingData")->setText(QString());
    QCOMPARE(w.form.grab().toImage(), before.toImage());
}

// Creates the QApplication before the test object, so members of the class can rely on it. The moc
// file is included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(WindowSendingTest)
#include "tst_windowsending.moc"
