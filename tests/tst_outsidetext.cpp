// Text the window did not write itself (a port's path or URL as the operator
// typed it, a command) is shown as it is wherever the window shows it: never
// taken for rich text, so that "<b>x</b>" shows its tags rather than bold.
#include "commandentry.h"
#include "fixture.h"
#include "portbutton.h"
#include "replybox.h"

#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>

namespace {

// Taken for rich text this would show as "/tmp/x/tty", so a lost tag is plain to see in what a
// widget shows.
const QString tagged = QStringLiteral("/tmp/<b>x</b>/tty");

// What a label puts on the screen, as plain text.
QString shownBy(const QLabel *label)
{
    // QLabel::text() gives back the source, not what is drawn, so the label's own choice is
    // repeated here: AutoText counts as rich only when the text looks like markup.
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    // Rendering undoes escaping: "&lt;b&gt;" comes out as "<b>" and passes, while a raw "<b>x</b>"
    // comes out as "x" and fails the caller's check.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

QLabel *visibleLabel(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (auto *label : window->findChildren<QLabel *>(QLatin1String(name))) {
            if (label->isVisible())
                return label;
        }
        // findChildren() leaves out the window itself, and a tool tip is a label that is its own
        // top-level window.
        if (auto *label = qobject_cast<QLabel *>(window);
            label && window->objectName() == QLatin1String(name) && window->isVisible())
            return label;
    }
    return nullptr;
}

// Asks `widget` for its tool tip, as hovering does; what the tip shows.
QString toolTipShownBy(QWidget *widget)
{
    // The event is sent straight to the widget, so neither the real pointer nor the hover delay
    // plays a part. On a timeout the text returned holds no tags, so the caller's check fails and
    // prints it.
    QHelpEvent ask(QEvent::ToolTip, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
    QApplication::sendEvent(widget, &ask);
    QLabel *tip = nullptr;
    if (!QTest::qWaitFor([&tip] { return (tip = visibleLabel("qtooltip_label")); }, 5000))
        return QStringLiteral("(no tool tip shown)");
    const QString shown = shownBy(tip);
    // Hidden only after its text is read; a tip left up would be found by the next lookup of that
    // name.
    tip->hide();
    return shown;
}

// Also finds a watch that is hidden, so callers check isVisible() themselves; null until one
// exists.
QWidget *watchWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Watch"))
            return window;
    }
    return nullptr;
}

} // namespace

// Each row plants a tagged text at one source, drives the window until a widget shows it, and
// reads back what is on the screen. One check at the end serves every row.
class OutsideTextTest : public QObject
{
    Q_OBJECT

private slots:
    void shownAsItIs_data();
    void shownAsItIs();
    void cleanup();
};

void OutsideTextTest::shownAsItIs_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text"); // what must show whole
    QTest::newRow("the network port dialog's refusal of a URL") << "network port"
                                                                << "rfc2217://<b>x</b>";
    QTest::newRow("the failure dialog naming the device") << "failure" << tagged;
    QTest::newRow("a port button's tool tip") << "port tool tip" << tagged;
    QTest::newRow("the reply box's tool tip, naming the device") << "reply tool tip" << tagged;
    QTest::newRow("the watch window's target") << "watch target"
                                               << "Q:<b>x</b>";
    QTest::newRow("the watch window's latest value") << "watch latest"
                                                     << "12 <b>x</b>";
    QTest::newRow("the watch plot's unit") << "watch unit"
                                           << "<b>x</b>";
}

