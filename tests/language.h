#pragma once

#include "translators.h"

#include <QCoreApplication>
#include <QLocale>

// The translators the programs install, for the tests that run in the system's
// language as well as in English (LANG=de_DE.UTF-8 LANGUAGE=de picks German).
struct SystemLanguage
{
    Translators translators{*QCoreApplication::instance()};

    static bool german() { return QLocale().language() == QLocale::German; }
    // The text expected in the language the test runs in.
    static QString pick(const char *english, const char *german)
    {
        return QString::fromUtf8(SystemLanguage::german() ? german : english);
    }
};
