#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What one run is to do, from its command line.
struct SendOptions
{
    // The port by number, as the window names it; or, when devicePath is set,
    // a device named directly (absolute), which has no port number.
    qint16 portNumber = 2;
    QString devicePath;
    QString port1; // what ports 1 and 2 stand for, when given
    QString port2;
    QStringList commands;    // in order; "-" stands for the lines of standard input
    bool visible = false;    // replies with every byte visible, one a line
    bool transcript = false; // a record line for every exchange instead of the replies
    // The commands again every `every`, on a steady beat: `count` rounds, or
    // until a signal when none is given; a failure ends it unless `keepGoing`.
    std::optional<std::chrono::milliseconds> every;
    std::optional<qint64> count;
    bool keepGoing = false;
    // A check file to run instead of commands, its outcome as TAP; or one to
    // write from the commands' replies.
    QString check;
    QString saveCheck;
};

// A command line read: the run it asks for, or what to print and the status to
// end with (--help, --version, a usage error).
struct CommandLine
{
    std::optional<SendOptions> options;
    int status = 0;
    QString out;
    QString err;

    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// `arguments` as QCoreApplication::arguments() gives them, the program first.
CommandLine readCommandLine(const QStringList &arguments);
