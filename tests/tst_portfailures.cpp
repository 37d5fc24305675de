// Every way a port can fail ends the exchange with one error that says what is
// really the case, sends nothing it should not, and leaves no descriptor open.
#include "fixture.h"
#include "lockfile.h"
#include "runprogram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Kind = PortError::Kind;

Q_DECLARE_METATYPE(PortError::Kind)
using QPairIntInt = QPair<int, int>;

namespace {

// The test helper run as the unprivileged user 65534, from a copy it may
// reach (a build tree under a private home is out of its reach).
class Nobody
{
public:
    Nobody()
    {
        if (::geteuid() != 0) {
            m_whyNot = QStringLiteral("only root can build devices of other owners and run a "
                                      "helper as another user");
            return;
        }
        m_setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (m_setpriv.isEmpty()) {
            m_whyNot = QStringLiteral("setpriv is not installed");
            return;
        }
        m_client = m_dir.filePath(QStringLiteral("portclient"));
        const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        if (!m_dir.isValid() || !QFile::setPermissions(m_dir.path(), everyone)
            || !QFile::copy(QStringLiteral(PORTCLIENT), m_client)
            || !QFile::setPermissions(m_client, everyone)) {
            m_whyNot = QStringLiteral("cannot copy the helper to a directory everyone may read");
            return;
        }
        const Ran probe = runToEnd(command({}) + QStringList{m_client});
        if (!probe.exited(2)) {
            m_whyNot = QStringLiteral("the unprivileged user cannot run the helper: %1")
                           .arg(QString::fromLocal8Bit(probe.err).trimmed());
        }
    }

    QString whyNot() const { return m_whyNot; }

    // setpriv and its options, up to the program to run.
    QStringList command(const QStringList &groups) const
    {
        return {m_setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                groups.isEmpty() ? QStringLiteral("--clear-groups")
                                 : QStringLiteral("--groups=") + groups.join(QLatin1Char(','))};
    }

    // One exchange as that user: "ok <reply>" or "error <kind> <sentence>".
    // `binds` are pairs of files, each bound over the next in a mount namespace
    // of the helper's own, so that the machine never sees them.
    QString send(const QString &path, const QStringList &groups = {}, const QStringList &binds = {}) const
    {
        const Ran client =
            runToEnd(QStringList{QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("sh"),
                                 QStringLiteral("-c"),
                                 QStringLiteral("while [ \"$1\" != -- ]; do mount --bind \"$1\" \"$2\" || "
                                                "exit 99; shift 2; done; shift; exec \"$@\""),
                                 QStringLiteral("sh")}
                     + binds + QStringList{QStringLiteral("--")} + command(groups)
                     + QStringList{m_client, QStringLiteral("send"), path, QStringLiteral("Q:")});
        return QString::fromLocal8Bit(client.out + client.err).trimmed();
    }

private:
    QTemporaryDir m_dir;
    QString m_setpriv;
    QString m_client;
    QString m_whyNot;
};

QString failed(Kind kind)
{
    return QStringLiteral("error %1 ").arg(int(kind));
}

} // namespace

class PortFailuresTest : public QObject
{
    Q_OBJECT

private slots:
    void unusableDevice_data();
    void unusableDevice();
    void deviceThatDoesNotAnswer_data();
    void deviceThatDoesNotAnswer();
    void permissionDenied_data();
    void permissionDenied();
    void portHeldByAnotherProgram_data();
    void portHeldByAnotherProgram();
    void portIsLockedDuringTheExchange();
    void pseudoTerminalLeftExclusive_data();
    void pseudoTerminalLeftExclusive();
    void lockFileInTheWay_data();
    void lockFileInTheWay();
    void unsendableCommandIsRefusedBeforeTheOpen_data();
    void unsendableCommandIsRefusedBeforeTheOpen();
};

void PortFailuresTest::unusableDevice_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("no such device") << "/dev/no-such-serial-port" << Kind::NotFound;
    QTest::newRow("below a file that is no directory") << "/dev/null/ttyS0" << Kind::NotFound;
    QTest::newRow("not a terminal") << "/dev/null" << Kind::NotSerial;
    QTest::newRow("a directory") << "/tmp" << Kind::NotSerial;
    QTest::newRow("a regular file") << QString() << Kind::NotSerial;
}

