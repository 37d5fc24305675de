// The window's handlers: choosing the port, sending by button or Enter, showing
// the reply or the failure, and what happens while a query waits.
#include "commandentry.h"
#include "fixture.h"
#include "replybox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

enum class Trigger { Button, Return, ShiftReturn, CtrlReturn, AltReturn, KeypadEnter };
Q_DECLARE_METATYPE(Trigger)

enum class Fault { None, Vanishes, HoldsCts };
Q_DECLARE_METATYPE(Fault)

namespace {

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

QString shown(WiredWindow &w)
{
    return w.control<ReplyBox>("RecievingData")->text();
}

// Runs `action` as soon as the event loop turns, which for a query is inside its pause.
void duringTheExchange(std::function<void()> action)
{
    QTimer::singleShot(0, std::move(action));
}

} // namespace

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
    void failedPortShowsDialogAndNextSendWorks();
    void sendDuringAWaitIsRefused();
    void closingDuringAnExchange_data();
    void closingDuringAnExchange();
    void upAndDownRecallSentCommands();
    void failureDialogNamesPortDeviceAndReason_data();
    void failureDialogNamesPortDeviceAndReason();
};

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
    QCOMPARE(other.received(), QByteArray());
}

void WindowEventsTest::everyKeyDownOfEnterSends()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(QStringLiteral("STEP"));

    // Held down: the first key-down, then the keyboard's auto-repeat, then the release.
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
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

void WindowEventsTest::emptyEntrySendsLineEndAlone()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    w.control<QPushButton>("SendCommand")->click();
    QCOMPARE(shown(w), QString());
    QTRY_COMPARE(w.port2.received(), QByteArray("\r\n"));
}

void WindowEventsTest::nonQueryIsShownAsTyped()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("MOVE 10"));
    w.control<QPushButton>("SendCommand")->click();
    QCOMPARE(shown(w), QStringLiteral("MOVE 10"));
    QTRY_COMPARE(w.port2.received(), QByteArray("MOVE 10\r\n"));
}

void WindowEventsTest::failedPortShowsDialogAndNextSendWorks()
{
    SimulatedDevice port2;
    port2.setResponder(echoOk);
    SampleForm form([&port2](qint16 number) {
        return number == 1 ? QStringLiteral("/dev/no-such-serial-port") : port2.path();
    });
    QVERIFY(showActive(form));
    auto *entry = form.findChild<CommandEntry *>(QStringLiteral("SendingCommand"));
    auto *button = form.findChild<QPushButton *>(QStringLiteral("SendCommand"));
    auto *reply = form.findChild<ReplyBox *>(QStringLiteral("RecievingData"));
    entry->setText(QStringLiteral("Q:1"));
    button->click();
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
    QCOMPARE(reply->text(), QString());

    form.findChild<QRadioButton *>(QStringLiteral("COM2"))->click();
    entry->setText(QStringLiteral("Q:2"));
    button->click();
    QCOMPARE(reply->text(), QStringLiteral("Q:2 ok\r\n"));
}

void WindowEventsTest::sendDuringAWaitIsRefused()
{
    WiredWindow w;
    w.port1.setResponder(echoOk);
    w.port2.setResponder(echoOk);
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:A"));
    auto *button = w.control<QPushButton>("SendCommand");

    bool ranDuringTheWait = false;
    duringTheExchange([&] {
        ranDuringTheWait = true;
        button->click();                            // refused
        w.control<QRadioButton>("COM1")->click();   // counts for later sends only
    });
    button->click();

    QVERIFY(ranDuringTheWait);
    QCOMPARE(shown(w), QStringLiteral("Q:A ok\r\n"));
    QCOMPARE(w.port2.received(), QByteArray("Q:A\r\n"));
    QCOMPARE(w.form.selectedPort(), qint16(1));

    button->click();
    QCOMPARE(shown(w), QStringLiteral("Q:A ok\r\n"));
    QTRY_COMPARE(w.port1.received(), QByteArray("Q:A\r\n"));
    QCOMPARE(w.port2.received(), QByteArray("Q:A\r\n"));
}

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

    duringTheExchange([&] { w.form.close(); });
    const auto dialogs = dialogsClosedDuring([&] { w.control<QPushButton>("SendCommand")->click(); });

    QVERIFY(!w.form.isVisible());
    QVERIFY2(dialogs.empty(), qPrintable(textsOf(dialogs)));
    // The exchange ended and its port is free again.
    QSerialPort other(w.port2.path());
    QVERIFY(other.open(QIODevice::ReadWrite));
}

