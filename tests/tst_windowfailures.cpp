// A failed exchange's dialog: what it names, in which language, and that
// nothing is sent while it is shown.
#include "language.h"
#include "lockfile.h"
#include "networkfrommodule.h"
#include "windowevents.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

using namespace std::chrono_literals;

// Drives the whole sample form against simulated serial devices and checks what the operator sees
// when an exchange fails. A typical test fills the entry, clicks the send button inside
// dialogsClosedDuring, then compares the dialogs caught there with the reply box and with the
// bytes the device received. Where a good send comes before or after the failing one, it shows
// that the failure leaves nothing behind. The enums choose, per data row, the fault, the way a
// send is asked for, and the state of the network module's file. Dialog counts are exact: one for
// a failure, none for a good send.
enum class Fault { None, Vanishes, VanishesAfterPart, HoldsCts };
// Makes the enum usable as a column type, so that addColumn and QFETCH can carry it from the data
// table to the test.
Q_DECLARE_METATYPE(Fault)

// How a send is asked for.
enum class Asked { Enter, Click, PressAction, Timer };
Q_DECLARE_METATYPE(Asked)

class WindowFailuresTest : public QObject
{
    Q_OBJECT

private slots:
    void failedPortShowsDialogAndNextSendWorks();
    // Qt Test pairs a slot with its _data twin by name: the twin fills the table first, then the
    // test runs once per row. Renaming one without the other breaks the pair.
    void noSendWhileAFailureIsShown_data();
    void noSendWhileAFailureIsShown();
    void failureDialogNamesPortDeviceAndReason_data();
    void failureDialogNamesPortDeviceAndReason();
    void failureDialogSpeaksTheSystemsLanguage_data();
    void failureDialogSpeaksTheSystemsLanguage();
    void networkModuleIsLoadedForANetworkPortAlone_data();
    void networkModuleIsLoadedForANetworkPortAlone();

private:
    // A member, so it is built with the test object, before the first data function runs, and it
    // lasts until the last test is over.
    SystemLanguage m_language;
};

// One form goes through a good send, a failing one and a good one again. Port 2 is a simulated
// device and every other number that could matter here, port 1, leads to a path that does not
// exist.
void WindowFailuresTest::failedPortShowsDialogAndNextSendWorks()
{
    SimulatedDevice port2;
    port2.setResponder(echoOk);
    SampleForm form([&port2](qint16 number) {
        return number == 1 ? QStringLiteral("/dev/no-such-serial-port") : port2.path();
    });
    // The QVERIFY macros return from the function on failure, so nothing below runs with a form
    // that never became active.
    QVERIFY(showActive(form));
    auto *entry = form.findChild<CommandEntry *>(QStringLiteral("SendingCommand"));
    auto *button = form.findChild<QPushButton *>(QStringLiteral("SendCommand"));
    auto *reply = form.findChild<ReplyBox *>(QStringLiteral("RecievingData"));
    entry->setText(QStringLiteral("Q:1"));
    // Sent to the wrong port, it would fail with a dialog: closed, not waited on.
    auto unexpected = dialogsClosedDuring([button] { button->click(); });
    // The dialogs' own texts serve as the failure message, so a broken run says what the form
    // complained about.
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(reply->text(), QStringLiteral("Q:1 ok\r\n"));

    // Port 2 was in use without being chosen, as the form starts with it; from here on sends go to
    // the missing device.
    form.findChild<QRadioButton *>(QStringLiteral("COM1"))->click();
    const auto dialogs = dialogsClosedDuring([button] { button->click(); });

    // The size is checked before dialogs[0] is read: with an empty list the test returns here
    // instead of indexing past the end.
    QVERIFY2(dialogs.size() == 1, qPrintable(textsOf(dialogs)));
    QCOMPARE(dialogs[0].icon, QMessageBox::Warning);
    const QString dialogText = dialogs[0].text;
    QVERIFY2(dialogText.contains(QStringLiteral("Serial Port 1")), qPrintable(dialogText));
    QVERIFY(dialogText.contains(QStringLiteral("/dev/no-such-serial-port")));
    QVERIFY(dialogText.contains(QStringLiteral("does not exist")));
    QVERIFY(dialogText.contains(QStringLiteral("No such file or directory")));
    // The earlier "Q:1 ok" must be gone. A stale reply beside a failed command could be taken for
    // its answer.
    QCOMPARE(reply->text(), QString());

    // The same form and the same device are used again, so this send also proves that the failure
    // left neither of them blocked.
    form.findChild<QRadioButton *>(QStringLiteral("COM2"))->click();
    entry->setText(QStringLiteral("Q:2"));
    unexpected = dialogsClosedDuring([button] { button->click(); });
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(reply->text(), QStringLiteral("Q:2 ok\r\n"));
}

