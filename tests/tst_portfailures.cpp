// Every way a port can fail ends the exchange with one clear error, sends
// nothing it should not, and leaves no descriptor open.
#include "fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace std::chrono_literals;
using Kind = PortError::Kind;

Q_DECLARE_METATYPE(PortError::Kind)

class PortFailuresTest : public QObject
{
    Q_OBJECT

private slots:
    void unusableDevice_data();
    void unusableDevice();
    void portInUseByAnotherProgram();
    void permissionDenied();
    void unsendableCommandIsRefusedBeforeTheOpen_data();
    void unsendableCommandIsRefusedBeforeTheOpen();
};

void PortFailuresTest::unusableDevice_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("no such device") << "/dev/no-such-serial-port" << Kind::NotFound;
    QTest::newRow("not a terminal") << "/dev/null" << Kind::NotSerial;
    QTest::newRow("a directory") << "/tmp" << Kind::NotSerial;
    QTest::newRow("a regular file") << QString() << Kind::NotSerial;
}

void PortFailuresTest::unusableDevice()
{
    QFETCH(QString, path);
    QFETCH(Kind, kind);
    QTemporaryFile file;
    if (path.isEmpty()) {
        QVERIFY(file.open());
        path = file.fileName();
    }
    SerialPort port([path](qint16) { return path; });
    const int before = openDescriptors();

    const auto error = failureOf(port, 2, QStringLiteral("Q:"));

    QVERIFY(error);
    QCOMPARE(error->kind(), kind);
    QCOMPARE(error->portNumber(), qint16(2));
    QCOMPARE(error->portName(), QStringLiteral("Serial Port 2"));
    QCOMPARE(error->devicePath(), path);
    QVERIFY(!error->reason().isEmpty());
    QVERIFY(!error->sentence().isEmpty());
    QVERIFY(!port.isOpen());
    QCOMPARE(openDescriptors(), before);
}

void PortFailuresTest::portInUseByAnotherProgram()
{
    SimulatedDevice device;
    device.setResponder(echoOk);
    SerialPort port(lineOf(device));
    QProcess other;
    other.start(QStringLiteral(PORTCLIENT), {QStringLiteral("hold"), device.path()});
    QVERIFY(other.waitForStarted());
    QVERIFY(other.waitForReadyRead());
    QCOMPARE(other.readLine(), QByteArray("holding\n"));

    const auto error = failureOf(port, 1, QStringLiteral("Q:1"));
    QVERIFY(error);
    QCOMPARE(error->kind(), Kind::InUse);
    QVERIFY(error->sentence().contains(QStringLiteral("Another program")));

    // Once the other program lets go, the port works again.
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished());
    QVERIFY(!failureOf(port, 1, QStringLiteral("Q:2")));
    QTRY_COMPARE(device.received(), QByteArray("Q:2\r\n"));
}

void PortFailuresTest::permissionDenied()
{
    SimulatedDevice device;
    QString outcome;
    if (::geteuid() == 0) {
        // Root may open anything: ask an unprivileged user to try the line,
        // which belongs to root and the tty group.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv is not installed");
        QProcess nobody;
        nobody.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups"), QStringLiteral(PORTCLIENT),
                               QStringLiteral("send"), device.path(), QStringLiteral("Q:")});
        QVERIFY(nobody.waitForFinished());
        if (nobody.exitCode() != 0)
            QSKIP("an unprivileged user cannot run the test helper here");
        outcome = QString::fromLocal8Bit(nobody.readAllStandardOutput());
    } else {
        QVERIFY(QFile::setPermissions(device.path(), QFileDevice::Permissions()));
        SerialPort port(lineOf(device));
        const auto error = failureOf(port, 1, QStringLiteral("Q:"));
        QVERIFY(error);
        outcome = QStringLiteral("error %1 %2").arg(int(error->kind())).arg(error->sentence());
    }
    QVERIFY2(outcome.startsWith(QStringLiteral("error %1 ").arg(int(Kind::PermissionDenied))),
             qPrintable(outcome));
    QVERIFY(outcome.contains(QStringLiteral("group")));
    QVERIFY(outcome.contains(QStringLiteral("dialout")));
    QCOMPARE(device.received(), QByteArray());
}

void PortFailuresTest::unsendableCommandIsRefusedBeforeTheOpen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("one byte over the transmit buffer")
        << QString(511, QLatin1Char('x')) << Kind::TooLong << QStringLiteral("513 bytes");
    QTest::newRow("euro sign") << QStringLiteral("Q:5 \u20AC") << Kind::NotLatin1
                               << QStringLiteral("U+20AC");
    QTest::newRow("character beyond the BMP") << QStringLiteral("Q:\U0001F600") << Kind::NotLatin1
                                              << QStringLiteral("U+1F600");
}

void PortFailuresTest::unsendableCommandIsRefusedBeforeTheOpen()
{
    QFETCH(QString, command);
    QFETCH(Kind, kind);
    QFETCH(QString, named);
    SimulatedDevice device;
    device.setResponder(echoOk);
    SerialPort port(lineOf(device));

    const auto error = failureOf(port, 1, command);
    QVERIFY(error);
    QCOMPARE(error->kind(), kind);
    QVERIFY2(error->reason().contains(named), qPrintable(error->reason()));
    QVERIFY(error->sentence().contains(QStringLiteral("Nothing was sent")));

    // Nothing of the refused command reached the line.
    QVERIFY(!failureOf(port, 1, QStringLiteral("Q:next")));
    QTRY_COMPARE(device.received(), QByteArray("Q:next\r\n"));
}

QTEST_GUILESS_MAIN(PortFailuresTest)
#include "tst_portfailures.moc"
