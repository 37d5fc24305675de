// The benchmark's yardstick for the program's start-up: a bare Qt window
// holding the same widgets at the same places, with Qt's defaults for the rest.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

// The widgets are made with new but have the window as parent or ancestor, so the window deletes
// them as it leaves scope, before app does. The benchmark stops its clock when the window is
// mapped and then terminates the process, so the event loop must keep running until then.
int main(int argc, char *argv[])
{
    // Qt needs the application object before the first widget is made.
    QApplication app(argc, argv);
    QWidget window;
    window.resize(324, 315);
    auto place = [](QWidget *widget, int x, int y, int width, int height) {
        widget->setGeometry(x, y, width, height);
    };
    place(new QLabel(QStringLiteral("Command:"), &window), 8, 16, 57, 17);
    place(new QLineEdit(&window), 72, 16, 241, 18);
    place(new QPushButton(QStringLiteral("Send Command"), &window), 8, 48, 305, 25);
    place(new QLabel(QStringLiteral("Data:"), &window), 8, 88, 57, 17);
    place(new QPlainTextEdit(&window), 72, 88, 233, 49);
    auto *frame = new QGroupBox(QStringLiteral("Communication Port"), &window);
    place(frame, 8, 144, 305, 41);
    // Positions here count from the frame, not the window: this button lands at (8 + 24, 144 + 16)
    // = (32, 160). The shared parent also makes the two buttons exclude each other.
    place(new QRadioButton(QStringLiteral("Serial Port 1"), frame), 24, 16, 89, 12);
    place(new QRadioButton(QStringLiteral("Serial Port 2"), frame), 160, 16, 97, 17);
    place(new QLabel(QStringLiteral("OSTRANEL"), &window), 8, 208, 297, 73);
    place(new QLabel(QStringLiteral("9600 bps, Parity Bit: None, Data Length: 8bits, "
                                    "Stop Bits: 1bit, Flow Control: Hardware"),
                     &window),
          64, 280, 249, 25);
    window.show();
    return QApplication::exec();
}
