#include "native.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

QString kernelName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

QString programName(qint64 pid)
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
}

QString processName(qint64 pid)
{
    QString kernel = kernelName(pid);
    if (kernel.size() < 15)
        return kernel;
    // The whole name is the first word of its command line, or, for a script,
    // the second, after its interpreter; every user may read those. Else its
    // program file's.
    QStringList whole;
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (commandLine.open(QIODevice::ReadOnly)) {
        for (const QByteArray &word : commandLine.readAll().split('\0').mid(0, 2))
            whole << QFileInfo(QFile::decodeName(word)).fileName();
    }
    whole << programName(pid);
    for (const QString &name : whole) {
        if (name.size() > kernel.size() && name.startsWith(kernel))
            return name;
    }
    return kernel;
}

namespace {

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
    return ::poll(&line, 1, 0) == 1 && (line.revents & (POLLHUP | POLLERR));
}

FirstOpen::FirstOpen(const QString &devicePath)
    // Opened as Qt opens it, so that the system's refusal (its errno) is known
    // here, before Qt touches the line. Not blocking: a real UART would otherwise
    // wait here for its carrier.
    : m_handle(::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
    if (m_handle == -1) {
        m_refusal = Refusal{Step::Open, errno};
        return;
    }
    // The port is this exchange's before its lines are touched: a refused
    // exchange leaves the holder's DTR as it is.
    if (::flock(m_handle, LOCK_EX | LOCK_NB) == -1) {
        m_refusal = Refusal{Step::Lock, errno};
        return;
    }
    // Root's open passes another program's exclusive mode by; a pseudo-terminal
    // left exclusive by a program that ended is nobody's, and free to use.
    int exclusive = 0;
    if (::ioctl(m_handle, TIOCGEXCL, &exclusive) == 0 && exclusive && !openersOf(devicePath).isEmpty()) {
        m_refusal = Refusal{Step::Exclusive, EBUSY};
        return;
    }
    // At once: every microsecond DTR stays up is a pulse the device may see.
    // A pseudo-terminal has no modem lines (ENOTTY), nor has a non-terminal.
    int before = 0;
    m_dtrWasUp = ::ioctl(m_handle, TIOCMGET, &before) == 0 && (before & TIOCM_DTR);
    const int dtr = TIOCM_DTR;
    if (::ioctl(m_handle, TIOCMBIC, &dtr) == -1 && errno != ENOTTY && errno != EINVAL) {
        m_refusal = Refusal{Step::LowerDtr, errno};
        return;
    }
    if (!::isatty(m_handle))
        m_refusal = Refusal{Step::Terminal, errno};
}

void FirstOpen::giveBackDtr() const
{
    const int dtr = TIOCM_DTR;
    if (m_handle != -1 && m_dtrWasUp)
        ::ioctl(m_handle, TIOCMBIS, &dtr);
}

FirstOpen::~FirstOpen()
{
    if (m_handle != -1)
        ::close(m_handle);
}

bool isRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

QList<Process> openersOf(const QString &path)
{
    struct stat device
    {
    };
    if (::stat(encoded(path).constData(), &device) == -1)
        return {};
    QList<Process> openers;
    const qint64 self = ::getpid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == self)
            continue;
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            // By the node, not by its name: a container's /dev/pts/0 is another.
            struct stat held
            {
            };
            if (::stat(encoded(fds.filePath(fd)).constData(), &held) == 0 && held.st_dev == device.st_dev
                && held.st_ino == device.st_ino) {
                openers << Process{pid, processName(pid)};
                break;
            }
        }
    }
    return openers;
}

namespace {

// Unix 98 pseudo-terminals: majors 136 to 143, 256 minors each.
constexpr unsigned ptyFirstMajor = 136;
constexpr unsigned ptyLastMajor = 143;

std::optional<unsigned> ptyIndex(const QString &path)
{
    struct stat node
    {
    };
    if (::stat(encoded(path).constData(), &node) == -1 || !S_ISCHR(node.st_mode)
        || major(node.st_rdev) < ptyFirstMajor || major(node.st_rdev) > ptyLastMajor)
        return std::nullopt;
    return (major(node.st_rdev) - ptyFirstMajor) * 256 + minor(node.st_rdev);
}

} // namespace

bool isPseudoTerminal(const QString &path)
{
    return ptyIndex(path).has_value();
}

QList<Process> pseudoTerminalMastersOf(const QString &path)
{
    const std::optional<unsigned> index = ptyIndex(path);
    if (!index)
        return {};
    // A master is a descriptor of ptmx; the kernel tells its pseudo-terminal's
    // number in the descriptor's fdinfo.
    const QByteArray entry = "tty-index:\t" + QByteArray::number(*index) + '\n';
    QList<Process> masters;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &process : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = process.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QDir fds(proc.filePath(process + QStringLiteral("/fd")));
        for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (QFileInfo(QFile::symLinkTarget(fds.filePath(fd))).fileName() != QLatin1String("ptmx"))
                continue;
            QFile info(proc.filePath(QStringLiteral("%1/fdinfo/%2").arg(process, fd)));
            if (info.open(QIODevice::ReadOnly) && info.readAll().contains(entry)) {
                masters << Process{pid, processName(pid)};
                break;
            }
        }
    }
    return masters;
}

QList<Process> advisoryLockersOf(const QString &path)
{
    struct stat node
    {
    };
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
        if (fields.size() < 6 || fields.at(1) != "FLOCK" || fields.at(5) != where)
            continue;
        const qint64 pid = fields.at(4).toLongLong();
        lockers << Process{pid, processName(pid)};
    }
    return lockers;
}

std::optional<NodeAccess> nodeAccess(const QString &path)
{
    struct stat node
    {
    };
    if (::stat(encoded(path).constData(), &node) == -1)
        return std::nullopt;
    NodeAccess access;
    access.mode = node.st_mode & 0777;
    const uid_t uid = ::geteuid();
    access.isOwner = node.st_uid == uid;
    const passwd *owner = ::getpwuid(node.st_uid);
    access.owner = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(node.st_uid);
    const passwd *me = ::getpwuid(uid);
    access.user = me ? QString::fromLocal8Bit(me->pw_name) : QString::number(uid);

    access.inGroup = ::getegid() == node.st_gid;
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    if (!groups.empty() && ::getgroups(int(groups.size()), groups.data()) != -1)
        access.inGroup = access.inGroup || std::count(groups.begin(), groups.end(), node.st_gid);

    const group *nodeGroup = ::getgrgid(node.st_gid);
    access.group = nodeGroup ? QString::fromLocal8Bit(nodeGroup->gr_name) : QString::number(node.st_gid);
    access.listedInGroup = me && me->pw_gid == node.st_gid;
    for (char **member = nodeGroup ? nodeGroup->gr_mem : nullptr; member && *member; ++member)
        access.listedInGroup = access.listedInGroup || (me && std::strcmp(*member, me->pw_name) == 0);

    return access;
}

} // namespace native
