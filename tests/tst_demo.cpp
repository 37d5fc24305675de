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
    QSerialPort port(path);
    if (!port.open(QIODevice::ReadWrite))
        return "(cannot open " + path.toLocal8Bit() + ": " + port.errorString().toLocal8Bit() + ")";
    port.write(line + "\r\n");
    port.waitForBytesWritten(1000);
    QByteArray answer;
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

private:
    QProcess m_demo;
    QStringList m_paths; // port 1's device, port 2's
};

void DemoTest::initTestCase()
{
    m_demo.start(QStringLiteral(DEMO), {});
    QVERIFY(m_demo.waitForStarted());
    QByteArray intro;
    const QRegularExpression path(QStringLiteral("\\((/dev/pts/\\d+)\\)"));
    while (m_paths.size() < 2 && m_demo.waitForReadyRead(10000)) {
        intro += m_demo.readAllStandardOutput();
        m_paths.clear();
        for (const auto &match : path.globalMatch(QString::fromUtf8(intro)))
            m_paths << match.captured(1);
    }
    QVERIFY2(m_paths.size() == 2, intro.constData());
}

void DemoTest::cleanupTestCase()
{
    m_demo.terminate();
    m_demo.waitForFinished();
}

void DemoTest::devicesAnswer_data()
{
    // Lines to one port, each with its answer.
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArrayList>("answers");
    QTest::newRow("a setpoint is a number")
        << 1 << QByteArrayList{"SET 25", "Q:SET", "SET 20"} << QByteArrayList{"OK", "25.0 C", "OK"};
    QTest::newRow("SET hello is no setpoint")
        << 1 << QByteArrayList{"SET hello", "SET nan", "SET", "Q:SET"}
        << QByteArrayList{"ERR bad number", "ERR bad number", "ERR unknown command", "20.0 C"};
    QTest::newRow("no move past the top of the position's range")
        << 2 << QByteArrayList{"MOVE 2147483647", "MOVE 1", "Q:POS", "HOME"}
        << QByteArrayList{"OK", "ERR out of range", "POS 2147483647", "OK"};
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
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(ask(m_paths.at(port - 1), lines.at(i)), answers.at(i) + "\r\n");
}

void DemoTest::captionNamesTheSimulatedDevices()
{
    // As the X server has it, from the window manager's side.
    const auto windows = [] {
        return QString::fromUtf8(
            runToEnd({QStringLiteral("xwininfo"), QStringLiteral("-root"), QStringLiteral("-tree")}).out);
    };
    QTRY_VERIFY_WITH_TIMEOUT(windows().contains(QStringLiteral("\"Sample Program (simulated devices)\"")),
                             10000);
}

QTEST_GUILESS_MAIN(DemoTest)
#include "tst_demo.moc"
