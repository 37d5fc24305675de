// Which device a port number stands for, and what the operator is told of it:
// aliases and built-in UARTs in a scratch directory, the ports the system has
// through a list the test gives, the port buttons' tool tips and the failure
// dialog.
#include "commandentry.h"
#include "fixture.h"
#include "portbutton.h"
#include "sampleform.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Kind = PortError::Kind;

// QTest stores each data cell by its meta type, so the Kind column and QFETCH(Kind, kind) rest on
// this declaration. It has to stand outside the unnamed namespace and ahead of its first use.
Q_DECLARE_METATYPE(PortError::Kind)

namespace {

// Has both a serial number and a USB socket, so the rule offered for it can match by number. Tests
// copy it and change the path or the serial number; of the path given here only the file name is
// used, since the device nodes are made in a scratch directory.
const SystemPort ftdi{QStringLiteral("/dev/ttyUSB0"),
                      QStringLiteral("FT232R USB UART"),
                      QStringLiteral("FTDI"),
                      QStringLiteral("A50285BI"),
                      0x0403,
                      0x6001,
                      QStringLiteral("1-1.2:1.0")};
// The empty fields include the serial number, which leaves the socket "3-2:1.0" as what a rule can
// match.
const SystemPort arduino{QStringLiteral("/dev/ttyACM0"), QStringLiteral("USB Serial"), {}, {}, 0x2341, 0x0043,
                         QStringLiteral("3-2:1.0")};

// A scratch /dev: com<N> aliases and ttyS<N> nodes made as each case needs.
struct Scratch
{
    // Removes the directory and all in it when the Scratch goes out of scope. A Scratch therefore
    // has to outlive each use of the paths it gave out.
    QTemporaryDir dir;

    // Takes plain names only: QTemporaryDir::filePath() gives an empty string for an absolute
    // path. That is why link() passes its target on untouched, and why the tests have a small
    // lambda to choose between a device's own path and a scratch one.
    QString path(const QString &name) const { return dir.filePath(name); }
    // Opening for writing creates an empty regular file. It exists but is no terminal, so a port
    // that opens it should report NotSerial and not NotFound.
    bool file(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly);
    }
    // The target need not exist, which is how the dangling aliases are made. It fails when the
    // name is already taken, so a test that wants to lead a name elsewhere has to remove it first.
    bool link(const QString &name, const QString &target) const { return QFile::link(target, path(name)); }
    // Takes away the link itself, not what it leads to: the simulated device behind it stays and
    // can be linked again.
    bool remove(const QString &name) const { return QFile::remove(path(name)); }
    // The closure holds its own copy of the directory's path, so it doesn't refer back to this
    // Scratch. It looks the number up afresh on each call and so sees links added or removed
    // since.
    PortNaming naming() const
    {
        return [directory = dir.path()](qint16 n) { return serialDevicePath(n, directory); };
    }
};

} // namespace

// QTest runs a slot once for each row its _data twin adds, and once if it has no twin. Each run
// builds its own Scratch, devices and port, so no row leans on what another one left behind.
class PortNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void portNumberNamesADevice_data();
    void portNumberNamesADevice();
    void aliasIsLockedAsItsDevice();
    void goneAliasNeverBecomesAnotherDevice_data();
    void goneAliasNeverBecomesAnotherDevice();
    void windowTellsOfAGoneAliasUntilChosenAnew();
    void aliasARuleMakesIsToldMissing_data();
    void aliasARuleMakesIsToldMissing();
    void missingPortListsThePorts_data();
    void missingPortListsThePorts();
    void whatAPortStandsFor_data();
    void whatAPortStandsFor();
    void buttonsSayWhatTheirPortIsWhenAsked();
    void failureCanBeCopiedFromItsDialog();
};

// The rule under test: port N is com<N> if that name is there, and otherwise ttyS<N-1>. Aliases
// count from one and built-in UARTs from zero, so port 2 is com2 or ttyS1.
void PortNamesTest::portNumberNamesADevice_data()
{
    // alias: what /dev/com2 leads to ("" none, "line" the simulated device,
    // "missing" nothing, "file" a regular file); uart: /dev/ttyS1 is there
    // (a regular file stands in for it).
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("uart");
    // The name the port should choose, and in the next column what that name leads to; both are
    // file names in the scratch directory, apart from "line". A name that is no link has itself as
    // its target.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("works");
    // Read only where `works` is false; the rows that succeed carry NotFound as a mere filler.
    QTest::addColumn<Kind>("kind");
    QTest::newRow("alias only") << "line" << false << "com2"
                                << "line" << true << Kind::NotFound;
    QTest::newRow("built-in UART only") << "" << true << "ttyS1"
                                        << "ttyS1" << false << Kind::NotSerial;
    QTest::newRow("both: the alias first") << "line" << true << "com2"
                                           << "line" << true << Kind::NotFound;
    // ttyS1 is there on purpose. An alias that leads nowhere still decides the name, and the port
    // must fail rather than fall back to the built-in UART.
    QTest::newRow("alias to nothing") << "missing" << true << "com2"
                                      << "missing" << false << Kind::NotFound;
    QTest::newRow("alias to a non-terminal") << "file" << false << "com2"
                                             << "file" << false << Kind::NotSerial;
    // With nothing there at all the port still has a name, the built-in one, so that the failure
    // can say what was looked for.
    QTest::newRow("neither") << "" << false << "ttyS1"
                             << "ttyS1" << false << Kind::NotFound;
}

