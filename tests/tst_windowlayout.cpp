// The window as it opens: its controls and their looks, every text whole at the
// fonts this machine resolves, at the scale and in the language the test runs
// in, the focus order and the window's place on the screen.
#include "captionedframe.h"
#include "commandentry.h"
#include "fixture.h"
#include "language.h"
#include "replybox.h"

#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOption>
#include <QTest>
#include <QtMath>

#include <cmath>
#include <optional>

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
    if (auto *frame = qobject_cast<const CaptionedFrame *>(&control)) {
        const QRect title = frame->captionRect();
        QList<Drawn> parts{{"title", line(title, frame->title()), title}, {"title", title, frame->rect()}};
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

// Where a control draws its text, apart from its border, bevel or indicator.
QRect textArea(const QWidget &control)
{
    const QStyle *style = control.style();
    if (auto *label = qobject_cast<const QLabel *>(&control))
        return label->contentsRect();
    if (auto *button = qobject_cast<const QRadioButton *>(&control)) {
        const QStyleOptionButton option = buttonOption(*button);
        return style->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    }
    if (auto *button = qobject_cast<const QPushButton *>(&control)) {
        const QStyleOptionButton option = buttonOption(*button);
        return style->subElementRect(QStyle::SE_PushButtonContents, &option, button).adjusted(2, 2, -2, -2);
    }
    if (auto *frame = qobject_cast<const CaptionedFrame *>(&control))
        return frame->captionRect();
    return control.rect().adjusted(3, 3, -3, -3); // the entry, inside its frame
}

// The rows of `image` where column `x` is not `background`, in runs.
QList<QPair<int, int>> linesAcross(const QImage &image, int x, QRgb background)
{
    QList<QPair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) == background)
            continue;
        if (!runs.isEmpty() && runs.last().second == y - 1)
            runs.last().second = y;
        else
            runs.append({y, y});
    }
    return runs;
}

} // namespace

class WindowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void startState();
    void controlsStayWhenResized();
    void looks();
    void everyControlHasAnAccessibleName();
    void tabVisitsOnlyTheInputs();
    void screenshot_data();
    void screenshot();
    void textsShowWhole_data();
    void textsShowWhole();
    void controlsDoNotOverlap();
    void portButtonsStandInsideTheFrame();
    void borderedLabelsKeepTheirTextOffTheBorder_data();
    void borderedLabelsKeepTheirTextOffTheBorder();
    void textsReadableOnLightAndDark_data();
    void textsReadableOnLightAndDark();
    void opensWholeOnTheScreen();

private:
    SystemLanguage m_language;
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

