#include "sampleform.h"
#include "terminationsignals.h"
#include "translators.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before QApplication, which starts threads.
    TerminationSignals stop;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sample-program"));
    QApplication::setApplicationVersion(QStringLiteral(SAMPLE_PROGRAM_VERSION));
    // Wayland compositors match the window to sample-program.desktop (and so to
    // its icon) by this name, whatever the executable is called.
    QApplication::setDesktopFileName(QStringLiteral("sample-program"));
    const Translators translators(app);
    SampleForm form;
    // A logout or Ctrl+C during an exchange must not leave the port's lock behind.
    stop.onSignal(&form, [&form](int signal) {
        form.abandonExchange();
        TerminationSignals::endWith(signal);
    });
    form.show();
    return app.exec();
}
