// Every way a port can fail ends the exchange with one error that says what is
// really the case, sends nothing it should not, and leaves no descriptor open.
#include "fixture.h"
#include "lockfile.h"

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
                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                            | QFileDevice::ExeOther;
        if (!m_dir.isValid() || !QFile::setPermissions(m_dir.path(), everyone)
            || !QFile::copy(QStringLiteral(PORTCLIENT), m_client)
            || !QFile::setPermissions(m_client, everyone)) {
            m_whyNot = QStringLiteral("cannot copy the helper to a directory everyone may read");
            return;
        }
        QProcess probe;
        probe.start(m_setpriv, command({}) + QStringList{m_client});
        probe.waitForFinished();
        if (probe.exitCode() != 2) {
            m_whyNot = QStringLiteral("the unprivileged user cannot run the helper: %1")
                           .arg(QString::fromLocal8Bit(probe.readAllStandardError()).trimmed());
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
    QString send(const QString &path, const QStringList &groups = {}) const
    {
        QProcess client;
        client.start(m_setpriv, command(groups).mid(1) + QStringList{m_client, QStringLiteral("send"),
                                                                      path, QStringLiteral("Q:")});
        client.waitForFinished();
        return QString::fromLocal8Bit(client.readAllStandardOutput() + client.readAllStandardError())
            .trimmed();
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
    // A missing port says which ports there are instead.
    QCOMPARE(error->details().isEmpty(), kind != Kind::NotFound);
    QVERIFY(!port.isOpen());
    QCOMPARE(openDescriptors(), before);
}

void PortFailuresTest::deviceThatDoesNotAnswer_data()
{
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("a device that does not answer") << false << Kind::Lost
                                                   << "The device is not answering, or it was disconnected";
    QTest::newRow("a built-in UART without hardware") << true << Kind::NotFound
                                                      << "no serial port hardware behind";
}

void PortFailuresTest::deviceThatDoesNotAnswer()
{
    QFETCH(bool, builtIn);
    QFETCH(Kind, kind);
    QFETCH(QString, says);
    // A pseudo-terminal not yet unlocked answers every open with EIO, as a
    // device does that has stopped answering or a /dev/ttyS* without a UART.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master != -1 && ::grantpt(master) == 0);
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    QString path = QString::fromLocal8Bit(::ptsname(master));
    QTemporaryDir scratch;
    if (builtIn) {
        struct stat node{};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &node) == 0);
        path = scratch.filePath(QStringLiteral("ttyS1"));
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, node.st_rdev) == -1)
            QSKIP(qPrintable(QStringLiteral("cannot make a device node here: %1").arg(qt_error_string())));
        // On a file system mounted nodev the node opens with EACCES instead.
        const int probe = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const int why = errno;
        if (probe != -1)
            ::close(probe);
        if (probe != -1 || why != EIO) {
            QSKIP(qPrintable(QStringLiteral("a device node in %1 does not open as the line does: %2")
                                 .arg(scratch.path(), qt_error_string(probe != -1 ? 0 : why))));
        }
    }
    SerialPort port([path](qint16) { return path; }, [] { return QList<SystemPort>(); });
    const int before = openDescriptors();

    const auto error = failureOf(port, 2, QStringLiteral("Q:"));

    QVERIFY2(error && error->kind() == kind, whatOf(error));
    QVERIFY2(error->sentence().contains(says), whatOf(error));
    QVERIFY2(!error->sentence().contains(QStringLiteral("not a serial port")), whatOf(error));
    QCOMPARE(error->reason(), qt_error_string(EIO));
    if (builtIn)
        QVERIFY2(error->details().contains(QStringLiteral("no serial ports now")), whatOf(error));
    QVERIFY(!port.isOpen());
    QCOMPARE(openDescriptors(), before);
}

void PortFailuresTest::permissionDenied_data()
{
    QTest::addColumn<QString>("group");       // "" a temporary group that lists the user
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("groups");  // the helper's own groups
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
    const bool temporary = group.isEmpty();
    if (temporary)
        group = QStringLiteral("serialtest%1").arg(::getpid());
    const auto dropGroup = qScopeGuard([temporary, group] {
        if (temporary)
            QProcess::execute(QStringLiteral("groupdel"), {group});
    });
    if (temporary) {
        const int made = QProcess::execute(QStringLiteral("groupadd"), {group});
        const int listed = QProcess::execute(QStringLiteral("gpasswd"),
                                             {QStringLiteral("-a"), QStringLiteral("nobody"), group});
        if (made != 0 || listed != 0)
            QSKIP("cannot make a temporary group that lists the unprivileged user");
    }
    SimulatedDevice device;
    const QByteArray node = QFile::encodeName(device.path());
    const ::group *owner = ::getgrnam(group.toLocal8Bit().constData());
    QVERIFY2(owner, qPrintable(group));
    QVERIFY(::chown(node.constData(), 0, owner->gr_gid) == 0);
    QVERIFY(::chmod(node.constData(), mode_t(mode)) == 0);

    const QString outcome = nobody.send(device.path(), groups);

    QVERIFY2(outcome.startsWith(failed(Kind::PermissionDenied)), qPrintable(outcome));
    for (const QString &part : says)
        QVERIFY2(outcome.contains(part), qPrintable(outcome));
    for (const QString &part : never)
        QVERIFY2(!outcome.contains(part), qPrintable(outcome));
    QCOMPARE(device.received(), QByteArray());
}