// One row for each way of asking. They enter the form by different routes, as key event, mouse
// event, accessibility call and plain click(), and must all be refused alike.
void WindowFailuresTest::noSendWhileAFailureIsShown_data()
{
    QTest::addColumn<Asked>("asked");
    QTest::newRow("Enter in the entry") << Asked::Enter;
    QTest::newRow("a click on the button") << Asked::Click;
    QTest::newRow("the button's accessibility action Press") << Asked::PressAction;
    QTest::newRow("a timer that clicks the button") << Asked::Timer;
}

// Brings up a failure without closing it, asks for another send in the row's way, and checks that
// it is refused and leaves no trace. Here dialogsClosedDuring would not do, because the dialog has
// to stay open.
void WindowFailuresTest::noSendWhileAFailureIsShown()
{
    QFETCH(Asked, asked);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    auto *button = w.control<QPushButton>("SendCommand");
    // A command that is refused for its text needs no faulty device: port 2 stays in working order
    // and can serve the send at the end.
    entry->setText(QStringLiteral("SET 1 \u20AC")); // refused: not Latin-1
    button->click();
    // click() has to return while the dialog is still open, or this line would not find it.
    // QPointer turns null when the dialog is destroyed, which the wait further down relies on.
    QPointer failure = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    QVERIFY(failure);
    QVERIFY(failure->text().contains(QStringLiteral("Nothing was sent")));
    // A valid command replaces the refused one. If the second ask got through, it would reach the
    // device and show up in received().
    entry->setText(QStringLiteral("Q:NEXT"));
    // Created only after the first failure, so it counts the row's own attempt and nothing before
    // it.
    QSignalSpy refusals(&w.form, &SampleForm::refusedWhileExchanging);

    switch (asked) {
    case Asked::Enter:
        QTest::keyClick(entry, Qt::Key_Return);
        break;
    case Asked::Click:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case Asked::PressAction:
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        break;
    case Asked::Timer: {
        bool fired = false;
        // The click comes out of the event loop, not from the test's own call. The flag is set
        // after click() returns, so the wait below covers the whole attempt.
        QTimer::singleShot(0, button, [&fired, button] {
            button->click();
            fired = true;
        });
        QTRY_VERIFY(fired);
        break;
    }
    }

    // Refused with a beep; the action Press clicks a moment later.
    QTRY_COMPARE(refusals.count(), 1);
    QCOMPARE(shown(w), QString());
    // Empty means that neither the refused text with the euro sign nor Q:NEXT has gone out.
    QCOMPARE(w.port2.received(), QByteArray());
    // The same box as before must still be on top, neither closed nor replaced by the refused
    // attempt.
    QCOMPARE(QApplication::activeModalWidget(), failure.get());
    QCOMPARE(w.form.findChildren<QMessageBox *>().size(), 1); // none stacked on it
    // Once it is closed, the next send goes out.
    failure->close();
    // Destruction may come a moment after close(), so the test lets events run until the pointer
    // is null before it sends again.
    QTRY_VERIFY(!failure);
    // The entry still holds Q:NEXT from before the refusal, so this is the very command that was
    // turned away.
    button->click();
    QCOMPARE(shown(w), QStringLiteral("Q:NEXT ok\r\n"));
}