// Checks the choice at three depths: the naming function alone, the device the port reports before
// it is opened, and a real exchange, where either the bytes arrive or the error carries the same
// two paths.
void PortNamesTest::portNumberNamesADevice()
{
    QFETCH(QString, alias);
    QFETCH(bool, uart);
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(bool, works);
    QFETCH(Kind, kind);
    SimulatedDevice device;
    device.setResponder(echoOk);
    Scratch scratch;
    const auto where = [&](const QString &what) {
        return what == QLatin1String("line") ? device.path() : scratch.path(what);
    };
    // Made for every row, though only the row with the alias to a non-terminal leads to it.
    QVERIFY(scratch.file(QStringLiteral("file")));
    if (!alias.isEmpty())
        QVERIFY(scratch.link(QStringLiteral("com2"), where(alias)));
    if (uart)
        QVERIFY(scratch.file(QStringLiteral("ttyS1")));
    // The empty port list keeps the result apart from whatever serial ports the machine running
    // the test has.
    SerialPort port(scratch.naming(), NetworkLine(), [] { return QList<SystemPort>(); });

    QCOMPARE(serialDevicePath(2, scratch.dir.path()), scratch.path(name));
    // Port 1 has neither com1 nor ttyS0 in any row. It shows that the alias com2 counts for its
    // own number only, and that the number is shifted by one: 1 gives ttyS0.
    QCOMPARE(serialDevicePath(1, scratch.dir.path()), scratch.path(QStringLiteral("ttyS0")));
    port.setPortNumber(2);
    QCOMPARE(port.device().path, scratch.path(name));
    QCOMPARE(port.device().target, where(target));

    const auto error = failureOf(port, 2, QStringLiteral("Q:2"));
    if (works) {
        QVERIFY2(!error, whatOf(error));
        // The port adds the line end: "Q:2" goes out as "Q:2\r\n". The comparison is retried
        // because the device takes the bytes in on its own side of the line.
        QTRY_COMPARE(device.received(), QByteArray("Q:2\r\n"));
        return;
    }
    QVERIFY2(error && error->kind() == kind, whatOf(error));
    QCOMPARE(error->devicePath(), scratch.path(name));
    QCOMPARE(error->targetPath(), where(target));
    // Every message names both the alias and the device behind it.
    const QString both = QStringLiteral("%1 \u2192 %2").arg(scratch.path(name), where(target));
    // For ttyS1, which is no link, there is just the one path to look for; the arrow form is
    // expected for com2 alone.
    QVERIFY2(QString::fromStdString(error->what())
                 .contains(name == QLatin1String("com2") ? both : scratch.path(name)),
             whatOf(error));
}

// The same port object is tried twice, first while the device is held and then after it is let go,
// so a refusal must not leave the port unusable either.
void PortNamesTest::aliasIsLockedAsItsDevice()
{
    // Another program holds the device by its own name; this one comes
    // through an alias and must meet the same lock.
    SimulatedDevice device;
    device.setResponder(echoOk);
    Scratch scratch;
    QVERIFY(scratch.link(QStringLiteral("com2"), device.path()));
    SerialPort port(scratch.naming());
    {
        // The holder lives until the end of this block, and the second exchange below counts on
        // the device being free by then. It opens the device's own path, while the port goes
        // through com2.
        PortHolder other(device.path(), QStringLiteral("qt"));
        // Checked first, because without a holder the exchange would go through and the failure
        // below would point at the wrong place.
        QVERIFY2(other.holding(), other.said().constData());
        const auto error = failureOf(port, 2, QStringLiteral("Q:held"));
        QVERIFY2(error && error->kind() == Kind::InUse, whatOf(error));
        // The operator is told which process has the device, so the sentence must hold that very
        // process id.
        QVERIFY2(error->sentence().contains(QStringLiteral("process %1").arg(other.pid)), whatOf(error));
    }
    const auto error = failureOf(port, 2, QStringLiteral("Q:free"));
    QVERIFY2(!error, whatOf(error));
    // The whole of what the device got: had the refused "Q:held" been sent, it would stand in
    // front of this.
    QTRY_COMPARE(device.received(), QByteArray("Q:free\r\n"));
}

