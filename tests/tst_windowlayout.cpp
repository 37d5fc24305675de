// The window as it opens: its controls and their looks, every text whole at the
// fonts this machine resolves and at the scale the test runs at, the focus order
// and the window's place on the screen.
#include "commandentry.h"
#include "fixture.h"
#include "replybox.h"

#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOption>
#include <QTest>

namespace {

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Something a control draws, where it is drawn, and the room it must stay in.
struct Drawn
{
    QString what;
    QRect where;
    QRect room;
};

QStyleOptionButton buttonOption(const QAbstractButton &button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return option;
}

// The ink of a label's text in device pixels, from its lines laid out and drawn
// in a taller copy of the label, so that nothing is cut away: relative to the
// label's own corner.
QRect inkOf(const QLabel &label)
{
    const int spare = 20;
    QLabel copy(label.text());
    copy.setFont(label.font());
    copy.setAlignment(label.alignment());
    copy.setWordWrap(label.wordWrap());
    copy.setFrameStyle(label.frameStyle());
    copy.resize(label.width(), label.height() + 2 * spare);
    const QImage image = copy.grab().toImage();
    const QRgb background = copy.palette().color(QPalette::Window).rgb();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    // The copy's text stands as far below its top as the alignment puts it.
    const Qt::Alignment vertical = label.alignment() & Qt::AlignVertical_Mask;
    const int shift = vertical & Qt::AlignTop ? 0 : vertical & Qt::AlignBottom ? 2 * spare : spare;
    return ink.translated(0, -qRound(shift * image.devicePixelRatio()));
}

// The parts of a control that must show whole, as its style lays them out.
QList<Drawn> drawnParts(const QWidget &control)
{
    const QFontMetrics metrics = control.fontMetrics();
    const auto line = [&metrics](const QRect &room, const QString &text) {
        return QRect(room.topLeft(), QSize(metrics.horizontalAdvance(text), metrics.height()));
    };
    const QStyle *style = control.style();
    if (auto *label = qobject_cast<const QLabel *>(&control)) {
        const int margin = label->margin();
        const QRect room = label->contentsRect().marginsRemoved(QMargins(margin, margin, margin, margin));
        if (label->wordWrap()) { // all its lines at the label's width
            const qreal ratio = label->devicePixelRatioF();
            return {{"ink of the lines, in device pixels", inkOf(*label),
                     QRect(QPoint(0, 0), (QSizeF(room.size()) * ratio).toSize())}};
        }
        return {{"text", line(room, label->text()), room}};
    }
    if (auto *button = qobject_cast<const QRadioButton *>(&control)) {
        const QStyleOptionButton option = buttonOption(*button);
        const QRect room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        return {{"caption", line(room, button->text()), room},
                {"indicator", style->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button),
                 button->rect()}};
    }
    if (auto *button = qobject_cast<const QPushButton *>(&control)) {
        const QStyleOptionButton option = buttonOption(*button);
        const QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return {{"caption", line(room, button->text()), room}};
    }
    if (auto *frame = qobject_cast<const QGroupBox *>(&control)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.textAlignment = frame->alignment();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        QList<Drawn> parts{{"title", line(title, frame->title()), title},
                           {"title", title, frame->rect()}};
        // The title stays clear of the buttons in the frame.
        for (const QWidget *inside : frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            const QRect below(0, title.bottom() + 1, frame->width(), frame->height());
            parts.append({"title above " + inside->objectName(), inside->geometry(), below});
        }
        return parts;
    }
    if (auto *entry = qobject_cast<const QLineEdit *>(&control)) {
        QStyleOptionFrame option;
        option.initFrom(entry);
        option.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, entry);
        const QRect room = style->subElementRect(QStyle::SE_LineEditContents, &option, entry)
                               .marginsRemoved(entry->textMargins());
        return {{"a line of text", QRect(room.topLeft(), QSize(room.width(), metrics.height())), room}};
    }
    return {};
}

// What a control covers in its parent: a label without a border only its text.
QRect footprint(const QWidget &control)
{
    auto *label = qobject_cast<const QLabel *>(&control);
    if (!label || label->frameShape() != QFrame::NoFrame)
        return control.geometry();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    return label->fontMetrics()
        .boundingRect(label->contentsRect(), flags, label->text())
        .translated(label->pos());
}

} // namespace

class WindowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void startState();
    void controlsStayWhenResized();
    void looks();
    void tabVisitsOnlyTheInputs();
    void screenshot();
    void textsShowWhole_data();
    void textsShowWhole();
    void controlsDoNotOverlap();
    void opensWholeOnTheScreen();
};

