// Closing the window ends the program with status 0, whatever it was doing; a
// termination signal ends it as that signal does, and leaves nothing behind.
#include "fixture.h"
#include "lockfile.h"
#include "native.h"
#include "runprogram.h"

#include <QLockFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

class ProgramExitTest : public QObject
{
    Q_OBJECT

private slots:
    void closingTheWindowEndsTheProgram_data();
    void closingTheWindowEndsTheProgram();
    void signalEndsTheProgramLeavingNothing_data();
    void signalEndsTheProgramLeavingNothing();
};

void ProgramExitTest::closingTheWindowEndsTheProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("with nothing sent") << QStringList() << QByteArray();
    QTest::newRow("during a query's pause")
        << QStringList{QStringLiteral("Q:A")} << QByteArray("closed during the exchange\n");
    QTest::newRow("while the line holds the command back")
        << QStringList{QStringLiteral("SET 1"), QStringLiteral("held")}
        << QByteArray("closed during the exchange\n");
}

void ProgramExitTest::closingTheWindowEndsTheProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, said);
    // Left running, it would never end.
    const Ran ran = runToEnd(QStringList{QStringLiteral(CLOSINGWINDOW)} + arguments, {},
                             QProcessEnvironment::systemEnvironment(), 30'000);
    QVERIFY2(ran.started, ran.said());
    const QString errors = QString::fromLocal8Bit(ran.err);
    QVERIFY2(ran.ended, qPrintable(QStringLiteral("still running after 30 s; it wrote: ") + errors));
    QVERIFY2(ran.how == QProcess::NormalExit, qPrintable(QStringLiteral("it crashed; it wrote: ") + errors));
    QVERIFY2(ran.status == 0,
             qPrintable(QStringLiteral("status %1; it wrote: %2").arg(QString::number(ran.status), errors)));
    QCOMPARE(ran.out, said);
}

void ProgramExitTest::signalEndsTheProgramLeavingNothing_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("status"); // as the shell sees it
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("command");
    const struct
    {
        const char *name;
        int status;
        const char *why;
    } endings[] = {{"TERM", 143, "SIGTERM (a logout)"},
                   {"INT", 130, "SIGINT (Ctrl+C)"},
                   {"HUP", 129, "SIGHUP (its terminal closed)"}};
    for (const auto &s : endings) {
        QTest::addRow("%s during a query's pause", s.why) << s.name << s.status << false << "Q:A";
        QTest::addRow("%s while the line holds the command back", s.why)
            << s.name << s.status << true << "SET 1";
    }
}

void ProgramExitTest::signalEndsTheProgramLeavingNothing()
{
    QFETCH(QString, signal);
    QFETCH(int, status);
    QFETCH(bool, held);
    QFETCH(QString, command);
    SimulatedDevice device;
    device.setResponder(echoOk);
    if (held)
        device.holdBack();
    // Left running, it would never end.
    const Ran ran = runToEnd({QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("\"$0\" \"$@\"; echo \"status $?\""),
                              QStringLiteral(SIGNALLEDWINDOW), device.path(), command, signal},
                             {}, QProcessEnvironment::systemEnvironment(), 30'000);
    QVERIFY2(ran.started, ran.said());
    QString said = QString::fromLocal8Bit(ran.out);
    const QRegularExpression pidLine(QStringLiteral("^pid (\\d+)\n"));
    const qint64 pid = pidLine.match(said).captured(1).toLongLong();
    if (!ran.ended) {
        // Ended the hard way, it leaves its lock file: that goes too.
        if (pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0)
            QTRY_VERIFY(!native::isRunning(pid));
        qint64 holder = 0;
        const QString left = lockFileOf(device.path()).path;
        if (QLockFile(left).getLockInfo(&holder, nullptr, nullptr) && holder == pid)
            QFile::remove(left);
    }
    const QString errors = QString::fromLocal8Bit(ran.err);
    QVERIFY2(ran.ended, qPrintable(QStringLiteral("still running after 30 s; it wrote: ") + errors));

    // It had the port locked, and ended in the midst of the exchange.
    QVERIFY2(pid > 0, qPrintable(said));
    QCOMPARE(said.remove(pidLine), QStringLiteral("lock file present\nstatus %1\n").arg(status));
    // Nothing of it holds the port: no lock file, no flock, no descriptor.
    const LockFile lock = lockFileOf(device.path());
    QVERIFY2(!lock.exists, qPrintable(lock.path));
    QVERIFY(native::advisoryLockersOf(device.path()).isEmpty());
    QVERIFY(native::openersOf(device.path()).isEmpty());
    // Another program, as another user would, gets the port at once.
    device.release();
    device.setResponder(echoOk);
    SerialPort port(lineOf(device));
    QCOMPARE(exchange(port, 1, QStringLiteral("Q:next")), QStringLiteral("Q:next ok\r\n"));
}

QTEST_GUILESS_MAIN(ProgramExitTest)
#include "tst_programexit.moc"
