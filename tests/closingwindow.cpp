// The program's window and event loop, as the program runs them, with its
// ports on a simulated device, for the tests. Its window closes itself:
//   closingwindow                 at once, with nothing sent
//   closingwindow COMMAND         as the first event of COMMAND's exchange
//   closingwindow COMMAND held    the same, on a line that holds the command back
// Says "closed during the exchange" when it was, and exits with exec()'s status.
#include "commandentry.h"
#include "fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    SimulatedDevice device;
    device.setResponder(echoOk);
    if (args.size() > 2 && args.at(2) == QLatin1String("held"))
        device.holdBack();
    SampleForm form(lineOf(device));
    form.show();

    QTimer::singleShot(0, &form, [&] {
        if (args.size() < 2) {
            form.close();
            return;
        }
        bool exchanging = true;
        QTimer::singleShot(0, &form, [&] {
            if (exchanging)
                std::printf("closed during the exchange\n");
            form.close();
        });
        form.findChild<CommandEntry *>(QStringLiteral("SendingCommand"))->setText(args.at(1));
        form.findChild<QPushButton *>(QStringLiteral("SendCommand"))->click();
        exchanging = false;
    });
    return app.exec();
}