void PortFailuresTest::unusableDevice()
{
    QFETCH(QString, path);
    QFETCH(Kind, kind);
    QTemporaryFile file;
    if (path.isEmpty()) {
        QVERIFY(file.open());
        path = file.fileName();
    }
    SerialPort port([path](qint16) { return path; });
    const int before = openDescriptors();

    const auto error = failureOf(port, 2, QStringLiteral("Q:"));

    QVERIFY2(error && error->kind() == kind, whatOf(error));
    QCOMPARE(error->portNumber(), qint16(2));
    QCOMPARE(error->portName(), QStringLiteral("Serial Port 2"));
    QCOMPARE(error->devicePath(), path);
    QCOMPARE(error->targetPath(), path);
    QVERIFY2(!error->reason().isEmpty(), whatOf(error));
    QVERIFY2(!error->sentence().isEmpty(), whatOf(error));
    if (kind == Kind::NotSerial)
        QCOMPARE(error->sentence(), QStringLiteral("This device is not a serial port."));
    // A missing port says which ports there are instead.
    QCOMPARE(error->details().isEmpty(), kind != Kind::NotFound);
    QVERIFY(!port.isOpen());
    QCOMPARE(openDescriptors(), before);
}

void PortFailuresTest::deviceThatDoesNotAnswer_data()
{
    // node: the device's major and minor numbers, or {-1, -1} for a
    // pseudo-terminal not yet unlocked, which answers every open with EIO as a
    // device does that has stopped answering; name: the node's file name.
    QTest::addColumn<QPair<int, int>>("node");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("errnum");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("a device that does not answer (EIO)")
        << qMakePair(-1, -1) << QString() << EIO << Kind::NotAnswering
        << "The device is not answering, or it was disconnected";
    QTest::newRow("a built-in UART without hardware (EIO)")
        << qMakePair(-1, -1) << "ttyS1" << EIO << Kind::NoHardware << "No serial port hardware answers at";
    // Major 60 is for local use: no driver of a stock kernel takes it.
    QTest::newRow("a node with no driver behind it (ENXIO)")
        << qMakePair(60, 0) << "ttyS1" << ENXIO << Kind::NoHardware << "No serial port hardware answers at";
    // A misc minor for local use: the misc driver has no device there.
    QTest::newRow("a driver without that device (ENODEV)")
        << qMakePair(10, 242) << "ttyUSB7" << ENODEV << Kind::NoHardware
        << "No serial port hardware answers at";
}

