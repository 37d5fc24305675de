/*
 * Asks the kernel, /proc and the user database about a serial device: its queues, who has it open
 * or locked, who may use it, and the state of its lock file. Apart from AdvisoryLock, which holds
 * a descriptor for its lifetime, the functions only look and keep nothing. Their answers are
 * snapshots that may be outdated on return, and what cannot be read mostly comes back as 0, an
 * empty name or an empty list rather than as an error.
 */
#include "native.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace native {

namespace {

// Empty when the process has ended since its number was found.
QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// The file name of the program a process runs, as Qt's lock files name it;
// empty where this user may not look.
QString programName(qint64 pid)
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

qint64 outputQueueBytes(int handle)
{
    int bytes = 0;
    if (::ioctl(handle, TIOCOUTQ, &bytes) == -1)
        return 0;
    return bytes;
}

qint64 inputQueueBytes(int handle)
{
    int bytes = 0;
    if (::ioctl(handle, FIONREAD, &bytes) == -1)
        return 0;
    return bytes;
}

bool hungUp(int handle)
{
    pollfd line{handle, POLLIN, 0};
    // Waiting input alone also makes poll return 1, so the flags decide. The kernel reports
    // POLLHUP and POLLERR without being asked for them.
    return ::poll(&line, 1, 0) == 1 && (line.revents & (POLLHUP | POLLERR));
}

// O_NOCTTY keeps the line from becoming the controlling terminal. O_CLOEXEC matters for the lock
// too: a started program that inherited the descriptor would keep the lock after this object is
// gone.
AdvisoryLock::AdvisoryLock(const QString &devicePath)
    // Not blocking: a real UART would otherwise wait here for its carrier.
    : m_handle(::open(QFile::encodeName(devicePath).constData(),
                      O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
    // errno is kept at once, before another call can change it. A failed open skips this and
    // leaves the refusal at 0.
    if (m_handle != -1 && ::flock(m_handle, LOCK_EX | LOCK_NB) == -1)
        m_refusal = errno;
}

AdvisoryLock::~AdvisoryLock()
{
    // Closing the descriptor also gives up the lock.
    if (m_handle != -1)
        ::close(m_handle);
}

// `path` must be the device itself, not an alias: the links in /proc name the resolved file and
// are compared as text, so /dev/com2 would not match a process holding /dev/ttyUSB0.
QList<Process> openersOf(const QString &path)
{
    QList<Process> openers;
    const qint64 self = ::getpid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == self)
            continue;
        // For another user's process this directory usually cannot be read; its list is then empty
        // and the process is passed over.
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        // Links to device nodes count as system entries and are listed only with QDir::System.
        for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) == path) {
                openers << Process{pid, processName(pid)};
                // One match is enough: a process with several descriptors on the device is listed
                // once.
                break;
            }
        }
    }
    return openers;
}

QList<Process> advisoryLockersOf(const QString &path)
{
    // /proc/locks names a file by the file system it lies on and its inode, hence st_dev and not
    // the device's own st_rdev. File system 0:5 and inode 300 give "00:05:300". As stat follows
    // links, an alias works here.
    struct stat node{};
    if (::stat(encoded(path).constData(), &node) == -1)
        return {};
    // A line of /proc/locks: "1: FLOCK ADVISORY WRITE <pid> <maj>:<min>:<inode> 0 EOF";
    // waiters carry a "->" before FLOCK.
    const QByteArray where = QStringLiteral("%1:%2:%3")
                                 .arg(major(node.st_dev), 2, 16, QLatin1Char('0'))
                                 .arg(minor(node.st_dev), 2, 16, QLatin1Char('0'))
                                 .arg(node.st_ino)
                                 .toLatin1();
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    QList<Process> lockers;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A waiter has "->" in field 1, so it drops out here together with locks of other kinds.
        // This process is not left out, unlike in openersOf.
        if (fields.size() < 6 || fields.at(1) != "FLOCK" || fields.at(5) != where)
            continue;
        const qint64 pid = fields.at(4).toLongLong();
        lockers << Process{pid, processName(pid)};
    }
    return lockers;
}

