#include "lockfile.h"

#include "native.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

QStringList lockDirectories()
{
    return {QStringLiteral("/var/lock"),
            QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp"),
            QStringLiteral("/var/lock/lockdev"),
            QStringLiteral("/run/lock"),
            QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
}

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
        if (!lock.exists)
            break;
        lock.owner = QFileInfo(file).owner();
        lock.readable = QFile(file).open(QIODevice::ReadOnly);
        QString host;
        QString program;
        // One Qt cannot read either is taken over by Qt once it is old enough.
        lock.understood = lock.readable && QLockFile(file).getLockInfo(&lock.pid, &host, &program);
        if (!lock.understood)
            break;
        // Judged stale as Qt judges it: its process has ended, or a process
        // running another program has its number now.
        program = QFileInfo(program).fileName();
        const bool running = native::isRunning(lock.pid);
        // Another user's program is not ours to see; its name, cut to 15
        // characters by the kernel, is.
        const QString exe = running ? native::programName(lock.pid) : QString();
        const QString runs = exe.isEmpty() ? native::kernelName(lock.pid) : exe;
        const QString made = exe.isEmpty() ? program.left(15) : program;
        lock.holderAlive = running && (runs.isEmpty() || program.isEmpty() || runs == made);
        if (lock.holderAlive)
            lock.holderName = native::processName(lock.pid);
        break;
    }
    return lock;
}