// Each row names a fault, the command that meets it, two pieces of the dialog's text, and what a
// later send should find. Rows with Fault::None fail by their command alone, with a device that
// would have answered.
void WindowFailuresTest::failureDialogNamesPortDeviceAndReason_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("reason");
    // The port for the closing good send: 1 when the device on port 2 has vanished, 2 when it is
    // still there.
    QTest::addColumn<int>("nextPort");
    QTest::addColumn<QString>("shownAfter"); // the reply box once the dialog is closed
    // A device that went away stays away: the next send goes to the other port.
    QTest::newRow("lost line") << Fault::Vanishes << "Q:1"
                               << "The connection to the device was lost"
                               << "the line was hung up" << 1 << QString();
    // The device sends "part" before it goes, so the box keeps that text instead of being empty.
    QTest::newRow("lost line after part of the reply") << Fault::VanishesAfterPart << "Q:1"
                                                       << "what it sent before that is shown"
                                                       << "the line was hung up" << 1 << "part";
    // SET 1 is 5 characters; with CR LF that makes 7 bytes, and with CTS held all 7 stay queued.
    QTest::newRow("CTS held") << Fault::HoldsCts << "SET 1"
                              << "7 of 7 bytes of the command were not sent: the device did not raise CTS"
                              << "7 of 7 bytes still queued when the time for sending them was up" << 2
                              << QString();
    // The sentence quotes the character and gives its code point, so the operator can find it in
    // the command. U+20AC lies above U+00FF, the last code Latin-1 has.
    QTest::newRow("not Latin-1") << Fault::None << QStringLiteral("SET 5 \u20AC")
                                 << QStringLiteral("\"\u20AC\" (U+20AC)")
                                 << "U+20AC is outside Latin-1 (ISO 8859-1)" << 2 << QString();
    // 511 characters plus CR LF make 513 bytes, one more than the 512 that fit; 510 characters
    // would be the longest command to pass.
    QTest::newRow("too long") << Fault::None << QString(511, QLatin1Char('m'))
                              << "The command is too long to send."
                              << "513 bytes with CR LF, the transmit buffer holds 512" << 2 << QString();
}

// Runs three sends on one form: a good one on port 2, the row's failing one on the same port, and
// a good one on the row's next port.
void WindowFailuresTest::failureDialogNamesPortDeviceAndReason()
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
    auto unexpected = dialogsClosedDuring([button] { button->click(); });
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(shown(w), QStringLiteral("Q:0 ok\r\n"));
    // The fault is set only now, after Q:0 was answered, so the line breaks on a device that has
    // just worked.
    if (fault == Fault::Vanishes)
        w.port2.setResponder(
            [](const QByteArray &) { return SimulatedDevice::Reply().after(10ms).thenVanish(); });
    // The reply starts after 10 ms and the line goes 20 ms later, so the part can arrive before
    // the loss is noticed.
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
    // Port name, device path, sentence and reason are looked for separately, so the test does not
    // fix their order or the words between them.
    for (const QString &part : {QStringLiteral("Serial Port 2"), w.port2.path(), sentence, reason})
        QVERIFY2(text.contains(part), qPrintable(QStringLiteral("\"%1\" not in: %2").arg(part, text)));
    // Apart from the row with "part" the box must be empty: "Q:0 ok" from the first send may not
    // survive the failure.
    QCOMPARE(shown(w), shownAfter);
    if (fault == Fault::None) // refused before the port was opened
        QCOMPARE(w.port2.received(), QByteArray("Q:0\r\n"));

    // Without this the device would go on holding the line back and the closing send on port 2
    // would fail as well.
    if (fault == Fault::HoldsCts)
        w.port2.release();
    // For nextPort 2 this clicks the button that is already checked, which leaves the choice as it
    // was.
    w.control<QRadioButton>(nextPort == 1 ? "COM1" : "COM2")->click();
    entry->setText(QStringLiteral("Q:NEXT"));
    unexpected = dialogsClosedDuring([button] { button->click(); });
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(shown(w), QStringLiteral("Q:NEXT ok\r\n"));
    // Nothing refused or held back reached the device late.
    if (nextPort == 2)
        QCOMPARE(w.port2.received(), QByteArray("Q:0\r\nQ:NEXT\r\n"));
}