void WindowLayoutTest::startState()
{
    WiredWindow w;
    QVERIFY(showActive(w.form));

    QCOMPARE(w.form.windowTitle(), QStringLiteral("Sample Program"));
    QCOMPARE(w.form.size(), QSize(324, 315));
    QCOMPARE(w.form.selectedPort(), qint16(2));
    QVERIFY(w.control<QRadioButton>("COM2")->isChecked());
    QVERIFY(!w.control<QRadioButton>("COM1")->isChecked());
    QCOMPARE(QApplication::focusWidget(), w.control<QWidget>("SendingCommand"));
    QVERIFY(!w.control<ReplyBox>("RecievingData")->isEnabled());
    QCOMPARE(w.control<CommandEntry>("SendingCommand")->text(), QString());
    QCOMPARE(w.control<ReplyBox>("RecievingData")->text(), QString());

    const Qt::WindowFlags flags = w.form.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.form.minimumSize() != w.form.maximumSize()); // sizable
    const QList<QSize> iconSizes = w.form.windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(16, 16)));
    QVERIFY(iconSizes.contains(QSize(32, 32)));
}

void WindowLayoutTest::controlsStayWhenResized()
{
    WiredWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    QHash<QString, QRect> before;
    const QList<QWidget *> controls = w.form.findChildren<QWidget *>();
    for (const QWidget *control : controls)
        before.insert(control->objectName(), control->geometry());

    w.form.resize(600, 500);
    QTRY_COMPARE(w.form.size(), QSize(600, 500));
    for (const QWidget *control : controls)
        QCOMPARE(control->geometry(), before.value(control->objectName()));
}