void PortFailuresTest::deviceThatDoesNotAnswer()
{
    QFETCH(QPairIntInt, node);
    QFETCH(QString, name);
    QFETCH(int, errnum);
    QFETCH(Kind, kind);
    QFETCH(QString, says);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master != -1 && ::grantpt(master) == 0);
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    QString path = QString::fromLocal8Bit(::ptsname(master));
    QTemporaryDir scratch;
    if (!name.isEmpty()) {
        dev_t number = ::makedev(node.first, node.second);
        if (node.first == -1) {
            struct stat pty
            {
            };
            QVERIFY(::stat(QFile::encodeName(path).constData(), &pty) == 0);
            number = pty.st_rdev;
        }
        path = scratch.filePath(name);
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, number) == -1)
            QSKIP(qPrintable(QStringLiteral("cannot make a device node here: %1").arg(qt_error_string())));
        // On a file system mounted nodev the node opens with EACCES instead.
        const int probe = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const int why = errno;
        if (probe != -1)
            ::close(probe);
        if (probe != -1 || why != errnum) {
            QSKIP(qPrintable(QStringLiteral("a device node in %1 does not open as it should here: %2")
                                 .arg(scratch.path(), qt_error_string(probe != -1 ? 0 : why))));
        }
    }
    // The system lists the node itself and a port beside it: the operator is
    // shown where to go instead, and no rule making the node what it is.
    const QString other = scratch.filePath(QStringLiteral("ttyUSB0"));
    QFile otherNode(other);
    QVERIFY(otherNode.open(QIODevice::WriteOnly));
    const QList<SystemPort> ports{
        {path, {}, {}, {}, 0, 0, {}},
        {other, QStringLiteral("USB Serial"), {}, {}, 0x2341, 0x0043, QStringLiteral("3-2:1.0")}};
    SerialPort port([path](qint16) { return path; }, NetworkLine(), [ports] { return ports; });
    const int before = openDescriptors();

    const auto error = failureOf(port, 2, QStringLiteral("Q:"));

    QVERIFY2(error && error->kind() == kind, whatOf(error));
    QVERIFY2(error->sentence().contains(says), whatOf(error));
    QVERIFY2(!error->sentence().contains(QStringLiteral("not a serial port")), whatOf(error));
    QCOMPARE(error->systemError(), errnum);
    QCOMPARE(error->reason(), qt_error_string(errnum));
    if (kind == Kind::NoHardware) {
        QVERIFY2(error->sentence().contains(path), whatOf(error));
        QVERIFY2(error->details().contains(
                     QStringLiteral("SUBSYSTEM==\"tty\", KERNELS==\"3-2:1.0\", SYMLINK+=\"com2\"")),
                 whatOf(error));
        QVERIFY2(error->details().contains(QStringLiteral("%1\n    (Serial Port 2 now)\n").arg(path)),
                 whatOf(error));
    }
    QVERIFY(!port.isOpen());
    QCOMPARE(openDescriptors(), before);
}

void PortFailuresTest::permissionDenied_data()
{
    QTest::addColumn<QString>("group"); // "" a temporary group that lists the user
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("groups"); // the helper's own groups
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<QStringList>("never");
    const QStringList noGroups;
    QTest::newRow("only the owner, root:root 0600")
        << "root" << 0600 << noGroups
        << QStringList{"only its owner, root, may", "crw------- root:root", "administrator", "MODE="}
        << QStringList{"join", "Join", "group \"root\""};
    QTest::newRow("the group may only read, root:dialout 0640")
        << "dialout" << 0640 << noGroups
        << QStringList{"only its owner, root, may", "crw-r----- root:dialout", "administrator"}
        << QStringList{"Join", "adduser"};
    QTest::newRow("the group may only read, the user in it, root:dialout 0640")
        << "dialout" << 0640 << QStringList{"dialout"}
        << QStringList{"only its owner, root, may", "crw-r----- root:dialout", "administrator"}
        << QStringList{"Join", "lock file"};
    QTest::newRow("the group may only write, root:tty 0620")
        << "tty" << 0620 << noGroups
        << QStringList{"only its owner, root, may", "crw--w---- root:tty", "administrator"}
        << QStringList{"Join", "\"tty\""};
    QTest::newRow("nobody may, root:dialout 0000, user in dialout")
        << "dialout" << 0 << QStringList{"dialout"}
        << QStringList{"nobody but the administrator may", "c--------- root:dialout"}
        << QStringList{"Join", "must be in"};
    QTest::newRow("the group may, the user is not in it")
        << "dialout" << 0660 << noGroups
        << QStringList{"Only members of the group \"dialout\"", "sudo adduser nobody dialout",
                       "log out and log in again"}
        << QStringList{"administrator"};
    QTest::newRow("the user joined the group after this session started")
        << "" << 0660 << noGroups
        << QStringList{"this session started before you joined it", "Log out and log in again"}
        << QStringList{"adduser", "administrator"};
}