// `where` picks the branch: "network port" by its full name, the three watch rows by their prefix,
// and the rest share a port that stands for the tagged path.
void OutsideTextTest::shownAsItIs()
{
    QFETCH(QString, where);
    QFETCH(QString, text);
    WiredWindow w;
    QVERIFY(showActive(w.form));
    auto *port1 = w.control<PortButton>("COM1");
    QString shown;
    if (where == QLatin1String("network port")) {
        emit port1->customContextMenuRequested(port1->rect().center());
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        menu->actions().constLast()->trigger();
        QInputDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = w.form.findChild<QInputDialog *>(QStringLiteral("NetworkPortDialog"))));
        dialog->setTextValue(text);
        dialog->accept();
        QLabel *box = nullptr;
        QTRY_VERIFY((box = visibleLabel("qt_msgbox_label")));
        shown = shownBy(box);
    } else if (where.startsWith(QLatin1String("watch"))) {
        // The reply's number, its unit a word with tags.
        w.port1.setResponder([](const QByteArray &) { return SimulatedDevice::Reply("12 <b>x</b>\r\n"); });
        QTest::mouseClick(port1, Qt::LeftButton);
        auto *entry = w.control<CommandEntry>("SendingCommand");
        // Only the target row has tags in the command. The other two send a plain query and get
        // their tags from the reply.
        entry->setText(where == QLatin1String("watch target") ? text : QStringLiteral("Q:V"));
        QTest::keyClick(entry, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(watchWindow() && watchWindow()->isVisible());
        QWidget *watch = watchWindow();
        if (where == QLatin1String("watch target")) {
            shown = shownBy(watch->findChild<QLabel *>(QStringLiteral("WatchTarget")));
        } else {
            QTest::mouseClick(watch->findChild<QPushButton *>(QStringLiteral("WatchStartStop")),
                              Qt::LeftButton);
            auto *latest = watch->findChild<QLabel *>(QStringLiteral("WatchLatest"));
            QTRY_VERIFY(latest->text().contains(QLatin1String("12"))); // not the "none yet" it starts with
            shown = shownBy(latest);
            if (where == QLatin1String("watch unit")) {
                // The plot's texts are items of its scene, the axis's title among them once it is laid out.
                const auto plotTexts = [watch] {
                    QStringList texts;
                    // The scene is read afresh on each call, because its texts may appear or
                    // change while the wait below runs.
                    for (const QGraphicsItem *item : watch->findChild<QGraphicsView *>()->scene()->items()) {
                        if (const auto *title = qgraphicsitem_cast<const QGraphicsTextItem *>(item))
                            texts << title->toPlainText();
                    }
                    return texts.join(u'|');
                };
                // Waits for the bare "x", which is there whether the unit shows its tags or turns
                // bold, so that the check at the end tells the two apart.
                QVERIFY2(QTest::qWaitFor([&] { return plotTexts().contains(u'x'); }, 5000),
                         qPrintable(plotTexts()));
                shown = plotTexts();
            }
        }
    } else {
        // The path must be in place before the click and the query, which then meet a device that
        // nothing here creates.
        w.form.standFor(1, text);
        QTest::mouseClick(port1, Qt::LeftButton);
        if (where == QLatin1String("port tool tip")) {
            shown = toolTipShownBy(port1);
        } else {
            auto *entry = w.control<CommandEntry>("SendingCommand");
            entry->setText(QStringLiteral("Q:1"));
            QTest::mouseClick(w.control<QPushButton>("SendCommand"), Qt::LeftButton);
            QLabel *box = nullptr;
            QTRY_VERIFY((box = visibleLabel("qt_msgbox_label")));
            shown = shownBy(box);
            if (where == QLatin1String("reply tool tip")) {
                box->window()->close();
                auto *reply = w.control<ReplyBox>("RecievingData");
                // The property holding the tags whole does not prove that the tip shows them, so
                // the tip itself is asked for next.
                QVERIFY2(reply->toolTip().contains(text), qPrintable(reply->toolTip()));
                // In a scroll area the viewport lies under the pointer, so it is what receives the
                // tool tip event.
                shown = toolTipShownBy(reply->viewport());
            }
        }
    }
    // Contained rather than equal, since the text may stand within a longer sentence or among the
    // plot's other titles.
    QVERIFY2(shown.contains(text), qPrintable(shown));
}

// Runs after each row, even one that stopped at a failed check, so that a message box left open is
// not what visibleLabel() finds in the next.
void OutsideTextTest::cleanup()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->close();
    }
}

QTEST_MAIN(OutsideTextTest)
#include "tst_outsidetext.moc"