// What a person sees of the controls that the other tests do not measure.
void WindowLayoutTest::looks()
{
    WiredWindow w;
    const QList<QPair<const char *, QString>> texts{
        {"Label1", SystemLanguage::pick("Command:", "Befehl:")},
        {"Label2", SystemLanguage::pick("Data:", "Daten:")},
        {"SendCommand", SystemLanguage::pick("Send Command", "Befehl senden")},
        {"Frame1", SystemLanguage::pick("Communication Port", "Serielle Schnittstelle")},
        {"COM1", SystemLanguage::pick("Serial Port 1", "Schnittstelle 1")},
        {"COM2", SystemLanguage::pick("Serial Port 2", "Schnittstelle 2")},
        {"Label3", QStringLiteral("OSTRANEL")},
        {"Label4",
         SystemLanguage::pick("9600 bps, Parity Bit: None, Data Length: 8bits, Stop Bits: 1bit, "
                              "Flow Control: Hardware",
                              "9600 bit/s, Parität: keine, Datenlänge: 8 Bit, Stoppbits: 1 Bit, "
                              "Flusssteuerung: Hardware")}};
    for (const auto &[name, text] : texts) {
        QWidget *control = w.control<QWidget>(name);
        const QString shown = qobject_cast<QLabel *>(control) ? static_cast<QLabel *>(control)->text()
            : qobject_cast<QAbstractButton *>(control) ? static_cast<QAbstractButton *>(control)->text()
                                                       : static_cast<QGroupBox *>(control)->title();
        QCOMPARE(shown, text);
    }
    auto *label1 = w.control<QLabel>("Label1");
    QCOMPARE(label1->size(), label1->sizeHint()); // sizes itself to its text
    for (QLabel *label : {label1, w.control<QLabel>("Label2")})
        QCOMPARE(label->frameShape(), QFrame::Box);

    // The controls use the font the layout was drawn for; dialogs keep the desktop's.
    QCOMPARE(QFontInfo(w.control<QWidget>("SendCommand")->font()).family(),
             QStringLiteral("Liberation Sans"));
    QCOMPARE(w.control<QWidget>("Label4")->font().pointSizeF(), 8.0);
    QMessageBox dialog(QMessageBox::Warning, QString(), QStringLiteral("x"), QMessageBox::Ok, &w.form);
    QCOMPARE(dialog.font(), QApplication::font(&dialog));
    // The text boxes are made while the application's font is the window's: it
    // is the desktop's again once they are, theirs the window's.
    QVERIFY(dialog.font() != w.form.font());
    for (const char *box : {"SendingCommand", "RecievingData"})
        QCOMPARE(w.control<QWidget>(box)->font(), w.form.font());

    auto *label3 = w.control<QLabel>("Label3");
    // Liberation Serif stands in for Times New Roman, with the same metrics.
    QCOMPARE(QFontInfo(label3->font()).family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(label3->font().pointSizeF(), 20.25);
    QVERIFY(label3->font().bold());
    QVERIFY(label3->font().italic());
    QCOMPARE(label3->palette().color(QPalette::WindowText), QColor(128, 0, 0));

    auto *reply = w.control<ReplyBox>("RecievingData");
    QCOMPARE(reply->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(reply->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Screen readers announce every control by a name.
void WindowLayoutTest::everyControlHasAnAccessibleName()
{
    WiredWindow w;
    for (QWidget *control : w.form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A hidden one is no control; a notification is named by what it says.
        if (!control->isHidden())
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
    // The boxes by their labels.
    QCOMPARE(w.control<QWidget>("SendingCommand")->accessibleName(),
             SystemLanguage::pick("Command:", "Befehl:"));
    QCOMPARE(w.control<QWidget>("RecievingData")->accessibleName(), SystemLanguage::pick("Data:", "Daten:"));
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
    QCOMPARE(visited,
             QStringList({"SendCommand", "COM2", "SendingCommand", "SendCommand", "COM2", "SendingCommand",
                          "SendCommand", "COM2"}));
}

void WindowLayoutTest::screenshot_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark, Fusion") << true;
}

void WindowLayoutTest::screenshot()
{
    QFETCH(bool, dark);
    std::optional<DarkPalette> palette;
    if (dark)
        palette.emplace();
    WiredWindow w;
    w.port2.setResponder([](const QByteArray &) {
        return SimulatedDevice::Reply(QByteArray("POS 1200\r\nSTATUS \0\x1b\x85\xa0 OK\rEND\r\n", 28));
    });
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(QStringLiteral("Q:POS\t1\x1b"));
    w.control<QPushButton>("SendCommand")->click();
    // Kept beside the test for a person to look at; the checks are the tests below.
    const qreal ratio = w.form.devicePixelRatioF();
    QString name = QStringLiteral("sample-program-window");
    if (dark)
        name += QStringLiteral("-dark");
    if (SystemLanguage::german())
        name += QStringLiteral("-de");
    if (ratio != 1)
        name += QStringLiteral("@%1x").arg(ratio);
    QVERIFY(w.form.grab().save(name + QStringLiteral(".png")));
}

void WindowLayoutTest::textsShowWhole_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"Label1", "SendingCommand", "SendCommand", "Label2", "Frame1", "COM1", "COM2", "Label3", "Label4"})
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
        QVERIFY2(
            part.room.contains(part.where),
            qPrintable(QStringLiteral("%1 of %2 at %3 (%4, %5 pt, ratio %6) outside %7")
                           .arg(part.what, name, describe(part.where), QFontInfo(control->font()).family())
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
        QList<QWidget *> controls = parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        controls.removeIf([](const QWidget *control) { return control->isHidden(); });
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

// Found in what the frame draws, at the scale the test runs at: the top line
// passes through the caption, and both buttons stand clear between the lines.
void WindowLayoutTest::portButtonsStandInsideTheFrame()
{
    WiredWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    auto *frame = w.control<CaptionedFrame>("Frame1");
    const QImage image = frame->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRgb background = frame->palette().color(QPalette::Window).rgb();

    // Right of the buttons only the lines cross a column.
    const int column = image.width() - 1 - qCeil(4 * ratio);
    const QList<QPair<int, int>> lines = linesAcross(image, column, background);
    QVERIFY2(lines.size() == 2,
             qPrintable(QStringLiteral("%1 lines across x=%2").arg(lines.size()).arg(column)));
    const int top = lines.first().first;
    const int bottom = lines.last().first;

    // The caption's ink, rows from its top to its bottom.
    const QRect caption = frame->captionRect();
    int inkTop = image.height();
    int inkBottom = -1;
    for (int y = qFloor(caption.top() * ratio); y < qCeil((caption.bottom() + 1) * ratio); ++y)
        for (int x = qFloor(caption.left() * ratio); x < qCeil(caption.right() * ratio); ++x)
            if (image.pixel(x, y) != background) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    QVERIFY2(
        inkTop < top && top < inkBottom,
        qPrintable(QStringLiteral("line at %1, caption from %2 to %3").arg(top).arg(inkTop).arg(inkBottom)));

    for (const char *name : {"COM1", "COM2"}) {
        const QRect button = w.control<QWidget>(name)->geometry();
        const QRectF drawn(QPointF(button.topLeft()) * ratio, QSizeF(button.size()) * ratio);
        QVERIFY2(drawn.top() > lines.first().second && drawn.bottom() < bottom,
                 qPrintable(QStringLiteral("%1 from %2 to %3, lines at %4 and %5")
                                .arg(QLatin1String(name))
                                .arg(drawn.top())
                                .arg(drawn.bottom())
                                .arg(top)
                                .arg(bottom)));
    }
}

void WindowLayoutTest::borderedLabelsKeepTheirTextOffTheBorder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Label1, sized to its text") << "Label1";
    QTest::newRow("Label2") << "Label2";
}

void WindowLayoutTest::borderedLabelsKeepTheirTextOffTheBorder()
{
    QFETCH(QString, name);
    WiredWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    auto *label = w.form.findChild<QLabel *>(name);
    const QImage image = label->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRgb background = label->palette().color(QPalette::Window).rgb();
    // The border where it is drawn: at a fractional scale the label's last
    // pixel row and column may lie beyond it (Qt 6.8 at 1.5x).
    const QRgb ink = label->palette().color(QPalette::WindowText).rgb();
    const int middleRow = image.height() / 2;
    const int middleColumn = image.width() / 2;
    int right = image.width() - 1;
    while (right > 0 && image.pixel(right, middleRow) != ink)
        --right;
    int bottom = image.height() - 1;
    while (bottom > 0 && image.pixel(middleColumn, bottom) != ink)
        --bottom;
    const QRect border(QPoint(0, 0), QPoint(right, bottom));
    QVERIFY2(border.width() > image.width() - 2 * qCeil(ratio)
                 && border.height() > image.height() - 2 * qCeil(ratio),
             qPrintable(describe(border)));
    // Inside the border, a ring one pixel wide holds no ink.
    const QRect inside = border.adjusted(qCeil(ratio), qCeil(ratio), -qCeil(ratio), -qCeil(ratio));
    const QRect clear = inside.adjusted(1, 1, -1, -1);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!clear.contains(x, y) && image.pixel(x, y) != background)
                QFAIL(qPrintable(QStringLiteral("ink at %1,%2 next to the border of %3")
                                     .arg(x)
                                     .arg(y)
                                     .arg(describe(border))));
}

void WindowLayoutTest::textsReadableOnLightAndDark_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark, Fusion") << true;
}

// Measured on what each control draws: its most common colour is the
// background, the one that stands out most from it the text's.
void WindowLayoutTest::textsReadableOnLightAndDark()
{
    QFETCH(bool, dark);
    std::optional<DarkPalette> palette;
    if (dark)
        palette.emplace();
    WiredWindow w;
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:POS"));
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    for (const char *name : {"Label1", "SendingCommand", "SendCommand", "Label2", "Frame1", "COM1", "COM2",
                             "Label3", "Label4"}) {
        QWidget *control = w.control<QWidget>(name);
        const QRect area = textArea(*control);
        const QImage image = control->grab(area).toImage();
        QHash<QRgb, int> count;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++count[image.pixel(x, y)];
        QRgb background = 0;
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            if (it.value() > count.value(background))
                background = it.key();
        double best = 1;
        QColor text;
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            if (contrast(QColor(it.key()), QColor(background)) > best) {
                best = contrast(QColor(it.key()), QColor(background));
                text = QColor(it.key());
            }
        QVERIFY2(best >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                .arg(QLatin1String(name), text.name(), QColor(background).name())
                                .arg(best)));
    }
    if (dark) // still red, only lighter
        QCOMPARE(w.control<QLabel>("Label3")->palette().color(QPalette::WindowText).hue(), 0);
}

