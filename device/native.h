#pragma once

#include <QList>
#include <QString>

#include <optional>

// What Qt SerialPort does not tell, asked of the operating system directly.
namespace native {

// Bytes the driver still holds for the line (0 where the driver cannot tell).
qint64 outputQueueBytes(int handle);

// Bytes the driver has received and nobody has read yet (0 where it cannot tell).
qint64 inputQueueBytes(int handle);

// Whether the other end has hung up the line.
bool hungUp(int handle);

// The advisory lock (flock) that terminal programs take on a port they use,
// taken without waiting on a descriptor of its own, before anything else
// touches the line, and held until destroyed.
class AdvisoryLock
{
public:
    explicit AdvisoryLock(const QString &devicePath);
    ~AdvisoryLock();
    AdvisoryLock(const AdvisoryLock &) = delete;
    AdvisoryLock &operator=(const AdvisoryLock &) = delete;

    // The errno of a refusal: another program holds the lock. 0 when it is ours,
    // or when the device cannot be opened at all (the port's open says why).
    int refusal() const { return m_refusal; }

private:
    int m_handle = -1;
    int m_refusal = 0;
};

struct Process
{
    qint64 pid = 0;
    QString name; // from /proc; empty when the system does not say
};

// The processes that hold `path` open, among those this user may look into.
QList<Process> openersOf(const QString &path);

// The processes holding an advisory lock (flock) on the device at `path`.
QList<Process> advisoryLockersOf(const QString &path);

// Who may use a device node, and where the current process stands.
struct NodeAccess
{
    QString owner;
    QString group;
    uint mode = 0;              // permission bits, 0777
    QString user;               // the current user's name
    bool isOwner = false;
    bool inGroup = false;       // the group is among this process's groups
    bool listedInGroup = false; // the system's group list names the user
};

// Empty when `path` cannot be looked at.
std::optional<NodeAccess> nodeAccess(const QString &path);

// Where Qt SerialPort puts its lock files, in the order it tries them.
QStringList lockDirectories();

// The lock file that Qt SerialPort takes for a device, looked up the way it
// looks: in the first readable lock directory that holds one or may be
// written.
struct LockFile
{
    QStringList directoriesTried;
    QString path;        // empty: no lock directory may be written
    bool exists = false;
    QString owner;       // the user the file belongs to
    bool readable = false;
    qint64 pid = 0;      // the holder it names
    bool holderAlive = false;
    QString holderName;
};

LockFile lockFileOf(const QString &devicePath);

// Whether the error text Qt gave for an open is the system's text for `error`.
bool isSystemError(const QString &text, int error);

} // namespace native