void PortNamesTest::goneAliasNeverBecomesAnotherDevice_data()
{
    // After one exchange on port 2 through com2 -> ttyUSB0 -> the adapter's
    // line, with the built-in ttyS1 leading to a second device: `removed` and
    // then `made` again (name=what each leads to; "line" the adapter, "uart"
    // the built-in device); then the exchange on port 2, refused, or reaching
    // `reaches`.
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<bool>("anew");
    // Where this names a device the exchange succeeds, and `says` stays empty and isn't looked at.
    QTest::addColumn<QString>("reaches"); // empty: refused
    QTest::addColumn<QString>("says");
    const QStringList unplugged{"com2", "ttyUSB0"};
    // The rows are built before any scratch directory or device exists, so %D and %L stand in for
    // their paths until the test replaces them. %L is the adapter's own line: the message follows
    // com2 through ttyUSB0 to the end.
    const QString gone = "At its last exchange this port stood for %D/com2 \u2192 %L, and %D/com2 is "
                         "gone now: is the adapter unplugged? Nothing was sent. Plug it back in: the "
                         "port uses it again as soon as %D/com2 is back.";
    QTest::newRow("unplugged: refused") << unplugged << QStringList() << false << "" << gone;
    QTest::newRow("the node back, the alias not yet (udev's gap): refused")
        << unplugged << QStringList{"ttyUSB0=line"} << false << "" << gone;
    // Here com2 itself is still there and leads to a missing node. The port can say so from what
    // it sees now, so the sentence differs from the one for a vanished alias.
    QTest::newRow("the alias to nothing, udev not done yet: refused")
        << QStringList{"ttyUSB0"} << QStringList() << false << ""
        << "%D/com2 leads to %D/ttyUSB0, which does not exist now.";
    QTest::newRow("plugged back: used again")
        << unplugged << QStringList{"ttyUSB0=line", "com2=ttyUSB0"} << false << "line"
        << "";
    // What the port holds on to is the alias, not the node: ttyUSB0 has become ttyUSB1, yet com2
    // leads to the same adapter, and the exchange goes through.
    QTest::newRow("plugged back under another node: the alias still leads there")
        << unplugged << QStringList{"ttyUSB1=line", "com2=ttyUSB1"} << false << "line"
        << "";
    // Choosing anew drops the memory of com2. The plain naming rule applies again, finds no com2
    // and gives ttyS1, which leads to the second device.
    QTest::newRow("chosen anew: the built-in port") << unplugged << QStringList() << true << "uart"
                                                    << "";
    QTest::newRow("chosen anew with the alias there: still the alias")
        << QStringList() << QStringList() << true << "line"
        << "";
}

// The danger shown here is a command that silently reaches the wrong machine. With com2 gone, the
// naming rule alone would turn port 2 into ttyS1, so the test counts what each of the two devices
// received.
void PortNamesTest::goneAliasNeverBecomesAnotherDevice()
{
    QFETCH(QStringList, removed);
    QFETCH(QStringList, made);
    QFETCH(bool, anew);
    QFETCH(QString, reaches);
    QFETCH(QString, says);
    SimulatedDevice adapter;
    adapter.setResponder(echoOk);
    SimulatedDevice uart;
    uart.setResponder(echoOk);
    Scratch scratch;
    const auto target = [&](const QString &what) {
        return what == QLatin1String("line") ? adapter.path()
            : what == QLatin1String("uart")  ? uart.path()
                                             : scratch.path(what);
    };
    QVERIFY(scratch.link(QStringLiteral("ttyUSB0"), adapter.path()));
    QVERIFY(scratch.link(QStringLiteral("com2"), scratch.path(QStringLiteral("ttyUSB0"))));
    // Leads to a device that answers. A port that wrongly fell through to ttyS1 would succeed, and
    // so be caught, instead of failing for a reason that looks right.
    QVERIFY(scratch.link(QStringLiteral("ttyS1"), uart.path()));
    SerialPort port(scratch.naming(), NetworkLine(), [] { return QList<SystemPort>(); });
    // This first exchange is what gives the port something to remember. Without it port 2 would
    // have no past, and ttyS1 would be a proper choice once com2 is gone.
    QCOMPARE(exchange(port, 2, QStringLiteral("Q:1")), QStringLiteral("Q:1 ok\r\n"));

    for (const QString &name : removed)
        QVERIFY(scratch.remove(name));
    // Splits at the first "=": "com2=ttyUSB0" makes com2 lead to the scratch ttyUSB0, and
    // "ttyUSB0=line" makes ttyUSB0 lead to the adapter.
    for (const QString &link : made)
        QVERIFY(scratch.link(link.section(u'=', 0, 0), target(link.section(u'=', 1))));
    if (anew)
        port.choosePortAnew(2);
    // Taken after the links are changed and just before the exchange, so that a difference can
    // only come from the exchange itself.
    const int before = openDescriptors();
    const auto error = failureOf(port, 2, QStringLiteral("Q:2"));

    if (reaches.isEmpty()) {
        QVERIFY2(error && error->kind() == Kind::NotFound, whatOf(error));
        QCOMPARE(error->sentence(),
                 QString(says)
                     .replace(QLatin1String("%D"), scratch.dir.path())
                     .replace(QLatin1String("%L"), adapter.path()));
        // A refused exchange must close whatever it opened; a descriptor left behind on each try
        // would add up as the operator tries again.
        QCOMPARE(openDescriptors(), before);
        // And again: a refusal does not use the memory up.
        const auto again = failureOf(port, 2, QStringLiteral("Q:3"));
        QVERIFY2(again && again->kind() == Kind::NotFound, whatOf(again));
    } else {
        QVERIFY2(!error, whatOf(error));
    }
    const QByteArray second("Q:2\r\n");
    // The adapter has "Q:1\r\n" from the first exchange in every row, and "Q:2\r\n" after it only
    // where the row reaches "line". In the refused rows this also proves the message's "Nothing
    // was sent".
    QTRY_COMPARE(adapter.received(),
                 QByteArray("Q:1\r\n") + (reaches == QLatin1String("line") ? second : ""));
    QCOMPARE(uart.received(), reaches == QLatin1String("uart") ? second : QByteArray());
}

