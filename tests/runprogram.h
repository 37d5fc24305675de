#pragma once

// A program run to its end, as a script runs it: what it was given on standard
// input, and how it ended and what it wrote.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

struct Ran
{
    bool started = false;
    bool ended = false; // within the bound; killed otherwise
    QProcess::ExitStatus how = QProcess::CrashExit;
    int status = -1; // the exit status; -1 unless it exited
    QByteArray out;
    QByteArray err;
    QString whyNotStarted;

    bool exited(int expected) const { return how == QProcess::NormalExit && status == expected; }
    // All of it, for a failed check.
    QByteArray said() const
    {
        if (!started)
            return "not started: " + whyNotStarted.toLocal8Bit();
        return (ended ? "status " + QByteArray::number(status) : QByteArray("killed, still running"))
            + "\nstdout: " + out.toPercentEncoding(" :") + "\nstderr: " + err;
    }
};

// Runs `command` (the program, then its arguments) with `input` on its
// standard input, then closed. A generous bound, not a measure of speed: a run
// that hangs fails its test instead of the watchdog.
inline Ran runToEnd(const QStringList &command, const QByteArray &input = {},
                    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                    int boundMs = 20'000)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(command.value(0), command.mid(1));
    Ran ran;
    ran.started = program.waitForStarted();
    if (!ran.started) {
        ran.whyNotStarted = program.errorString();
        return ran;
    }
    program.write(input);
    program.closeWriteChannel();
    ran.ended = program.waitForFinished(boundMs);
    if (!ran.ended) {
        program.kill();
        program.waitForFinished();
    }
    ran.how = program.exitStatus();
    if (ran.ended && ran.how == QProcess::NormalExit)
        ran.status = program.exitCode();
    ran.out = program.readAllStandardOutput();
    ran.err = program.readAllStandardError();
    return ran;
}