std::optional<NodeAccess> nodeAccess(const QString &path)
{
    struct stat node{};
    if (::stat(encoded(path).constData(), &node) == -1)
        return std::nullopt;
    NodeAccess access;
    access.mode = node.st_mode & 0777;
    const uid_t uid = ::geteuid();
    access.isOwner = node.st_uid == uid;
    const passwd *owner = ::getpwuid(node.st_uid);
    access.owner = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(node.st_uid);
    // getpwuid may reuse its buffer, so the owner's name has been copied by now. `me` is read
    // again further down: no other getpwuid call may come before that.
    const passwd *me = ::getpwuid(uid);
    access.user = me ? QString::fromLocal8Bit(me->pw_name) : QString::number(uid);

    // getgroups need not include the effective group, so it is tested by itself.
    access.inGroup = ::getegid() == node.st_gid;
    // With a size of 0 getgroups only returns the count; a failure's -1 is taken as no groups.
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    if (!groups.empty() && ::getgroups(int(groups.size()), groups.data()) != -1)
        access.inGroup = access.inGroup || std::count(groups.begin(), groups.end(), node.st_gid);

    const group *nodeGroup = ::getgrgid(node.st_gid);
    access.group = nodeGroup ? QString::fromLocal8Bit(nodeGroup->gr_name) : QString::number(node.st_gid);
    // The member list usually omits users who have the group as their primary one, so that is
    // compared first. A user added to the group after logging in is listed here while inGroup is
    // still false, until a new login.
    access.listedInGroup = me && me->pw_gid == node.st_gid;
    for (char **member = nodeGroup ? nodeGroup->gr_mem : nullptr; member && *member; ++member)
        access.listedInGroup = access.listedInGroup || (me && std::strcmp(*member, me->pw_name) == 0);

    return access;
}

QStringList lockDirectories()
{
    return {
        QStringLiteral("/var/lock"),       QStringLiteral("/etc/locks"),
        QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
        QStringLiteral("/tmp"),            QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock"),
        QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
}

// A directory is passed over when it is unreadable, or when it neither holds the file nor may be
// written. The first one left settles the answer, so the order of lockDirectories matters.
LockFile lockFileOf(const QString &devicePath)
{
    // Qt SerialPort's file name: the device's name below /dev with every '/' made a '_'.
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.prepend(QLatin1String("LCK.."));

    LockFile lock;
    for (const QString &directory : lockDirectories()) {
        lock.directoriesTried << directory;
        const QFileInfo where(directory);
        const QString file = directory + QLatin1Char('/') + name;
        if (!where.isReadable() || !(QFile::exists(file) || where.isWritable()))
            continue;
        lock.path = file;
        lock.exists = QFile::exists(file);
        // No lock is held: path then tells where the file would be made.
        if (!lock.exists)
            break;
        lock.owner = QFileInfo(file).owner();
        QFile content(file);
        lock.readable = content.open(QIODevice::ReadOnly);
        if (!lock.readable)
            break;
        // Judged stale as Qt judges it: its process has ended, or a process
        // running another program has its number now.
        lock.pid = content.readLine().trimmed().toLongLong();
        const QString program = QFileInfo(QString::fromLocal8Bit(content.readLine().trimmed())).fileName();
        // Signal 0 sends nothing and only tests for the process; EPERM means that it exists but
        // belongs to another user. The test for more than 0 comes first because kill takes 0 and
        // negative numbers as process groups, and unreadable content converts to 0.
        const bool running = lock.pid > 0 && (::kill(pid_t(lock.pid), 0) == 0 || errno == EPERM);
        // Another user's program is not ours to see; its name, cut to 15
        // characters by the kernel, is.
        const QString exe = running ? programName(lock.pid) : QString();
        const QString runs = exe.isEmpty() ? processName(lock.pid) : exe;
        const QString made = exe.isEmpty() ? program.left(15) : program;
        // A name that is missing on either side counts as a match, so doubt leaves the holder
        // alive. If the file names 812 and "minicom" but 812 now runs "bash", the lock is stale.
        lock.holderAlive = running && (runs.isEmpty() || program.isEmpty() || runs == made);
        if (lock.holderAlive)
            lock.holderName = processName(lock.pid);
        break;
    }
    return lock;
}

bool isSystemError(const QString &text, int error)
{
    return text == qt_error_string(error);
}

} // namespace native