// Four ways for opening a port to fail, each with the sentence and the reason expected. pick takes
// the English text first and the German one second, so the same rows serve under either locale.
void WindowFailuresTest::failureDialogSpeaksTheSystemsLanguage_data()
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
    // Shares its sentence with the plain file below; only the reason tells the two apart, so both
    // have to be checked.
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
    // The sentence is only a fragment, because what stands around it, such as the lock file's
    // path, differs from run to run.
    QTest::newRow("lock file of a running program, Qt SerialPort's reason")
        << "locked"
        << SystemLanguage::pick("is using this serial port (its lock file is",
                                "verwendet diese serielle Schnittstelle (seine Sperrdatei ist")
        << SystemLanguage::pick("Permission error while locking the device",
                                "Fehlende Zugriffsberechtigung beim Sperren des Geräts");
}

// The sentence, the port's name and the system's reason all in one language:
// under a German locale none of them may stay English.
void WindowFailuresTest::failureDialogSpeaksTheSystemsLanguage()
{
    QFETCH(QString, device);
    QFETCH(QString, sentence);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QTemporaryFile file;
    QVERIFY(dir.isValid() && file.open());
    SimulatedDevice simulated;
    // The three keywords become real paths made for this run; any other value, here the missing
    // device, is used as it is.
    const QString path = device == QLatin1String("dir") ? dir.path()
        : device == QLatin1String("file")               ? file.fileName()
        : device == QLatin1String("locked")             ? simulated.path()
                                                        : device;
    const LockFile lock = lockFileOf(path);
    // A failing QVERIFY leaves the function early, so the removal hangs on the scope. It is
    // limited to the "locked" row, the only one that writes such a file.
    const auto removeLock = qScopeGuard([&] {
        if (device == QLatin1String("locked"))
            QFile::remove(lock.path);
    });
    if (device == QLatin1String("locked")) {
        // Checked before writing, so that the test never overwrites, and later removes, a lock
        // file that some other program holds.
        QVERIFY2(!lock.path.isEmpty() && !lock.exists, qPrintable(lock.path));
        QFile held(lock.path);
        QVERIFY(held.open(QIODevice::WriteOnly));
        // Process number, program name and host name, one per line, as QLockFile writes them. The
        // number belongs to a live process on this host, so the lock does not pass for a stale
        // one. The file is closed at the end of the block, before the form tries the port.
        held.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                   + QCoreApplication::applicationName().toLocal8Bit() + '\n'
                   + QSysInfo::machineHostName().toLocal8Bit() + '\n');
    }
    // Every port number leads to the row's path, so no radio button has to be clicked: the form's
    // starting choice, port 2, will do.
    SampleForm form([&path](qint16) { return path; });
    QVERIFY(showActive(form));

    // No command is typed, since what is tested is the opening of the port, which fails before any
    // text matters.
    const auto dialogs = dialogsClosedDuring([&form] { form.findChild<QPushButton *>()->click(); });

    QVERIFY2(dialogs.size() == 1, qPrintable(textsOf(dialogs)));
    const QString text = dialogs[0].text;
    // Both values go in with one arg call, giving for example "Serial Port 2
    // (/dev/no-such-serial-port): No such file or directory". Name and reason are matched as one
    // string, so a mix of languages within it fails.
    const QString port =
        SystemLanguage::pick("Serial Port 2 (%1): %2", "Schnittstelle 2 (%1): %2").arg(path, reason);
    for (const QString &part : {sentence, port})
        QVERIFY2(text.contains(part), qPrintable(QStringLiteral("\"%1\" not in: %2").arg(part, text)));
}

// State of the module's file when the form first needs it: not there, there but not a library, or
// a working copy.
enum class Module { Absent, Broken, Present };
Q_DECLARE_METATYPE(Module)

namespace {

// Looks for the module in Linux's list of files mapped into this process, which shows whether it
// is loaded without asking the code under test. The leading slash ties the match to the start of
// the file name. A list that cannot be opened counts as not mapped.
bool networkModuleMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/sample-program-network.so");
}

} // namespace

// The order of the rows matters: the test begins by checking that the module is not mapped, which
// no row after "module present" could pass.
void WindowFailuresTest::networkModuleIsLoadedForANetworkPortAlone_data()
{
    QTest::addColumn<Module>("module");
    QTest::addColumn<QString>("reason"); // why it could not be loaded, or empty
    QTest::newRow("module absent") << Module::Absent << "No such file or directory";
    // QLibrary's reason names the file and what the loader said of it.
    QTest::newRow("module broken") << Module::Broken << "Cannot load library";
    // Last: once loaded, it stays for the test's life.
    QTest::newRow("module present") << Module::Present << QString();
}

