// The demo program as the operator runs it: its simulated devices answer as
// its list says, refuse what they cannot do, and its caption names them.
#include "runprogram.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>

namespace {

// One line to the device, and its answer up to CR LF.
QByteArray ask(const QString &path, const QByteArray &line)
{
    // Opened for one question and closed on return. A setpoint or position therefore outlasts the
    // connection, which the tables below count on.
    QSerialPort port(path);
    // The error is returned as if it were the answer, so the caller's comparison fails and shows
    // it.
    if (!port.open(QIODevice::ReadWrite))
        return "(cannot open " + path.toLocal8Bit() + ": " + port.errorString().toLocal8Bit() + ")";
    port.write(line + "\r\n");
    port.waitForBytesWritten(1000);
    QByteArray answer;
    // The 2 s are allowed for each further piece, not for the whole. On silence the loop ends, and
    // what has come so far is returned.
    while (!answer.endsWith("\r\n") && port.waitForReadyRead(2000))
        answer += port.readAll();
    return answer;
}

} // namespace

class DemoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void devicesAnswer_data();
    void devicesAnswer();
    void captionNamesTheSimulatedDevices();
    void checkFilesItNames_data();
    void checkFilesItNames();

private:
    // One demo process serves the whole test, so its devices carry their state from row to row.
    QProcess m_demo;
    QStringList m_paths;  // port 1's device, port 2's
    QStringList m_checks; // the check commands it prints, port 1's, port 2's
};

void DemoTest::initTestCase()
{
    // DEMO is the program's path, given as a string literal by the build.
    m_demo.start(QStringLiteral(DEMO), {});
    QVERIFY(m_demo.waitForStarted());
    QByteArray intro;
    // The closing bracket is part of the pattern, so a path of which just the first digits have
    // been read does not count yet.
    const QRegularExpression path(QStringLiteral("\\((/dev/pts/\\d+)\\)"));
    // With the multiline option ^ and $ match at each line, not just at the ends of the whole
    // text.
    const QRegularExpression check(QStringLiteral("^  sample-program-send (.*)$"),
                                   QRegularExpression::MultilineOption);
    // Output arrives in pieces that can end anywhere. The text is therefore collected and searched
    // again from its start, with both lists emptied first so that nothing is counted twice.
    while ((m_paths.size() < 2 || m_checks.size() < 2) && m_demo.waitForReadyRead(10000)) {
        intro += m_demo.readAllStandardOutput();
        m_paths.clear();
        for (const auto &match : path.globalMatch(QString::fromUtf8(intro)))
            m_paths << match.captured(1);
        m_checks.clear();
        for (const auto &match : check.globalMatch(QString::fromUtf8(intro)))
            m_checks << match.captured(1);
    }
    // On failure shows what the demo did print.
    QVERIFY2(m_paths.size() == 2 && m_checks.size() == 2, intro.constData());
}

void DemoTest::cleanupTestCase()
{
    m_demo.terminate();
    // Waits for the process to be gone, as destroying a QProcess that still runs would kill it.
    m_demo.waitForFinished();
}

void DemoTest::devicesAnswer_data()
{
    // Lines to one port, each with its answer.
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArrayList>("answers");
    // Ends with 20, the setpoint the next row reads back.
    QTest::newRow("a setpoint is a number")
        << 1 << QByteArrayList{"SET 25", "Q:SET", "SET 20"} << QByteArrayList{"OK", "25.0 C", "OK"};
    // "nan" is refused although number parsers commonly accept it. The last query shows that the
    // refused lines changed nothing.
    QTest::newRow("SET hello is no setpoint")
        << 1 << QByteArrayList{"SET hello", "SET nan", "SET", "Q:SET"}
        << QByteArrayList{"ERR bad number", "ERR bad number", "ERR unknown command", "20.0 C"};
    // 2147483647 is the largest 32-bit signed number, so one step more would overflow. It is
    // refused, the position stays, and HOME returns to 0 for the next row.
    QTest::newRow("no move past the top of the position's range")
        << 2 << QByteArrayList{"MOVE 2147483647", "MOVE 1", "Q:POS", "HOME"}
        << QByteArrayList{"OK", "ERR out of range", "POS 2147483647", "OK"};
    // The negative range reaches one further: -2147483647 less 1 is still accepted, and the step
    // after that is not.
    QTest::newRow("nor past its bottom")
        << 2 << QByteArrayList{"MOVE -2147483647", "MOVE -1", "MOVE -1", "Q:POS", "HOME"}
        << QByteArrayList{"OK", "OK", "ERR out of range", "POS -2147483648", "OK"};
    QTest::newRow("a move that is no number")
        << 2 << QByteArrayList{"MOVE far", "Q:POS"} << QByteArrayList{"ERR bad number", "POS 0"};
}

