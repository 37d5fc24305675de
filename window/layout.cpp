// The window's controls, each at its place in twips, with its text and looks.
#include "announcer.h"
#include "captionedframe.h"
#include "commandentry.h"
#include "fittedindicatorstyle.h"
#include "frameaccessible.h"
#include "madeinfont.h"
#include "portbutton.h"
#include "replybox.h"
#include "sampleform.h"
#include "twips.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

// XPM is C: each file is an array of its lines.
#include "icons/sample-program-16.xpm"
#include "icons/sample-program-32.xpm"

namespace {

template <typename Control>
Control *place(Control *control, const char *name, const QRect &where)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(where);
    return control;
}

// Where the window's frame opens: the program's own place, moved left and up
// just as far as it takes to be whole on the screen's free area (a small
// screen, a high scale factor). `size` is the frame's, once it is known.
QPoint onScreen(const QSize &size)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect free = screen->availableGeometry();
    QRect place(screen->geometry().topLeft() + QPoint(twips(2805), twips(2520)), size);
    place.moveRight(std::min(place.right(), free.right()));
    place.moveBottom(std::min(place.bottom(), free.bottom()));
    // Larger than the screen: keep the title bar within reach.
    place.moveLeft(std::max(place.left(), free.left()));
    place.moveTop(std::max(place.top(), free.top()));
    return place.topLeft();
}

void borderAndCentre(QLabel *label)
{
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setMargin(1); // the text never touches the border
    label->setAlignment(Qt::AlignCenter);
}

// Dark red on a light window; on a dark one a lighter red, as readable.
QColor labelRed(const QColor &window)
{
    return window.lightnessF() < 0.5 ? QColor(255, 128, 128) : QColor(128, 0, 0);
}

// Times New Roman, or where it is missing its metric twin, which fontconfig
// gives for it here: named at once, so that Qt searches no fallbacks for it at
// start-up. Looked up among the families installed: hasFamily() first has
// fontconfig resolve the name as an alias, 1.4 % of the start-up's instructions.
QString timesNewRoman()
{
    const QString times = QStringLiteral("Times New Roman");
    const bool installed = QFontDatabase::families().contains(times, Qt::CaseInsensitive);
    return installed ? times : QStringLiteral("Liberation Serif");
}

void showRed(QLabel *label, const QColor &window)
{
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, labelRed(window));
    label->setPalette(red);
}

} // namespace

void SampleForm::placeControls()
{
    setObjectName(QStringLiteral("SampleForm"));
    presentWindowsAsFrames();
    setWindowTitle(tr("Sample Program"));
    // From the pixel art compiled in: read from a file, the icon would first
    // have every image format plugin loaded, at start-up.
    QIcon icon;
    icon.addPixmap(QPixmap(sample_program_16));
    icon.addPixmap(QPixmap(sample_program_32));
    setWindowIcon(icon);
    // The sizes below were drawn for an 8-point sans serif with Arial's metrics;
    // the controls inherit it, message boxes keep the desktop's font.
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    resize(twips(4860), twips(4725));
    move(onScreen(size()));

    Label1 = place(new QLabel(tr("Command:"), this), "Label1", twipsRect(120, 240, 855, 255));
    borderAndCentre(Label1);
    Label1->adjustSize(); // sizes itself to its text

    SendingCommand =
        place(madeInParentsFont<CommandEntry>(this), "SendingCommand", twipsRect(1080, 240, 3615, 270));
    SendingCommand->setAccessibleName(Label1->text());

    SendCommand =
        place(new QPushButton(tr("Send Command"), this), "SendCommand", twipsRect(120, 720, 4575, 375));

    Label2 = place(new QLabel(tr("Data:"), this), "Label2", twipsRect(120, 1320, 855, 255));
    borderAndCentre(Label2);

    RecievingData =
        place(madeInParentsFont<ReplyBox>(this), "RecievingData", twipsRect(1080, 1320, 3495, 735));
    RecievingData->setAccessibleName(Label2->text());
    RecievingData->setEnabled(false);

    Frame1 =
        place(new CaptionedFrame(tr("Communication Port"), this), "Frame1", twipsRect(120, 2160, 4575, 615));
    // The buttons' places are given in the window; inside the frame they count from its corner.
    const QPoint inFrame = -Frame1->pos();
    COM1 = place(new PortButton(tr("Serial Port 1"), Frame1), "COM1",
                 twipsRect(480, 2400, 1335, 180).translated(inFrame));
    COM2 = place(new PortButton(tr("Serial Port 2"), Frame1), "COM2",
                 twipsRect(2520, 2400, 1455, 255).translated(inFrame));
    // Each button's id is the number of the port it picks.
    PortChoice = new QButtonGroup(this);
    PortChoice->addButton(COM1, 1);
    PortChoice->addButton(COM2, 2);
    for (PortButton *button : {COM1, COM2}) {
        auto *style = new FittedIndicatorStyle;
        style->setParent(button);
        button->setStyle(style);
        const auto number = qint16(PortChoice->id(button));
        button->describeWith([this, number] { return MMC2.describePort(number); });
    }
    MMC2.setHowToChooseAnew([this](qint16 number, const QString &namedNow) {
        return tr("Or choose another device for it: click \"%1\" once more while it is chosen, and "
                  "it stands for %2.")
            .arg(PortChoice->button(number)->text(), namedNow);
    });

    Label3 = place(new QLabel(tr("OSTRANEL"), this), "Label3", twipsRect(120, 3120, 4455, 1095));
    Label3->setAlignment(Qt::AlignCenter);
    QFont serif(timesNewRoman());
    serif.setPointSizeF(20.25);
    serif.setBold(true);
    serif.setItalic(true);
    Label3->setFont(serif);
    showRed(Label3, palette().color(QPalette::Window));

    Label4 = place(new QLabel(tr("9600 bps, Parity Bit: None, Data Length: 8bits, "
                                 "Stop Bits: 1bit, Flow Control: Hardware"),
                              this),
                   "Label4", twipsRect(960, 4200, 3735, 375));
    // Two lines take a fraction of a pixel more than the label's height, all of
    // it above the first line's letters: at the bottom, the descenders stay inside.
    Label4->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    Label4->setWordWrap(true);

    m_announcer = new Announcer(this);

    // Screen readers announce the boxes by their labels, every other control by its text.
    Label1->setBuddy(SendingCommand);
    Label2->setBuddy(RecievingData);
    for (QLabel *label : {Label1, Label2, Label3, Label4})
        label->setAccessibleName(label->text());
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{SendCommand, COM1, COM2})
        button->setAccessibleName(button->text());
    Frame1->setAccessibleName(Frame1->title());
}

void SampleForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        showRed(Label3, palette().color(QPalette::Window));
    QWidget::changeEvent(event);
}

void SampleForm::moveEvent(QMoveEvent *event)
{
    // The window manager has framed the window: now the frame's size is known,
    // and the whole of it goes on the screen.
    if (!m_framed && frameGeometry().size() != size()) {
        m_framed = true;
        move(onScreen(frameGeometry().size()));
    }
    QWidget::moveEvent(event);
}
