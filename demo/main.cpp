// The window wired to two simulated instruments, for trying the program
// without hardware: port 1 is a thermometer, port 2 a motor drive.
#include "checkfile.h"
#include "sampleform.h"
#include "simulateddevice.h"
#include "thermometer.h"
#include "translators.h"

#include <QApplication>
#include <QDir>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using Reply = SimulatedDevice::Reply;

// Every answer goes out at the line's own speed; a non-query is acknowledged,
// but the window never reads that acknowledgement, as with a real device.
Reply answer(const QByteArray &text)
{
    return Reply(text + "\r\n").pacedAt9600();
}

SimulatedDevice::Responder motorDrive()
{
    return [position = 0](const QByteArray &line) mutable {
        if (line == "I:")
            return answer("MOTOR-2 v2.1");
        if (line == "Q:POS")
            return answer("POS " + QByteArray::number(position));
        if (line == "?:")
            return answer("I: Q:POS MOVE n HOME");
        if (line.startsWith("MOVE ")) {
            bool ok = false;
            const int steps = line.mid(5).toInt(&ok);
            if (!ok)
                return answer("ERR bad number");
            // A move past either end of the position's range is refused, and
            // the drive stays where it is.
            const qint64 to = qint64(position) + steps;
            if (to > std::numeric_limits<int>::max() || to < std::numeric_limits<int>::min())
                return answer("ERR out of range");
            position = int(to);
            return answer("OK");
        }
        if (line == "HOME") {
            position = 0;
            return answer("OK");
        }
        return answer(line.startsWith("Q:") || line.startsWith("I:") || line.startsWith("?:")
                          ? QByteArray("ERR unknown query")
                          : QByteArray("ERR unknown command"));
    };
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const Translators translators(app);
    SimulatedDevice port1;
    SimulatedDevice port2;
    port1.setResponder(thermometer());
    port2.setResponder(motorDrive());

    const QString intro = QCoreApplication::translate(
        "Demo",
        "Sample Program demo: both serial ports are simulated devices.\n"
        "Serial Port 1 (%1), a thermometer that settles:\n"
        "  I:          its name\n"
        "  Q:TEMP      the temperature (watch it: Ctrl+W)\n"
        "  Q:SET       the setpoint\n"
        "  SET n       set the setpoint (no reply is read)\n"
        "  PAUSE n     answer nothing for n seconds, to see a watch fail\n"
        "  ?:          this list, short\n"
        "Serial Port 2 (%2), a motor drive:\n"
        "  I:          its name\n"
        "  Q:POS       the position\n"
        "  MOVE n      move by n steps, within a 32-bit position (no reply is read)\n"
        "  HOME        back to position 0 (no reply is read)\n"
        "  ?:          this list, short\n");
    const QString checks = QCoreApplication::translate(
        "Demo",
        "Checks of both, each of its commands with the reply it must get (the drive's fails, "
        "its firmware being newer than the check's), to run while the demo runs:\n"
        "  sample-program-send --device %1 --check %2\n"
        "  sample-program-send --device %3 --check %4\n");
    const QDir demo(QStringLiteral(DEMO_CHECKS));
    std::fputs((intro.arg(port1.path(), port2.path())
                + checks.arg(port1.path(), demo.filePath(QStringLiteral("thermometer.check")), port2.path(),
                             demo.filePath(QStringLiteral("motor-drive.check"))))
                   .toUtf8()
                   .constData(),
               stdout);
    std::fflush(stdout);

    SampleForm form([&](qint16 number) {
        return number == 1 ? port1.path() : number == 2 ? port2.path() : QString();
    });
    // The thermometer's check is the one the check window opens with.
    const QString thermometerCheck = demo.filePath(QStringLiteral("thermometer.check"));
    form.useCheckFile(thermometerCheck, CheckFile::read(thermometerCheck).steps);
    form.setWindowTitle(
        QCoreApplication::translate("Demo", "%1 (simulated devices)").arg(form.windowTitle()));
    form.show();
    return app.exec();
}