void WindowLayoutTest::looks()
{
    WiredWindow w;
    auto *label1 = w.control<QLabel>("Label1");
    QCOMPARE(label1->pos(), QPoint(8, 16));
    QCOMPARE(label1->size(), label1->sizeHint()); // sizes itself to its text
    for (const char *name : {"Label1", "Label2"}) {
        auto *label = w.control<QLabel>(name);
        QCOMPARE(label->frameShape(), QFrame::Box);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
    }
    QCOMPARE(label1->text(), QStringLiteral("Command:"));
    QCOMPARE(w.control<QLabel>("Label2")->text(), QStringLiteral("Data:"));
    QCOMPARE(label1->buddy(), w.control<QWidget>("SendingCommand"));
    QCOMPARE(w.control<QLabel>("Label2")->buddy(), w.control<QWidget>("RecievingData"));
    QCOMPARE(w.control<QWidget>("SendingCommand")->accessibleName(), QStringLiteral("Command:"));
    QCOMPARE(w.control<QWidget>("RecievingData")->accessibleName(), QStringLiteral("Data:"));
    for (QWidget *control : w.form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    QCOMPARE(w.control<QWidget>("COM1")->accessibleName(), QStringLiteral("Serial Port 1"));

    // The controls use the font the layout was drawn for; dialogs keep the desktop's.
    QCOMPARE(QFontInfo(w.control<QWidget>("SendCommand")->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(w.control<QWidget>("Label4")->font().pointSizeF(), 8.0);
    QMessageBox dialog(QMessageBox::Warning, QString(), QStringLiteral("x"), QMessageBox::Ok, &w.form);
    QCOMPARE(dialog.font(), QApplication::font(&dialog));

    auto *label3 = w.control<QLabel>("Label3");
    QCOMPARE(label3->text(), QStringLiteral("OSTRANEL"));
    QCOMPARE(label3->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(label3->font().pointSizeF(), 20.25);
    QVERIFY(label3->font().bold());
    QVERIFY(label3->font().italic());
    QCOMPARE(label3->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    // Liberation Serif stands in for it, with the same metrics.
    QCOMPARE(QFontInfo(label3->font()).family(), QStringLiteral("Liberation Serif"));

    auto *label4 = w.control<QLabel>("Label4");
    QVERIFY(label4->wordWrap());
    QVERIFY(label4->alignment() & Qt::AlignRight);
    QCOMPARE(label4->text(), QStringLiteral("9600 bps, Parity Bit: None, Data Length: 8bits, "
                                            "Stop Bits: 1bit, Flow Control: Hardware"));

    QCOMPARE(w.control<QPushButton>("SendCommand")->text(), QStringLiteral("Send Command"));
    QCOMPARE(w.control<QGroupBox>("Frame1")->title(), QStringLiteral("Communication Port"));
    QCOMPARE(w.control<QRadioButton>("COM1")->text(), QStringLiteral("Serial Port 1"));
    QCOMPARE(w.control<QRadioButton>("COM2")->text(), QStringLiteral("Serial Port 2"));
    QCOMPARE(w.control<QRadioButton>("COM1")->parentWidget(), w.control<QWidget>("Frame1"));
    QVERIFY(!w.control<CommandEntry>("SendingCommand")->testAttribute(Qt::WA_InputMethodEnabled));

    auto *reply = w.control<ReplyBox>("RecievingData");
    QCOMPARE(reply->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(reply->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(reply->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(reply->focusPolicy(), Qt::NoFocus);
}

void WindowLayoutTest::tabVisitsOnlyTheInputs()
{
    WiredWindow w;
    QVERIFY(showActive(w.form));
    QCOMPARE(QApplication::focusWidget(), w.control<QWidget>("SendingCommand"));

    QStringList visited;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    // The port buttons are one stop, at the checked one.
    QCOMPARE(visited, QStringList({"SendCommand", "COM2", "SendingCommand", "SendCommand", "COM2",
                                   "SendingCommand", "SendCommand", "COM2"}));
}

void WindowLayoutTest::screenshot()
{
    WiredWindow w;
    w.port2.setResponder([](const QByteArray &) {
        return SimulatedDevice::Reply(QByteArray("POS 1200\r\nSTATUS \0\x1b\x85\xa0 OK\r\n", 24));
    });
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:POS"));
    w.control<QPushButton>("SendCommand")->click();
    // Kept beside the test for a person to look at; the checks are the tests below.
    const qreal ratio = w.form.devicePixelRatioF();
    const QString name = ratio == 1 ? QStringLiteral("sample-program-window.png")
                                    : QStringLiteral("sample-program-window@%1x.png").arg(ratio);
    QVERIFY(w.form.grab().save(name));
}

void WindowLayoutTest::textsShowWhole_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"Label1", "SendingCommand", "SendCommand", "Label2", "Frame1", "COM1",
                             "COM2", "Label3", "Label4"})
        QTest::newRow(name) << name;
}

// Runs at each scale the test is started with (QT_SCALE_FACTOR), at the fonts
// this machine resolves.
void WindowLayoutTest::textsShowWhole()
{
    QFETCH(QString, name);
    WiredWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    auto *control = w.form.findChild<QWidget *>(name);
    QVERIFY(control);

    const QList<Drawn> parts = drawnParts(*control);
    QVERIFY(!parts.isEmpty());
    for (const Drawn &part : parts)
        QVERIFY2(part.room.contains(part.where),
                 qPrintable(QStringLiteral("%1 of %2 at %3 (%4, %5 pt, ratio %6) outside %7")
                                .arg(part.what, name, describe(part.where),
                                     QFontInfo(control->font()).family())
                                .arg(control->font().pointSizeF())
                                .arg(control->devicePixelRatioF())
                                .arg(describe(part.room))));
}

void WindowLayoutTest::controlsDoNotOverlap()
{
    WiredWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // The port buttons lie inside their frame, drawn above it: they are checked among themselves.
    for (QWidget *parent : {static_cast<QWidget *>(&w.form), w.control<QWidget>("Frame1")}) {
        const QList<QWidget *> controls = parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(controls.size() > 1);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QRect own = footprint(*controls.at(i));
            QVERIFY2(parent->rect().contains(own), qPrintable(controls.at(i)->objectName()));
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                const QRect other = footprint(*controls.at(j));
                QVERIFY2(!own.intersects(other),
                         qPrintable(QStringLiteral("%1 at %2 overlaps %3 at %4")
                                        .arg(controls.at(i)->objectName(), describe(own),
                                             controls.at(j)->objectName(), describe(other))));
            }
        }
    }
}

// Run on a normal screen and on one too small for the window's own place.
void WindowLayoutTest::opensWholeOnTheScreen()
{
    WiredWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const QScreen *screen = w.form.screen();
    const QRect free = screen->availableGeometry();
    const QPoint table = screen->geometry().topLeft() + QPoint(187, 168); // 2805 and 2520 twips
    const QRect window = w.form.geometry();
    const QString where = QStringLiteral("window at %1 on %2").arg(describe(window), describe(free));

    // Each way it keeps its own place, or it moved just far enough to touch
    // the far edge; larger than the screen, it starts at the near edge, so that
    // the title bar stays within reach.
    const auto placed = [](int at, int size, int tableAt, int freeAt, int freeSize) {
        if (size > freeSize)
            return at == freeAt;
        const int end = at + size;
        return at >= freeAt && end <= freeAt + freeSize
            && (at == tableAt || (at < tableAt && end == freeAt + freeSize));
    };
    QVERIFY2(placed(window.x(), window.width(), table.x(), free.x(), free.width()), qPrintable(where));
    QVERIFY2(placed(window.y(), window.height(), table.y(), free.y(), free.height()), qPrintable(where));
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_windowlayout.moc"