void PortFailuresTest::portHeldByAnotherProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<QString>("says");
    QTest::newRow("Qt SerialPort's lock file") << "qt" << false << "its lock file is /";
    QTest::newRow("an advisory lock (flock)") << "flock" << false
                                              << "holds the lock that terminal programs take";
    QTest::newRow("exclusive mode, without a lock file") << "exclusive" << true
                                                         << "has this serial port open";
}

void PortFailuresTest::portHeldByAnotherProgram()
{
    QFETCH(QString, how);
    QFETCH(bool, unprivileged);
    QFETCH(QString, says);
    const Nobody nobody;
    if (unprivileged && !nobody.whyNot().isEmpty())
        QSKIP(qPrintable(nobody.whyNot()));
    SimulatedDevice device;
    device.setResponder(echoOk);
    SerialPort port(lineOf(device));
    // Root passes exclusive mode by; another user does not.
    if (unprivileged)
        QVERIFY(::chmod(QFile::encodeName(device.path()).constData(), 0666) == 0);
    {
        PortHolder other(device.path(), how, unprivileged ? nobody.command({}) : QStringList());
        QVERIFY2(other.holding(), other.said().constData());

        QString outcome;
        if (unprivileged) {
            outcome = nobody.send(device.path());
        } else {
            const auto error = failureOf(port, 1, QStringLiteral("Q:1"));
            QVERIFY2(error, "no error");
            outcome = failed(error->kind()) + error->sentence();
        }
        QVERIFY2(outcome.startsWith(failed(Kind::InUse)), qPrintable(outcome));
        QVERIFY2(outcome.contains(says), qPrintable(outcome));
        // The other program is named, as the system knows it.
        QVERIFY2(outcome.contains(QStringLiteral("portclient (process %1)").arg(other.pid)),
                 qPrintable(outcome));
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
        const int other = ::open(QFile::encodeName(device.path()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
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
    QVERIFY2(*refused == EWOULDBLOCK, qPrintable(*refused ? qt_error_string(*refused)
                                                          : QStringLiteral("the lock was free")));
}

void PortFailuresTest::lockFileInTheWay_data()
{
    // The process a stale lock file names: one that has ended, or a running one
    // of another program (its number used again); none: no lock file at all.
    QTest::addColumn<QString>("holder");
    QTest::newRow("a stale lock file of another user") << "ended";
    QTest::newRow("a lock file whose process number runs another program now") << "reused";
    QTest::newRow("no lock directory may be written") << "none";
}

void PortFailuresTest::lockFileInTheWay()
{
    QFETCH(QString, holder);
    const bool stale = holder != QLatin1String("none");
    const Nobody nobody;
    if (!nobody.whyNot().isEmpty())
        QSKIP(qPrintable(nobody.whyNot()));
    SimulatedDevice device;
    const LockFile lock = lockFileOf(device.path());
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
        file.write(QByteArray::number(pid) + "\nportclient\n"
                   + QSysInfo::machineHostName().toLocal8Bit() + '\n');
        file.close();
        const auto removeLock = qScopeGuard([&lock] { QFile::remove(lock.path); });
        QVERIFY(::chmod(QFile::encodeName(device.path()).constData(), 0666) == 0);
        outcome = nobody.send(device.path());
        says << lock.path << QStringLiteral("sudo rm '%1'").arg(lock.path)
             << QStringLiteral("Nothing is using the port");
    } else {
        // Every lock directory read-only, for one child in its own mount namespace;
        // bound read-only onto itself, so that a build tree below one stays there.
        QStringList directories;
        for (const QString &directory : lockDirectories()) {
            if (QFileInfo(directory).isDir())
                directories << directory;
        }
        QProcess client;
        client.start(QStringLiteral("unshare"),
                     QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                 QStringLiteral("c=$1 p=$2; shift 2; for d; do mount --bind \"$d\" \"$d\" && "
                                                "mount -o remount,bind,ro \"$d\" || exit 99; done; "
                                                "exec \"$c\" send \"$p\" Q:"),
                                 QStringLiteral("sh"), QStringLiteral(PORTCLIENT), device.path()}
                         + directories);
        QVERIFY(client.waitForFinished());
        if (client.exitCode() != 0) {
            QSKIP(qPrintable(QStringLiteral("cannot make the lock directories read-only in a mount "
                                            "namespace here: %1")
                                 .arg(QString::fromLocal8Bit(client.readAllStandardError()).trimmed())));
        }
        outcome = QString::fromLocal8Bit(client.readAllStandardOutput()).trimmed();
        says << QStringLiteral("No lock directory may be written") << lockDirectories();
    }
    QVERIFY2(outcome.startsWith(failed(Kind::LockFile)), qPrintable(outcome));
    for (const QString &part : says)
        QVERIFY2(outcome.contains(part), qPrintable(outcome));
    QVERIFY2(!outcome.contains(QStringLiteral("Another program")), qPrintable(outcome));
    QCOMPARE(device.received(), QByteArray());
}

void PortFailuresTest::unsendableCommandIsRefusedBeforeTheOpen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("one byte over the transmit buffer")
        << QString(511, QLatin1Char('x')) << Kind::TooLong << QStringLiteral("513 bytes");
    QTest::newRow("euro sign") << QStringLiteral("Q:5 \u20AC") << Kind::NotLatin1
                               << QStringLiteral("U+20AC");
    QTest::newRow("character beyond the BMP") << QStringLiteral("Q:\U0001F600") << Kind::NotLatin1
                                              << QStringLiteral("U+1F600");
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
