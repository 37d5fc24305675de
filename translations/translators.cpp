#include "translators.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

Translators::Translators(QCoreApplication &app)
{
    const QLocale locale;
    // Qt's texts (standard buttons, context menus, Qt SerialPort's reasons
    // for a refused open) come with Qt's own translations package; the
    // program's are built in.
    const QString qtTranslations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), qtTranslations))
        app.installTranslator(&qt_);
    if (serialPort_.load(locale, QStringLiteral("qtserialport"), QStringLiteral("_"), qtTranslations))
        app.installTranslator(&serialPort_);
    if (own_.load(locale, QStringLiteral("sample-program"), QStringLiteral("_"),
                  QStringLiteral(":/translations")))
        app.installTranslator(&own_);
}