// Run on a normal screen and on ones too small for the program's place, with
// and without a window manager: its frame, once it is known, is part of the
// window that must be whole on the screen.
void WindowLayoutTest::opensWholeOnTheScreen()
{
    WiredWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    if (!qEnvironmentVariableIsEmpty("TEST_WINDOW_MANAGER")) // framed by it, soon
        QTRY_VERIFY(w.form.frameGeometry().size() != w.form.size());
    const QScreen *screen = w.form.screen();
    const QRect free = screen->availableGeometry();
    const QPoint own = screen->geometry().topLeft() + QPoint(187, 168); // 2805 and 2520 twips

    // Each way it keeps its own place, or it moved just far enough to touch
    // the far edge; larger than the screen, it starts at the near edge, so that
    // the title bar stays within reach.
    const auto placed = [](int at, int size, int ownAt, int freeAt, int freeSize) {
        if (size > freeSize)
            return at == freeAt;
        const int end = at + size;
        return at >= freeAt && end <= freeAt + freeSize
            && (at == ownAt || (at < ownAt && end == freeAt + freeSize));
    };
    const auto where = [&] {
        return QStringLiteral("window at %1 (client area %2) on %3")
            .arg(describe(w.form.frameGeometry()), describe(w.form.geometry()), describe(free));
    };
    QTRY_VERIFY2(
        placed(w.form.frameGeometry().x(), w.form.frameGeometry().width(), own.x(), free.x(), free.width()),
        qPrintable(where()));
    QTRY_VERIFY2(
        placed(w.form.frameGeometry().y(), w.form.frameGeometry().height(), own.y(), free.y(), free.height()),
        qPrintable(where()));
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_windowlayout.moc"
