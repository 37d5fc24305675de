#include "translators.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

Translators::Translators(QCoreApplication &app)
{
    const QLocale locale;
    // Qt's texts (standard buttons, context menus) come with Qt's own
    // translations package; the program's are built in.
    if (qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qt_);
    if (own_.load(locale, QStringLiteral("sample-program"), QStringLiteral("_"),
                  QStringLiteral(":/translations")))
        app.installTranslator(&own_);
}