void PortNamesTest::aliasARuleMakesIsToldMissing_data()
{
    // Port 2 has no com2 and no ttyS1, and the adapter's node ttyUSB0 is there:
    // as after an unplug, or in the moment between udev making the node and
    // the alias. `rules` are the system's rule lines.
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<bool>("missing"); // told as the alias missing
    QTest::addColumn<QString>("note"); // the adapter's line in the listing, if any
    // The very line the listing offers for the ftdi adapter. It serves here as an installed rule,
    // and in the rows where no rule applies as the expected offer, indented by four spaces.
    const QString byNumber = "SUBSYSTEM==\"tty\", ENV{ID_VENDOR_ID}==\"0403\", ENV{ID_MODEL_ID}==\"6001\", "
                             "ENV{ID_SERIAL_SHORT}==\"A50285BI\", SYMLINK+=\"com2\"";
    const QString made = "    (made Serial Port 2 by its rule in /etc/udev/rules.d/70-serial-ports.rules)";
    QTest::newRow("the rule the dialog offers, installed") << QStringList{byNumber} << true << made;
    // The name counts wherever it stands in a list parted by spaces, and with spaces around the
    // operator. No note is given, so the adapter's line in the listing isn't checked for this row.
    QTest::newRow("a rule of its own, among other names")
        << QStringList{"KERNEL==\"ttyUSB*\", SYMLINK += \"serial/motor com2\""} << true << QString();
    QTest::newRow("a rule for the other port only")
        << QStringList{QString(byNumber).replace(QLatin1String("com2"), QLatin1String("com1"))} << false
        << QStringLiteral("    ") + byNumber;
    // "com22" begins with "com2", so a mere search for the text would take this rule for port 2's.
    // The name has to match as a whole.
    QTest::newRow("a rule for a longer name") << QStringList{"KERNEL==\"ttyUSB0\", SYMLINK+=\"com22\""}
                                              << false << QStringLiteral("    ") + byNumber;
    QTest::newRow("no rule") << QStringList() << false << QStringLiteral("    ") + byNumber;
}

// Neither com2 nor ttyS1 is ever made, so the exchange fails in each row with NotFound. What
// varies is the explanation, which depends on whether an installed rule names com2.
void PortNamesTest::aliasARuleMakesIsToldMissing()
{
    QFETCH(QStringList, rules);
    QFETCH(bool, missing);
    QFETCH(QString, note);
    Scratch scratch;
    QVERIFY(scratch.file(QStringLiteral("ttyUSB0")));
    SystemPort adapter = ftdi;
    adapter.path = scratch.path(QStringLiteral("ttyUSB0"));
    QList<UdevRule> installed;
    for (const QString &line : rules)
        installed << UdevRule{udevRulesFile(), line};
    // The third argument stands in for the system's list of ports and the fourth for its installed
    // rules, so the machine's own udev setup has no say in the result.
    SerialPort port(
        scratch.naming(), NetworkLine(), [adapter] { return QList<SystemPort>{adapter}; },
        [installed] { return installed; });

    const auto error = failureOf(port, 2, QStringLiteral("MOVE 10"));

    QVERIFY2(error && error->kind() == Kind::NotFound, whatOf(error));
    const QString alias = scratch.path(QStringLiteral("com2"));
    // The path in the sentence changes with the case: com2, the name the rule would make, or
    // ttyS1, the name the number falls back to.
    QCOMPARE(error->sentence(),
             missing
                 ? QStringLiteral("The udev rule in /etc/udev/rules.d/70-serial-ports.rules makes %1 this "
                                  "port, and %1 does not exist now: the adapter is unplugged, or it has "
                                  "just been plugged in and udev has yet to make the name. Plug it in, or "
                                  "wait a moment, then send again.")
                       .arg(alias)
                 : QStringLiteral("%1 does not exist on this computer.")
                       .arg(scratch.path(QStringLiteral("ttyS1"))));
    const QStringList details = error->details().split(QLatin1Char('\n'));
    if (!note.isEmpty())
        QVERIFY2(details.contains(note), qPrintable(error->details()));
    // No second rule for a port a rule makes already.
    QCOMPARE(details.filter(QStringLiteral("SYMLINK+=")).size(), missing ? 0 : 1);
    // The instructions for installing a rule appear together with an offered rule line, and not
    // without one.
    QCOMPARE(error->details().contains(QStringLiteral("To make one of them")), !missing);
}

