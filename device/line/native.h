#pragma once

#include <QList>
#include <QString>

#include <optional>

// What Qt SerialPort does not do or tell, asked of the operating system directly.
namespace native {

// Bytes the driver still holds for the line (0 where the driver cannot tell).
qint64 outputQueueBytes(int handle);

// Bytes the driver has received and nobody has read yet (0 where it cannot tell).
qint64 inputQueueBytes(int handle);

// Whether the other end has hung up the line.
bool hungUp(int handle);

// The exchange's own first descriptor of the device, opened before anything else
// touches the line and held until destroyed. It takes the advisory lock (flock)
// that terminal programs take on a port they use; once the port is this
// exchange's, it lowers DTR, which opening a real UART raises.
class FirstOpen
{
public:
    // The step that refused, with the system's errno.
    // Exclusive: another program has the device open in exclusive mode, which
    // root's open passes by.
    enum class Step { Open, Lock, Exclusive, LowerDtr, Terminal };
    struct Refusal
    {
        Step step;
        int error;
    };

    explicit FirstOpen(const QString &devicePath);
    ~FirstOpen();
    FirstOpen(const FirstOpen &) = delete;
    FirstOpen &operator=(const FirstOpen &) = delete;

    // Empty when the device is open, locked for us, lowered and a terminal.
    std::optional<Refusal> refusal() const { return m_refusal; }

    // For an exchange refused while another program has the device open: that
    // open raised nothing, so DTR was that program's, and it gets it back.
    void giveBackDtr() const;

    // The descriptor, for watching the line; -1 where the open failed.
    int handle() const { return m_handle; }

private:
    int m_handle = -1;
    std::optional<Refusal> m_refusal;
    bool m_dtrWasUp = false;
};

struct Process
{
    qint64 pid = 0;
    QString name; // from /proc; empty when the system does not say
};

// The name the kernel gives a running process (cut to 15 characters), or empty.
QString kernelName(qint64 pid);

// The name a running process goes by: the kernel's, made whole where the
// kernel cut it; empty where the system does not say.
QString processName(qint64 pid);

// The file name of the program a process runs; empty where this user may not look.
QString programName(qint64 pid);

// Whether a process with this number exists, whoever it belongs to.
bool isRunning(qint64 pid);

// The processes that hold `path` open, among those this user may look into.
QList<Process> openersOf(const QString &path);

// Whether `path` is the far end of a pseudo-terminal (a /dev/pts/N).
bool isPseudoTerminal(const QString &path);

// The processes that hold the other end (the master) of the pseudo-terminal at
// `path`, among those this user may look into.
QList<Process> pseudoTerminalMastersOf(const QString &path);

// The processes holding an advisory lock (flock) on the device at `path`.
QList<Process> advisoryLockersOf(const QString &path);

// Who may use a device node, and where the current process stands.
struct NodeAccess
{
    QString owner;
    QString group;
    uint mode = 0; // permission bits, 0777
    QString user;  // the current user's name
    bool isOwner = false;
    bool inGroup = false;       // the group is among this process's groups
    bool listedInGroup = false; // the system's group list names the user
};

// Empty when `path` cannot be looked at.
std::optional<NodeAccess> nodeAccess(const QString &path);

} // namespace native