// Port 2 is a serial device and port 1 a network address. The sends go serial, network, serial, so
// the module may appear only in the middle and its failure may not harm the serial port.
void WindowFailuresTest::networkModuleIsLoadedForANetworkPortAlone()
{
    QFETCH(Module, module);
    QFETCH(QString, reason);
    // A fresh folder for each row, so a file left by one row cannot be found by the next.
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("sample-program-network.so"));
    // A readable file under the right name with text in it: it is found, but the loader rejects
    // it.
    if (module == Module::Broken) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a library\n") > 0);
    }
    // Copied under the name that networkModuleMapped looks for, into the one folder the form is
    // given.
    if (module == Module::Present)
        QVERIFY(QFile::copy(QStringLiteral(NETWORK_MODULE), path));
    // A server that closes every connection at once: the module's line, once
    // loaded, fails there.
    QTcpServer server;
    // No port number is given, so the system picks a free one; serverPort() puts it into the
    // address below.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // One signal can stand for several waiting connections, hence the loop until none is left. The
    // server lives in the test's own thread, so this runs only while events are processed during
    // the exchange.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket *connection = server.nextPendingConnection())
            connection->close();
    });
    const QString url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.serverPort());
    SimulatedDevice port2;
    port2.setResponder(echoOk);
    SampleForm form([&](qint16 number) { return number == 1 ? url : port2.path(); },
                    networkLineFromModule({folder.path()}));
    QVERIFY(showActive(form));
    auto *entry = form.findChild<CommandEntry *>(QStringLiteral("SendingCommand"));
    auto *button = form.findChild<QPushButton *>(QStringLiteral("SendCommand"));
    auto *reply = form.findChild<ReplyBox *>(QStringLiteral("RecievingData"));

    // A serial port's exchange never looks for the module.
    entry->setText(QStringLiteral("Q:1"));
    auto unexpected = dialogsClosedDuring([button] { button->click(); });
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(reply->text(), QStringLiteral("Q:1 ok\r\n"));
    // In the "module present" row this is the real check: the file lies ready in the folder, and a
    // serial exchange must still leave it alone.
    QVERIFY(!networkModuleMapped());

    form.findChild<QRadioButton *>(QStringLiteral("COM1"))->click();
    entry->setText(QStringLiteral("Q:2"));
    const auto dialogs = dialogsClosedDuring([button] { button->click(); });
    QVERIFY2(dialogs.size() == 1, qPrintable(textsOf(dialogs)));
    const QString text = dialogs[0].text;
    // With the module loaded the dialog has to blame the server; a mention of the module would
    // mean that loading it had failed.
    if (module == Module::Present) {
        // The module made the line, which the server ended: lost, or refused,
        // as the close comes.
        QVERIFY2(text.contains(QStringLiteral("server")) && !text.contains(QStringLiteral("module")),
                 qPrintable(text));
        QVERIFY(networkModuleMapped());
    } else {
        // The message names the full path tried, so the operator knows which file is lacking, and
        // then the port's address with the loader's reason.
        const QStringList parts{QStringLiteral("The network port cannot be used: the module %1 could not "
                                               "be loaded. Nothing was sent.")
                                    .arg(path),
                                QStringLiteral("Serial Port 1 (%1): ").arg(url), reason};
        for (const QString &part : parts)
            QVERIFY2(text.contains(part), qPrintable(QStringLiteral("\"%1\" not in: %2").arg(part, text)));
    }

    // The serial port still works.
    form.findChild<QRadioButton *>(QStringLiteral("COM2"))->click();
    entry->setText(QStringLiteral("Q:3"));
    unexpected = dialogsClosedDuring([button] { button->click(); });
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(reply->text(), QStringLiteral("Q:3 ok\r\n"));
    // Q:2 is missing from the list because it was meant for port 1; a failed network send must not
    // fall back to the serial device.
    QCOMPARE(port2.received(), QByteArray("Q:1\r\nQ:3\r\n"));
}

// Supplies main() with the application object, so this file is a program of its own. The class is
// declared in a .cpp file, which is why the moc output is included below.
QTEST_MAIN(WindowFailuresTest)
#include "tst_windowfailures.moc"
