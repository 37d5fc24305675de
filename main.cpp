#include "sampleform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SampleForm form;
    form.show();
    return app.exec();
}