void PortNamesTest::missingPortListsThePorts_data()
{
    // The ports' paths are file names in the scratch /dev, where `present`
    // ones have a node; "%D" in the lines stands for that directory. Port 2,
    // the one that fails, is its ttyS1, which is never there.
    QTest::addColumn<QList<SystemPort>>("ports");
    QTest::addColumn<QStringList>("present");
    // Whole lines that the details must contain, in any order; other lines may be there too.
    // `never` holds pieces of text that no offered rule line may contain.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("never");
    const QStringList both{"ttyUSB0", "ttyACM0"};
    const QString makeIt = "To make one of them Serial Port 2, put its line into "
                           "/etc/udev/rules.d/70-serial-ports.rules, then run \"sudo udevadm control "
                           "--reload && sudo udevadm trigger\".";
    QTest::newRow("an adapter with a serial number: a rule by it")
        << QList<SystemPort>{ftdi} << both
        << QStringList{"Serial ports on this computer now:",
                       "%D/ttyUSB0: FT232R USB UART, FTDI, serial number A50285BI",
                       "    SUBSYSTEM==\"tty\", ENV{ID_VENDOR_ID}==\"0403\", ENV{ID_MODEL_ID}==\"6001\", "
                       "ENV{ID_SERIAL_SHORT}==\"A50285BI\", SYMLINK+=\"com2\"",
                       makeIt}
        << QStringList();
    QTest::newRow("an adapter without one: a rule by its USB socket")
        << QList<SystemPort>{arduino} << both
        << QStringList{"%D/ttyACM0: USB Serial",
                       "    SUBSYSTEM==\"tty\", KERNELS==\"3-2:1.0\", SYMLINK+=\"com2\""}
        << QStringList();
    // The quote inside the serial number would close the value in the rule, and the rest would be
    // read as a further key. The rule offered has to leave the number out and go by the socket
    // "1-1.2:1.0".
    SystemPort forged = ftdi;
    forged.serialNumber = QStringLiteral("X\", RUN+=\"/bin/sh");
    QTest::newRow("a serial number that would end the match: a rule by the USB socket")
        << QList<SystemPort>{forged} << both
        << QStringList{"    SUBSYSTEM==\"tty\", KERNELS==\"1-1.2:1.0\", SYMLINK+=\"com2\""}
        << QStringList{"RUN+="};
    // In a udev match "*" stands for any text, so "A5*" would also fit other adapters whose
    // numbers begin with A5. The serial number may still be shown in the adapter's own line, as
    // `never` looks at rule lines only.
    SystemPort pattern = ftdi;
    pattern.serialNumber = QStringLiteral("A5*");
    QTest::newRow("a serial number with a pattern character: a rule by the USB socket")
        << QList<SystemPort>{pattern} << both
        << QStringList{"    SUBSYSTEM==\"tty\", KERNELS==\"1-1.2:1.0\", SYMLINK+=\"com2\""}
        << QStringList{"A5*\""};
    QTest::newRow("two adapters: a rule each")
        << QList<SystemPort>{ftdi, arduino} << both
        << QStringList{"Serial ports on this computer now:",
                       "    SUBSYSTEM==\"tty\", ENV{ID_VENDOR_ID}==\"0403\", ENV{ID_MODEL_ID}==\"6001\", "
                       "ENV{ID_SERIAL_SHORT}==\"A50285BI\", SYMLINK+=\"com2\"",
                       "    SUBSYSTEM==\"tty\", KERNELS==\"3-2:1.0\", SYMLINK+=\"com2\"", makeIt}
        << QStringList();
    // As in a container or a private /dev: the system lists a port whose node is not there.
    const SystemPort uart{QStringLiteral("ttyS1"), {}, {}, {}, 0, 0, {}};
    QTest::newRow("the port that failed, listed without a node: no rule for it")
        << QList<SystemPort>{uart, arduino} << both
        << QStringList{"%D/ttyS1", "    (listed by the system, but %D/ttyS1 does not exist here)",
                       "    SUBSYSTEM==\"tty\", KERNELS==\"3-2:1.0\", SYMLINK+=\"com2\"", makeIt}
        << QStringList{"KERNEL==\"ttyS1\""};
    // A rule can't give a name to a node that isn't here, so the port is listed with the reason
    // and neither a rule nor the instructions follow.
    QTest::newRow("another port listed without a node: no rule at all")
        << QList<SystemPort>{ftdi} << QStringList()
        << QStringList{"%D/ttyUSB0: FT232R USB UART, FTDI, serial number A50285BI",
                       "    (listed by the system, but %D/ttyUSB0 does not exist here)"}
        << QStringList{"SYMLINK+="};
    QTest::newRow("none")
        << QList<SystemPort>() << QStringList()
        << QStringList{"The system has no serial ports now. If the device hangs on a USB serial "
                       "adapter, the adapter may be unplugged."}
        << QStringList{"SYMLINK+="};
}

