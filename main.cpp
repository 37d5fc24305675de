#include "sampleform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sample-program"));
    QApplication::setApplicationVersion(QStringLiteral(SAMPLE_PROGRAM_VERSION));
    // Wayland compositors match the window to sample-program.desktop (and so to
    // its icon) by this name, whatever the executable is called.
    QApplication::setDesktopFileName(QStringLiteral("sample-program"));
    SampleForm form;
    form.show();
    return app.exec();
}