void DemoTest::devicesAnswer()
{
    QFETCH(int, port);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArrayList, answers);
    // In order, because an answer can depend on the lines before it. Ports count from 1 and the
    // list of paths from 0.
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(ask(m_paths.at(port - 1), lines.at(i)), answers.at(i) + "\r\n");
}

void DemoTest::captionNamesTheSimulatedDevices()
{
    // As the X server has it, from the window manager's side.
    const auto windows = [] {
        // Asked anew at each try, since the window may come up a while after the demo has printed
        // its text.
        return QString::fromUtf8(
            runToEnd({QStringLiteral("xwininfo"), QStringLiteral("-root"), QStringLiteral("-tree")}).out);
    };
    QTRY_VERIFY_WITH_TIMEOUT(windows().contains(QStringLiteral("\"Sample Program (simulated devices)\"")),
                             10000);
}

// The check files it names, run as the demo's list says: the thermometer's
// holds, the drive's fails at its name alone, and says so plainly.
void DemoTest::checkFilesItNames_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("tap");
    // Five steps hold, so the exit status is 0.
    QTest::newRow("the thermometer's holds")
        << 1 << 0
        << QByteArray(
               "TAP version 13\n1..5\nok 1 - I: (its name)\nok 2 - ?: (its commands, and any added since)\n"
               "ok 3 - SET 25 (the setpoint; no reply is read)\nok 4 - Q:SET (taken)\n"
               "ok 5 - Q:TEMP (within the sensor's range)\n");
    // In "MOTOR-2 v2.0" the last digit is the 12th byte, counted from 1. That one failure makes
    // the exit status 1, and the five steps after it still run.
    QTest::newRow("the drive's fails at its name")
        << 2 << 1
        << QByteArray("TAP version 13\n1..6\nnot ok 1 - I: (its name, firmware 2.0)\n  ---\n"
                      "  message: \"the reply differs from byte 12 on\"\n  at: \"{file}:6\"\n"
                      "  expected: \"= \\\"MOTOR-2 v2.0\u27E80D\u27E9\u27E80A\u27E9\\\"\"\n"
                      "  got: \"MOTOR-2 v2.1\u27E80D\u27E9\u27E80A\u27E9\"\n  ...\n"
                      "ok 2 - HOME (back to position 0)\nok 3 - Q:POS (at home)\n"
                      "ok 4 - MOVE 100 (100 steps out)\nok 5 - Q:POS (there)\nok 6 - HOME (and back)\n");
}

void DemoTest::checkFilesItNames()
{
    QFETCH(int, port);
    QFETCH(int, status);
    QFETCH(QByteArray, tap);
    // Split at spaces, so neither the port's path nor the check file's may contain one.
    const QStringList arguments = m_checks.at(port - 1).split(QLatin1Char(' '));
    // value() gives an empty text if the argument is not there, where at() would abort the test.
    QCOMPARE(arguments.value(1), m_paths.at(port - 1));
    QProcess send;
    send.start(QStringLiteral(SENDPROGRAM), arguments);
    QVERIFY(send.waitForFinished(20000));
    const QByteArray out = send.readAllStandardOutput();
    // The message carries both outputs, or a wrong status would come without its reason.
    QVERIFY2(send.exitCode() == status, out + send.readAllStandardError());
    // The file's path differs between machines, so the table holds "{file}" in its place.
    QCOMPARE(QString::fromUtf8(out),
             QString::fromUtf8(tap).replace(QStringLiteral("{file}"), arguments.last()));
}

// No GUI application is needed here: the demo and the sending program run as processes of their
// own.
QTEST_GUILESS_MAIN(DemoTest)
#include "tst_demo.moc"