void PortNamesTest::missingPortListsThePorts()
{
    QFETCH(QList<SystemPort>, ports);
    QFETCH(QStringList, present);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, never);
    Scratch scratch;
    // Has to come before the SerialPort is made, because its lambda takes a copy of the list as it
    // is then.
    for (SystemPort &port : ports)
        port.path = scratch.path(QFileInfo(port.path).fileName());
    for (const QString &name : present)
        QVERIFY(scratch.file(name));
    SerialPort port(scratch.naming(), NetworkLine(), [ports] { return ports; });

    const auto error = failureOf(port, 2, QStringLiteral("Q:"));

    QVERIFY2(error && error->kind() == Kind::NotFound, whatOf(error));
    // Port 2 falls back to ttyS1. If the system lists that very path, the sentence speaks of a
    // missing node rather than of a port that doesn't exist. Only the first entry is looked at, so
    // a row for this case puts that port first.
    const bool listed = !ports.isEmpty() && ports.first().path == scratch.path(QStringLiteral("ttyS1"));
    QCOMPARE(error->sentence(),
             listed ? QStringLiteral("The system has a serial port %1, but its device node does not "
                                     "exist here (a container or a private /dev shows only some devices).")
                          .arg(scratch.path(QStringLiteral("ttyS1")))
                    : QStringLiteral("%1 does not exist on this computer.")
                          .arg(scratch.path(QStringLiteral("ttyS1"))));
    const QStringList details = error->details().split(QLatin1Char('\n'));
    // A copy on purpose, since replace() changes the string in place. The comparison is with whole
    // lines, so indentation counts.
    for (QString line : lines)
        QVERIFY2(details.contains(line.replace(QLatin1String("%D"), scratch.dir.path())),
                 qPrintable(error->details()));
    // No rule line may hold what it must not; the advice comes only with one.
    const QStringList rules = details.filter(QRegularExpression(QStringLiteral("^    SUBSYSTEM==")));
    // Filters the rule lines alone: the text may well appear elsewhere in the details, as a serial
    // number does in the line that describes its adapter.
    for (const QString &part : never)
        QVERIFY2(rules.filter(part).isEmpty(), qPrintable(error->details()));
    QCOMPARE(error->details().contains(QStringLiteral("To make one of them")), !rules.isEmpty());
}

// The first line of the answer follows from `alias`; `says` is the second line, with %1 for the
// device's path.
void PortNamesTest::whatAPortStandsFor_data()
{
    QTest::addColumn<bool>("alias");
    QTest::addColumn<bool>("there");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("says");
    QTest::newRow("alias to a known adapter")
        << true << true << true << "FT232R USB UART, FTDI, serial number A50285BI";
    QTest::newRow("a device the system does not list")
        << false << true << false << "The system lists no serial port there now.";
    QTest::newRow("nothing there") << false << false << false << "Nothing is there now: %1 does not exist.";
}

void PortNamesTest::whatAPortStandsFor()
{
    QFETCH(bool, alias);
    QFETCH(bool, there);
    QFETCH(bool, listed);
    QFETCH(QString, says);
    Scratch scratch;
    const QString device = scratch.path(alias ? QStringLiteral("ttyUSB0") : QStringLiteral("ttyS1"));
    if (alias)
        QVERIFY(scratch.link(QStringLiteral("com2"), device));
    if (there)
        QVERIFY(scratch.file(QFileInfo(device).fileName()));
    SystemPort known = ftdi;
    known.path = device;
    // A const port that has made no exchange: describing a port asks the file system and the list,
    // and needs neither an open device nor a remembered one.
    const SerialPort port(scratch.naming(), NetworkLine(),
                          [=] { return listed ? QList<SystemPort>{known} : QList<SystemPort>(); });

    const QString name =
        alias ? QStringLiteral("%1 \u2192 %2").arg(scratch.path(QStringLiteral("com2")), device) : device;
    // replace() is used because only one of the rows holds a %1; arg() would print a warning for
    // the others.
    QCOMPARE(port.describePort(2), name + QLatin1Char('\n') + says.replace(QLatin1String("%1"), device));
}