void PortFailuresTest::permissionDenied()
{
    QFETCH(QString, group);
    QFETCH(int, mode);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, says);
    QFETCH(QStringList, never);
    const Nobody nobody;
    if (!nobody.whyNot().isEmpty())
        QSKIP(qPrintable(nobody.whyNot()));
    SimulatedDevice device;
    const QByteArray node = QFile::encodeName(device.path());
    gid_t gid = 0;
    QStringList binds;
    QTemporaryFile groupList;
    if (group.isEmpty()) {
        // A group that lists the user, in a copy of /etc/group that only the
        // helper sees, bound over the real one in its own mount namespace.
        gid = 64000;
        while (::getgrgid(gid))
            ++gid;
        QFile real(QStringLiteral("/etc/group"));
        QVERIFY(real.open(QIODevice::ReadOnly) && groupList.open());
        groupList.write(real.readAll());
        groupList.write(QStringLiteral("serialtest:x:%1:nobody\n").arg(gid).toLatin1());
        groupList.close();
        QVERIFY(QFile::setPermissions(groupList.fileName(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        binds << groupList.fileName() << QStringLiteral("/etc/group");
    } else {
        const ::group *owner = ::getgrnam(group.toLocal8Bit().constData());
        QVERIFY2(owner, qPrintable(group));
        gid = owner->gr_gid;
    }
    QVERIFY(::chown(node.constData(), 0, gid) == 0);
    QVERIFY(::chmod(node.constData(), mode_t(mode)) == 0);

    const QString outcome = nobody.send(device.path(), groups, binds);

    QVERIFY2(outcome.startsWith(failed(Kind::PermissionDenied)), qPrintable(outcome));
    for (const QString &part : says)
        QVERIFY2(outcome.contains(part), qPrintable(outcome));
    for (const QString &part : never)
        QVERIFY2(!outcome.contains(part), qPrintable(outcome));
    QCOMPARE(device.received(), QByteArray());
}

void PortFailuresTest::portHeldByAnotherProgram_data()
{
    // holder: the name the other program runs under; ModemManager probes new
    // serial devices for modems and holds them for seconds.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("says");
    QTest::newRow("Qt SerialPort's lock file") << "qt" << false << "portclient"
                                               << "its lock file is /";
    QTest::newRow("an advisory lock (flock)") << "flock" << false << "portclient"
                                              << "holds the lock that terminal programs take";
    QTest::newRow("exclusive mode, without a lock file") << "exclusive" << true << "portclient"
                                                         << "has this serial port open";
    // The kernel cuts a process's name to 15 characters: the whole name is told.
    QTest::newRow("a program of a long name, by its lock file") << "qt" << false << "a-terminal-program"
                                                                << "its lock file is /";
    QTest::newRow("a program of a long name, by an advisory lock")
        << "flock" << false << "a-terminal-program"
        << "holds the lock that terminal programs take";
    QTest::newRow("a program of a long name, in exclusive mode")
        << "exclusive" << true << "a-terminal-program"
        << "has this serial port open";
    QTest::newRow("ModemManager, by an advisory lock") << "flock" << false << "ModemManager"
                                                       << "which looks for modems";
    QTest::newRow("ModemManager, in exclusive mode") << "exclusive" << true << "ModemManager"
                                                     << "which looks for modems";
}

void PortFailuresTest::portHeldByAnotherProgram()
{
    QFETCH(QString, how);
    QFETCH(bool, unprivileged);
    QFETCH(QString, holder);
    QFETCH(QString, says);
    const Nobody nobody;
    if (unprivileged && !nobody.whyNot().isEmpty())
        QSKIP(qPrintable(nobody.whyNot()));
    // The helper under the holder's name, where every user may run it.
    QTemporaryDir named;
    const QString program = named.filePath(holder);
    QVERIFY(QFile::setPermissions(named.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadOther | QFileDevice::ExeOther));
    QVERIFY(QFile::copy(QStringLiteral(PORTCLIENT), program));
    QVERIFY(QFile::setPermissions(program,
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther));
    SimulatedDevice device;
    device.setResponder(echoOk);
    SerialPort port(lineOf(device));
    // Root passes exclusive mode by; another user does not.
    if (unprivileged)
        QVERIFY(::chmod(QFile::encodeName(device.path()).constData(), 0666) == 0);
    {
        PortHolder other(device.path(), how, unprivileged ? nobody.command({}) : QStringList(), program);
        QVERIFY2(other.holding(), other.said().constData());

        QString outcome;
        if (unprivileged) {
            outcome = nobody.send(device.path());
        } else {
            const auto error = failureOf(port, 1, QStringLiteral("Q:1"));
            QVERIFY2(error, "no error");
            outcome = failed(error->kind()) + error->report();
        }
        QVERIFY2(outcome.startsWith(failed(Kind::InUse)), qPrintable(outcome));
        QVERIFY2(outcome.contains(says), qPrintable(outcome));
        // The other program is named, as the system knows it.
        QVERIFY2(outcome.contains(QStringLiteral("%1 (process %2)").arg(holder, QString::number(other.pid))),
                 qPrintable(outcome));
        // ModemManager is kept away by a udev rule line for this very device.
        const QString rule = QStringLiteral("    SUBSYSTEM==\"tty\", KERNEL==\"%1\", "
                                            "ENV{ID_MM_DEVICE_IGNORE}=\"1\"")
                                 .arg(QFileInfo(device.path()).fileName());
        QCOMPARE(outcome.split(QLatin1Char('\n')).contains(rule), holder == QLatin1String("ModemManager"));
    }

    // Once the other program lets go, the port works again.
    const auto error = failureOf(port, 1, QStringLiteral("Q:2"));
    QVERIFY2(!error, whatOf(error));
    QTRY_COMPARE(device.received(), QByteArray("Q:2\r\n"));
}

void PortFailuresTest::portIsLockedDuringTheExchange()
{
    // A terminal program that tries the lock while this one has the port gets none.
    SimulatedDevice device;
    device.setResponder(echoOk);
    SerialPort port(lineOf(device));
    std::optional<int> refused; // flock's errno, 0 when it got the lock
    int notOpened = 0;
    QTimer probe;
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const int other =
            ::open(QFile::encodeName(device.path()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (other == -1) {
            notOpened = errno; // exclusive mode kept the open out first
            return;
        }
        refused = ::flock(other, LOCK_SH | LOCK_NB) == 0 ? 0 : errno;
        ::close(other);
    });
    probe.start(0); // runs in the query's pause, with the port open

    const auto error = failureOf(port, 1, QStringLiteral("Q:1"));
    QVERIFY2(!error, whatOf(error));
    if (notOpened)
        QSKIP(qPrintable(QStringLiteral("only root opens a port held in exclusive mode: %1")
                             .arg(qt_error_string(notOpened))));
    QVERIFY2(refused, "the other program did not try during the exchange");
    QVERIFY2(*refused == EWOULDBLOCK,
             qPrintable(*refused ? qt_error_string(*refused) : QStringLiteral("the lock was free")));
}

void PortFailuresTest::pseudoTerminalLeftExclusive_data()
{
    // Who holds the pseudo-terminal's other end: root, whose processes the user
    // may not look into, or the user itself, whose program is then named.
    QTest::addColumn<bool>("ownMaster");
    QTest::newRow("its other end held by another user") << false;
    QTest::newRow("its other end held by the user, who is told which program that is") << true;
}

// A program killed with the port open leaves a pseudo-terminal in exclusive
// mode: every later open by a user but root fails with EBUSY, though nothing
// has it open. The operator is told so, and what clears it.
void PortFailuresTest::pseudoTerminalLeftExclusive()
{
    QFETCH(bool, ownMaster);
    const Nobody nobody;
    if (!nobody.whyNot().isEmpty())
        QSKIP(qPrintable(nobody.whyNot()));
    std::optional<SimulatedDevice> device;
    QProcess master; // the user's own program at the other end: it says the far end's path
    QString path;
    if (ownMaster) {
        master.start(
            nobody.command({}).first(),
            nobody.command({}).mid(1)
                + QStringList{QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                              QStringLiteral("import os, sys, tty; m, s = os.openpty(); tty.setraw(s); "
                                             "print(os.ttyname(s), flush=True); os.close(s); "
                                             "sys.stdin.read()")});
        QVERIFY(master.waitForReadyRead(5000));
        path = QString::fromLocal8Bit(master.readLine()).trimmed();
    } else {
        device.emplace();
        path = device->path();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
    }
    const auto endMaster = qScopeGuard([&master] {
        master.closeWriteChannel();
        master.waitForFinished(5000);
    });
    {
        PortHolder killed(path, QStringLiteral("exclusive"));
        QVERIFY2(killed.holding(), killed.said().constData());
        killed.process.kill();
        QVERIFY(killed.process.waitForFinished(5000));
    }

    const QString outcome = nobody.send(path);

    QVERIFY2(outcome.startsWith(failed(Kind::InUse)), qPrintable(outcome));
    QVERIFY2(outcome.contains(QStringLiteral("the pseudo-terminal is in exclusive mode, most likely left so "
                                             "by a program that had it open and was killed")),
             qPrintable(outcome));
    QVERIFY2(outcome.contains(QStringLiteral("restart the program at its other end")), qPrintable(outcome));
    QVERIFY2(!outcome.contains(QStringLiteral("Another program")), qPrintable(outcome));
    QCOMPARE(outcome.contains(QStringLiteral("python3 (process %1)").arg(master.processId())), ownMaster);
}

void PortFailuresTest::lockFileInTheWay_data()
{
    // The process a stale lock file names: one that has ended, or a running one
    // of another program (its number used again); none: no lock file at all.
    // quoted: the device is a node whose path holds a quote, so that the
    // suggested command must quote it for the shell.
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("quoted");
    QTest::newRow("a stale lock file of another user") << "ended" << false;
    QTest::newRow("a stale lock file of a device whose path holds a quote") << "ended" << true;
    QTest::newRow("a lock file whose process number runs another program now") << "reused" << false;
    QTest::newRow("a lock file in another program's form") << "foreign" << false;
    QTest::newRow("no lock directory may be written") << "none" << false;
}

void PortFailuresTest::lockFileInTheWay()
{
    QFETCH(QString, holder);
    QFETCH(bool, quoted);
    const bool stale = holder != QLatin1String("none");
    const Nobody nobody;
    if (!nobody.whyNot().isEmpty())
        QSKIP(qPrintable(nobody.whyNot()));
    SimulatedDevice device;
    QString path = device.path();
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/it's-XXXXXX"));
    QStringList binds;
    if (quoted) {
        // The line itself, bound over a file of that name for the helper alone.
        path = scratch.filePath(QStringLiteral("ttyS1"));
        QFile stand(path);
        QVERIFY(stand.open(QIODevice::WriteOnly));
        QVERIFY(::chmod(QFile::encodeName(scratch.path()).constData(), 0755) == 0);
        binds << device.path() << path;
    }
    const LockFile lock = lockFileOf(path);
    QVERIFY2(!lock.path.isEmpty() && !lock.exists, qPrintable(lock.path));
    QString outcome;
    QStringList says;
    if (stale) {
        // Left by a program that has ended, as root's: the user may not remove it.
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted());
        const qint64 endedPid = ended.processId(); // 0 once it has finished
        QVERIFY(ended.waitForFinished());
        const qint64 pid = holder == QLatin1String("ended") ? endedPid : QCoreApplication::applicationPid();
        QFile file(lock.path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (holder == QLatin1String("foreign")) {
            file.write("locked by a terminal program\n");
        } else {
            file.write(QByteArray::number(pid) + "\nportclient\n" + QSysInfo::machineHostName().toLocal8Bit()
                       + '\n');
        }
        file.close();
        const auto removeLock = qScopeGuard([&lock] { QFile::remove(lock.path); });
        QVERIFY(::chmod(QFile::encodeName(device.path()).constData(), 0666) == 0);
        outcome = nobody.send(path, {}, binds);
        // Quoted for the shell only where it takes quoting.
        const QString removal = quoted
            ? QStringLiteral("sudo rm '%1'")
                  .arg(QString(lock.path).replace(QLatin1String("'"), QLatin1String("'\\''")))
            : QStringLiteral("sudo rm %1").arg(lock.path);
        if (holder == QLatin1String("foreign"))
            says << lock.path << QStringLiteral("cannot tell which program holds the port");
        else
            says << lock.path << removal << QStringLiteral("Nothing is using the port");
    } else {
        // Every lock directory read-only, for one child in its own mount namespace;
        // bound read-only onto itself, so that a build tree below one stays there.
        QStringList directories;
        for (const QString &directory : lockDirectories()) {
            if (QFileInfo(directory).isDir())
                directories << directory;
        }
        const Ran client =
            runToEnd(QStringList{QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"),
                                 QStringLiteral("-c"),
                                 QStringLiteral("c=$1 p=$2; shift 2; for d; do mount --bind \"$d\" \"$d\" && "
                                                "mount -o remount,bind,ro \"$d\" || exit 99; done; "
                                                "exec \"$c\" send \"$p\" Q:"),
                                 QStringLiteral("sh"), QStringLiteral(PORTCLIENT), device.path()}
                     + directories);
        QVERIFY2(client.ended, client.said());
        if (client.status != 0) {
            QSKIP(qPrintable(QStringLiteral("cannot make the lock directories read-only in a mount "
                                            "namespace here: %1")
                                 .arg(QString::fromLocal8Bit(client.err).trimmed())));
        }
        outcome = QString::fromLocal8Bit(client.out).trimmed();
        says << QStringLiteral("No lock directory may be written") << lockDirectories();
    }
    QVERIFY2(outcome.startsWith(failed(Kind::LockFile)), qPrintable(outcome));
    for (const QString &part : says)
        QVERIFY2(outcome.contains(part), qPrintable(outcome));
    QVERIFY2(!outcome.contains(QStringLiteral("Another program")), qPrintable(outcome));
    // Never advice to remove a lock whose holder may still run.
    if (holder == QLatin1String("foreign"))
        QVERIFY2(!outcome.contains(QStringLiteral("sudo rm")), qPrintable(outcome));
    QCOMPARE(device.received(), QByteArray());
}

void PortFailuresTest::unsendableCommandIsRefusedBeforeTheOpen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("one byte over the transmit buffer")
        << QString(511, QLatin1Char('x')) << Kind::TooLong << QStringLiteral("513 bytes");
    QTest::newRow("euro sign") << QStringLiteral("Q:5 \u20AC") << Kind::NotLatin1 << QStringLiteral("U+20AC");
    QTest::newRow("character beyond the BMP")
        << QStringLiteral("Q:\U0001F600") << Kind::NotLatin1 << QStringLiteral("U+1F600");
    QTest::newRow("LF between two commands")
        << QStringLiteral("Q:POS\nMOVE 500") << Kind::LineBreak << QStringLiteral("LF (0x0A)");
    QTest::newRow("CR at the end") << QStringLiteral("MOVE 1\r") << Kind::LineBreak
                                   << QStringLiteral("CR (0x0D)");
    QTest::newRow("CR LF") << QStringLiteral("STOP\r\nGO") << Kind::LineBreak
                           << QStringLiteral("CR (0x0D) and LF (0x0A)");
    // A combining mark with nothing before it to compose with.
    QTest::newRow("lone combining accent")
        << QStringLiteral("\u0301A") << Kind::NotLatin1 << QStringLiteral("U+0301");
}

void PortFailuresTest::unsendableCommandIsRefusedBeforeTheOpen()
{
    QFETCH(QString, command);
    QFETCH(Kind, kind);
    QFETCH(QString, named);
    SimulatedDevice device;
    device.setResponder(echoOk);
    SerialPort port(lineOf(device));

    const auto error = failureOf(port, 1, command);
    QVERIFY2(error && error->kind() == kind, whatOf(error));
    QVERIFY2(error->reason().contains(named), qPrintable(error->reason()));
    QVERIFY2(error->sentence().contains(QStringLiteral("Nothing was sent")), whatOf(error));

    // Nothing of the refused command reached the line.
    const auto next = failureOf(port, 1, QStringLiteral("Q:next"));
    QVERIFY2(!next, whatOf(next));
    QTRY_COMPARE(device.received(), QByteArray("Q:next\r\n"));
}

QTEST_GUILESS_MAIN(PortFailuresTest)
#include "tst_portfailures.moc"