void WindowEventsTest::upAndDownRecallSentCommands()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    auto *button = w.control<QPushButton>("SendCommand");
    for (const char *command : {"MOVE 1", "Q:POS"}) {
        entry->setText(QString::fromLatin1(command));
        button->click();
    }
    entry->setText(QStringLiteral("HO"));

    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), QStringLiteral("Q:POS"));
    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), QStringLiteral("MOVE 1"));
    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), QStringLiteral("MOVE 1"));
    QTest::keyClick(entry, Qt::Key_Down);
    QCOMPARE(entry->text(), QStringLiteral("Q:POS"));
    QTest::keyClick(entry, Qt::Key_Down);
    QCOMPARE(entry->text(), QStringLiteral("HO"));
}

void WindowEventsTest::failureDialogNamesPortDeviceAndReason_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("nextPort");
    // A device that went away stays away: the next send goes to the other port.
    QTest::newRow("lost line")
        << Fault::Vanishes << "Q:1" << "The connection to the device was lost"
        << "the line was hung up" << 1;
    QTest::newRow("CTS held")
        << Fault::HoldsCts << "SET 1"
        << "7 of 7 bytes of the command were not sent: the device did not raise CTS"
        << "7 of 7 bytes still queued when the time for sending them was up" << 2;
    QTest::newRow("not Latin-1")
        << Fault::None << QStringLiteral("SET 5 \u20AC") << QStringLiteral("\"\u20AC\" (U+20AC)")
        << "U+20AC is outside Latin-1 (ISO 8859-1)" << 2;
    QTest::newRow("too long")
        << Fault::None << QString(511, QLatin1Char('m')) << "The command is too long to send."
        << "513 bytes with CR LF, the transmit buffer holds 512" << 2;
}

void WindowEventsTest::failureDialogNamesPortDeviceAndReason()
{
    QFETCH(Fault, fault);
    QFETCH(QString, command);
    QFETCH(QString, sentence);
    QFETCH(QString, reason);
    QFETCH(int, nextPort);
    WiredWindow w;
    w.port1.setResponder(echoOk);
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    auto *button = w.control<QPushButton>("SendCommand");
    // A reply on the screen from port 1; port 2, the one that fails, is untouched.
    w.control<QRadioButton>("COM1")->click();
    entry->setText(QStringLiteral("Q:0"));
    button->click();
    QCOMPARE(shown(w), QStringLiteral("Q:0 ok\r\n"));
    w.control<QRadioButton>("COM2")->click();
    if (fault == Fault::Vanishes)
        w.port2.setResponder([](const QByteArray &) { return SimulatedDevice::Reply().after(10ms).thenVanish(); });
    if (fault == Fault::HoldsCts)
        w.port2.holdBack();

    entry->setText(command);
    const auto dialogs = dialogsClosedDuring([button] { button->click(); });

    QVERIFY2(dialogs.size() == 1, qPrintable(textsOf(dialogs)));
    QCOMPARE(dialogs[0].icon, QMessageBox::Warning);
    const QString text = dialogs[0].text;
    for (const QString &part : {QStringLiteral("Serial Port 2"), w.port2.path(), sentence, reason})
        QVERIFY2(text.contains(part), qPrintable(QStringLiteral("\"%1\" not in: %2").arg(part, text)));
    QCOMPARE(shown(w), QString());
    if (fault == Fault::None) // refused before the port was opened
        QCOMPARE(w.port2.received(), QByteArray());

    if (fault == Fault::HoldsCts)
        w.port2.release();
    w.control<QRadioButton>(nextPort == 1 ? "COM1" : "COM2")->click();
    entry->setText(QStringLiteral("Q:NEXT"));
    button->click();
    QCOMPARE(shown(w), QStringLiteral("Q:NEXT ok\r\n"));
}

QTEST_MAIN(WindowEventsTest)
#include "tst_windowevents.moc"