// Asks each button in the two ways an operator can, by tool tip and through the accessibility
// interface, and expects the same text from both. It asks again after a link is made, so a text
// worked out once and kept would fail.
void PortNamesTest::buttonsSayWhatTheirPortIsWhenAsked()
{
    Scratch scratch;
    SampleForm form(scratch.naming());
    form.show();
    auto *com1 = form.findChild<QRadioButton *>(QStringLiteral("COM1"));
    auto *com2 = form.findChild<QRadioButton *>(QStringLiteral("COM2"));
    QVERIFY(com1 && com2);
    // Sends the tool tip event straight to the button, with no waiting for the pointer to rest.
    // The text is read after the event because the button may bring it up to date while handling
    // it.
    const auto ask = [](QRadioButton *button) {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &help);
        return button->toolTip();
    };
    // Said on every visit, briefly; the rest when asked.
    const auto accessibleText = [](QRadioButton *button, QAccessible::Text text) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        return accessible ? accessible->text(text) : QStringLiteral("(no interface)");
    };
    const auto described = [&](QRadioButton *button) {
        return accessibleText(button, QAccessible::Description);
    };
    const auto helped = [&](QRadioButton *button) { return accessibleText(button, QAccessible::Help); };

    // Both %1 in the text are replaced by the one arg() call, giving the path and then the
    // sentence about it.
    const auto nothingAt = [&scratch](const char *name) {
        const QString path = scratch.path(QLatin1String(name));
        return QStringLiteral("%1\nNothing is there now: %1 does not exist.").arg(path);
    };
    // A screen reader's first look, before any focus or tool tip.
    QCOMPARE(described(com1), scratch.path(QStringLiteral("ttyS0")));
    QCOMPARE(described(com2), scratch.path(QStringLiteral("ttyS1")));
    QCOMPARE(helped(com1), nothingAt("ttyS0"));
    QCOMPARE(helped(com2), nothingAt("ttyS1"));
    QCOMPARE(ask(com1), nothingAt("ttyS0"));
    QCOMPARE(ask(com2), nothingAt("ttyS1"));

    // An adapter given the name later: the next look says so, either way.
    QVERIFY(scratch.file(QStringLiteral("ttyUSB0")));
    QVERIFY(scratch.link(QStringLiteral("com2"), scratch.path(QStringLiteral("ttyUSB0"))));
    const QString adapter =
        QStringLiteral("%1 \u2192 %2\nThe system lists no serial port there now.")
            .arg(scratch.path(QStringLiteral("com2")), scratch.path(QStringLiteral("ttyUSB0")));
    // The brief description is the first line of the full text, so the arrow form is expected here
    // and the remark about the system's list is not.
    QCOMPARE(described(com2), adapter.section(QLatin1Char('\n'), 0, 0));
    QCOMPARE(helped(com2), adapter);
    QCOMPARE(ask(com2), adapter);

    // Still a radio button to assistive tools: its name, its state, its press.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(com1);
    QCOMPARE(accessible->role(), QAccessible::RadioButton);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Serial Port 1"));
    QVERIFY(!accessible->state().checked);
    // The form starts with port 2 chosen, which makes the press on port 1 below a real change.
    QVERIFY(QAccessible::queryAccessibleInterface(com2)->state().checked);
    QVERIFY(accessible->actionInterface());
    // A press through the interface must do what a click does: check the button and also move the
    // form's selected port.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(accessible->state().checked);
    QCOMPARE(form.selectedPort(), qint16(1));
    // The captions stay as they are.
    QCOMPARE(com1->text(), QStringLiteral("Serial Port 1"));
    QCOMPARE(com2->text(), QStringLiteral("Serial Port 2"));
}

// Uses the form as it starts, with port 2 chosen and an empty scratch directory, so the send fails
// on ttyS1.
void PortNamesTest::failureCanBeCopiedFromItsDialog()
{
    Scratch scratch;
    SampleForm form(scratch.naming());
    form.show();
    auto *button = form.findChild<QPushButton *>(QStringLiteral("SendCommand"));
    const auto dialogs = dialogsClosedDuring([button] { button->click(); });
    QVERIFY2(dialogs.size() == 1, qPrintable(textsOf(dialogs)));
    const QString text = dialogs.front().text;
    const Qt::TextInteractionFlags flags = dialogs.front().textFlags;

    QVERIFY2(flags & Qt::TextSelectableByMouse, qPrintable(text));
    QVERIFY2(flags & Qt::TextSelectableByKeyboard, qPrintable(text));
    QVERIFY2(text.contains(scratch.path(QStringLiteral("ttyS1"))), qPrintable(text));
    // The ports there are come with the failure: this machine's, each by its path.
    const QList<SystemPort> ports = systemPorts();
    // The form lists the real ports of the machine, which may have none. Both outcomes are
    // accepted, each with its own opening words.
    QVERIFY2(text.contains(ports.isEmpty() ? QStringLiteral("The system has no serial ports now.")
                                           : QStringLiteral("Serial ports on this computer now:\n")),
             qPrintable(text));
    // The newline in front ties the match to the start of a line in the listing, so a path named
    // in the middle of a sentence doesn't count.
    for (const SystemPort &port : ports)
        QVERIFY2(text.contains(QLatin1Char('\n') + port.path), qPrintable(text));
}

