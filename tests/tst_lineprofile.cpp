// The line settings in force while the port is open, as the device sees them.
#include "fixture.h"

#include <QTest>

class LineProfileTest : public QObject
{
    Q_OBJECT

private slots:
    void settingsWhileOpen();
};

void LineProfileTest::settingsWhileOpen()
{
    SimulatedDevice device;
    SerialPort port(lineOf(device));
    port.setPortNumber(1);
    port.open();

    const termios line = device.lineSettings();
    port.close();

    QCOMPARE(cfgetospeed(&line), speed_t(B9600));
    QCOMPARE(cfgetispeed(&line), speed_t(B9600));
    QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(line.c_cflag & PARENB, tcflag_t(0));
    QCOMPARE(line.c_cflag & CSTOPB, tcflag_t(0));
    QCOMPARE(line.c_cflag & CRTSCTS, tcflag_t(CRTSCTS));
    QCOMPARE(line.c_iflag & (IXON | IXOFF), tcflag_t(0));
    // Raw: no byte is translated or swallowed on its way in or out.
    QCOMPARE(line.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
    QCOMPARE(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP), tcflag_t(0));
    QCOMPARE(line.c_oflag & OPOST, tcflag_t(0));
}

QTEST_GUILESS_MAIN(LineProfileTest)
#include "tst_lineprofile.moc"
