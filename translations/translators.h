#pragma once

#include <QTranslator>

class QCoreApplication;

// Qt's own texts and the program's in the system's language, for as long as
// this object lives; English where no translation is found.
class Translators
{
public:
    explicit Translators(QCoreApplication &app);

private:
    QTranslator qt_;
    QTranslator serialPort_;
    QTranslator own_;
};
