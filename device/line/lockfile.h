#pragma once

#include <QString>
#include <QStringList>

// The lock file Qt SerialPort takes for a device, as it stands now.
struct LockFile
{
    QStringList directoriesTried;
    QString path; // empty: no lock directory may be written
    bool exists = false;
    QString owner; // the user the file belongs to
    bool readable = false;
    bool understood = false; // in the form Qt's lock files have, holder and all
    qint64 pid = 0;          // the holder it names
    bool holderAlive = false;
    QString holderName;
};

// Where Qt SerialPort puts its lock files, in the order it tries them.
QStringList lockDirectories();

// Looked up the way Qt looks: in the first lock directory that holds one or
// may be written.
LockFile lockFileOf(const QString &devicePath);