// Follows one alias through the window: used once, gone, told of on the button, refused on
// sending, and given up only by a click on the port that is already chosen.
void PortNamesTest::windowTellsOfAGoneAliasUntilChosenAnew()
{
    SimulatedDevice adapter;
    adapter.setResponder(echoOk);
    SimulatedDevice uart;
    uart.setResponder(echoOk);
    Scratch scratch;
    QVERIFY(scratch.link(QStringLiteral("com2"), adapter.path()));
    QVERIFY(scratch.link(QStringLiteral("ttyS1"), uart.path()));
    SampleForm form(scratch.naming());
    form.show();
    auto *entry = form.findChild<CommandEntry *>(QStringLiteral("SendingCommand"));
    auto *send = form.findChild<QPushButton *>(QStringLiteral("SendCommand"));
    auto *com1 = form.findChild<PortButton *>(QStringLiteral("COM1"));
    auto *com2 = form.findChild<PortButton *>(QStringLiteral("COM2"));
    // findChild() gives null for a name or type that doesn't fit, and every pointer here is used
    // below.
    QVERIFY(entry && send && com1 && com2);
    entry->setText(QStringLiteral("MOVE 10"));
    // No dialog means the send went through. It also makes the form's port remember com2, which
    // the texts below depend on.
    QVERIFY(dialogsClosedDuring([send] { send->click(); }).empty());
    QTRY_COMPARE(adapter.received(), QByteArray("MOVE 10\r\n"));

    QVERIFY(scratch.remove(QStringLiteral("com2")));
    const QString alias =
        QStringLiteral("%1 \u2192 %2").arg(scratch.path(QStringLiteral("com2")), adapter.path());
    // Names ttyS1 because that is what the number would stand for once the memory of com2 is
    // dropped.
    const QString anew = QStringLiteral("Or choose another device for it: click \"Serial Port 2\" once more "
                                        "while it is chosen, and it stands for %1.")
                             .arg(scratch.path(QStringLiteral("ttyS1")));
    const QString gone =
        QStringLiteral("%1 at the last exchange, gone now: is the adapter unplugged?").arg(alias);
    // Three lines: what happened, what brings the port back, and how to choose otherwise. The
    // accessible description below is the first of them alone.
    QCOMPARE(com2->description(),
             QStringLiteral("%1\nThe port uses it again as soon as %2 is back.\n%3")
                 .arg(gone, scratch.path(QStringLiteral("com2")), anew));
    // A screen reader's brief look says so too.
    QCOMPARE(QAccessible::queryAccessibleInterface(com2)->text(QAccessible::Description), gone);
    // Going to the other port and back is no new choice.
    com1->click();
    // This click moves the choice from port 1 to port 2, so the button wasn't checked before it.
    // That sets it apart from the click further down, which finds the button checked already.
    com2->click();
    const auto dialogs = dialogsClosedDuring([send] { send->click(); });
    QVERIFY2(dialogs.size() == 1, qPrintable(textsOf(dialogs)));
    const QString text = dialogs.front().text;
    QVERIFY2(text.startsWith(QStringLiteral("At its last exchange this port stood for %1,").arg(alias)),
             qPrintable(text));
    QVERIFY2(text.contains(anew), qPrintable(text));
    // The dialog ends with the system's own error text, after the port's caption and both paths as
    // they were at the last exchange.
    QVERIFY2(text.endsWith(QStringLiteral("Serial Port 2 (%1): No such file or directory").arg(alias)),
             qPrintable(text));

    // Port 2 is chosen already, so this click counts as choosing it anew: com2 is forgotten and
    // the next send goes to ttyS1.
    com2->click();
    QVERIFY(dialogsClosedDuring([send] { send->click(); }).empty());
    QTRY_COMPARE(uart.received(), QByteArray("MOVE 10\r\n"));
    // Still the one command from the start: neither the refused send nor the one after the new
    // choice reached the adapter.
    QCOMPARE(adapter.received(), QByteArray("MOVE 10\r\n"));
}

// With Qt Widgets in the build this main() creates a QApplication, which the forms need. The moc
// file is included after it because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(PortNamesTest)
#include "tst_portnames.moc"
