// The transcript the window keeps: the reply box's menu and Ctrl+T that open
// it, its text as exchanges happen, copying and saving it, and what the reply
// box tells of the last reply's timing and cut.
#include "commandentry.h"
#include "fixture.h"
#include "replybox.h"
#include "transcriptwindow.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <sys/stat.h>

using namespace std::chrono_literals;
using Reply = SimulatedDevice::Reply;

// Sends commands through a real window to a simulated device on its second port, then checks what
// the transcript window, its saved file and the reply box say of each exchange. A test sets the
// device's responder first, makes the window active so that keys reach it, and calls send(), which
// hands back the dialogs that came up. The transcript window is looked up among the top-level
// widgets and records exchanges even before it is shown, so some tests read or save it without
// opening it. Only the test of the view's bound goes without a device and adds its records
// directly.
Q_DECLARE_METATYPE(SimulatedDevice::Reply)

// When the transcript's window is open while exchanges are added.
enum class Opened { AllAlong, After, ClosedBetween };
Q_DECLARE_METATYPE(Opened)

namespace {

// One send through the window, as the operator makes it. Dialogs it opens are
// closed and handed back.
std::vector<ShownDialog> send(WiredWindow &w, const QString &command)
{
    // setText replaces what the last send left in the entry, so commands do not run together.
    w.control<CommandEntry>("SendingCommand")->setText(command);
    // An empty result means that the exchange raised no dialog. Callers check for that, or for
    // exactly one where a failure is expected.
    return dialogsClosedDuring(
        [&w] { QTest::keyClick(w.control<CommandEntry>("SendingCommand"), Qt::Key_Return); });
}

// The transcript of the window (the tests make one window at a time).
TranscriptWindow *transcriptOf(WiredWindow &)
{
    // The search does not look at which window was passed: with two of them alive at once, either
    // one's transcript could be returned.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *transcript = qobject_cast<TranscriptWindow *>(window))
            return transcript;
    }
    // qFail records the failure but does not leave the function, so a return value is still
    // needed.
    QTest::qFail("no transcript window", __FILE__, __LINE__);
    return nullptr;
}

QPlainTextEdit *viewOf(WiredWindow &w)
{
    return transcriptOf(w)->findChild<QPlainTextEdit *>(QStringLiteral("TranscriptText"));
}

// Right-clicks the window at `where` and, once a menu shows, keeps its actions'
// texts and triggers the one called `choice`. Empty when no menu opened.
QStringList chooseFromMenu(QWidget &window, QPoint where, const QString &choice)
{
    // The click goes to the native window's handle, not to a widget, so Qt finds the widget under
    // the point as it does for a real click. The reply box is disabled, and this is how its menu
    // can still be asked for.
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, where);
    // The menu must be open without blocking, for the click has already returned when it is looked
    // for.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return {};
    QStringList texts;
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // The ampersands that mark the mnemonics are taken out of a copy, so the tests can name
        // the actions by their plain text.
        const QString text = action->text().remove(QLatin1Char('&'));
        texts << text;
        if (text == choice)
            chosen = action;
    }
    // Closed before the action runs, so that the popup no longer holds the mouse and keyboard when
    // the action shows a window.
    menu->close();
    // A disabled action is left alone, as a click would leave it, but its text is still in the
    // list returned.
    if (chosen && chosen->isEnabled())
        chosen->trigger();
    return texts;
}

QPoint replyBoxCentre(WiredWindow &w)
{
    // geometry() is relative to the box's parent, and the callers use the point as a position in
    // the form.
    return w.control<ReplyBox>("RecievingData")->geometry().center();
}

// The bytes a saved line stands for: each <XX> one byte, every other
// character the byte of its Latin-1 code.
QByteArray decoded(const QString &written)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (written.at(i) == QLatin1Char('<')) {
            // In "A<0D>B" the code starts at index 1: mid(2, 2) is "0D", which gives byte 13.
            // Adding 3 moves to the ">", and the loop's own step then reaches "B". A literal "<"
            // must therefore have been saved as a code itself.
            bytes += char(written.mid(i + 1, 2).toInt(nullptr, 16));
            i += 3;
        } else {
            bytes += char(written.at(i).unicode());
        }
    }
    return bytes;
}

// The bytes of every saved line that begins with `label`, taken apart from the
// count and timing that follow them.
QList<QByteArray> savedBytes(const QString &file, const QString &label)
{
    QList<QByteArray> found;
    // Splitting at line feeds is enough because an LF among the bytes is written as <0A>, never as
    // a real line break.
    for (const QString &line : file.split(QLatin1Char('\n'))) {
        if (!line.startsWith(label))
            continue;
        const QString rest = line.mid(label.size());
        // The last "  (" is taken because the bytes themselves may hold the same characters. From
        // "AB<0D><0A>  (4 bytes)" this keeps "AB<0D><0A>".
        found << decoded(rest.left(rest.lastIndexOf(QLatin1String("  ("))));
    }
    return found;
}

// A file that cannot be opened gives an empty string, so the callers' checks of its contents fail
// too.
QString readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QByteArray range(int from, int to)
{
    QByteArray bytes;
    // Both ends are included. The counter is an int so that a range ending at 0xFF stops, where an
    // 8-bit counter would wrap round to 0.
    for (int b = from; b <= to; ++b)
        bytes += char(b);
    return bytes;
}

// A reply with a NUL in it, shown in the reply box, and an empty clipboard.
void showReplyWithNul(WiredWindow &w)
{
    w.port2.setResponder([](const QByteArray &) {
        // The literal is in two parts because "\02" would be read as one octal escape. The length
        // of 7 counts "1", the NUL, "2.5", CR and LF.
        return Reply(QByteArray("1\0"
                                "2.5\r\n",
                                7));
    });
    QVERIFY(showActive(w.form));
    QVERIFY(send(w, QStringLiteral("Q:TEMP")).empty());
    // The clipboard outlives each row's window, so text copied by an earlier row could otherwise
    // pass for this one's.
    QGuiApplication::clipboard()->clear();
}

} // namespace

// Nearly all slots build their own window and device, so no exchange carries over from one test to
// another; what they share is the settings folder below and the application's clipboard.
class TranscriptWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replyMenu_data();
    void replyMenu();
    void menuOnlyAtTheReplyBox();
    void keysCopyTheReply_data();
    void keysCopyTheReply();
    void ctrlTShowsTheNewest();
    void followsEveryExchange();
    void opensWideEnoughForALine();
    void savedFileGivesBackEveryByte_data();
    void savedFileGivesBackEveryByte();
    void saveAsAsksBeforeReplacing();
    void unwritablePath_data();
    void unwritablePath();
    void replyBoxTellsTimingAndCut_data();
    void replyBoxTellsTimingAndCut();
    void replyBoxTellsAFailure_data();
    void replyBoxTellsAFailure();
    void cutMarkReadableOnDark_data();
    void cutMarkReadableOnDark();
    void boundDropsTheOldestInTheView_data();
    void boundDropsTheOldestInTheView();
    void closingTheWindowEndsTheProgram();
    void keysCloseIt_data();
    void keysCloseIt();
    void opensAtTheTextThenTabsToTheButtons();
    void windowsArePresentedAsFrames();

private:
    // Lives as long as the test object, so the folder is there for every test and is removed with
    // its contents at the end.
    QTemporaryDir m_config;
};

void TranscriptWindowTest::initTestCase()
{
    // Where the user's settings would go, Qt's file dialog's among them.
    QVERIFY(m_config.isValid());
    // Set before any test opens a window, so that whatever looks up the settings folder later
    // finds the temporary one.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // The name and version are made up; savedFileGivesBackEveryByte looks for both in the first
    // line of the saved file.
    QCoreApplication::setApplicationName(QStringLiteral("sample-program"));
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
}

void TranscriptWindowTest::replyMenu_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("transcriptShown");
    QTest::newRow("Copy Reply: the exact text, CR LF and NUL too") << "Copy Reply"
                                                                   << QString::fromLatin1("1\0"
                                                                                          "2.5\r\n",
                                                                                          7)
                                                                   << false;
    // The seven bytes of the reply in order, the NUL as 00 and the line end as 0D 0A.
    QTest::newRow("Copy Reply as Hex") << "Copy Reply as Hex"
                                       << "31 00 32 2E 35 0D 0A" << false;
    // An empty clipboard column means that the clipboard is not checked in this row.
    QTest::newRow("Show Transcript") << "Show Transcript" << QString() << true;
}

void TranscriptWindowTest::replyMenu()
{
    QFETCH(QString, choice);
    QFETCH(QString, clipboard);
    QFETCH(bool, transcriptShown);
    WiredWindow w;
    showReplyWithNul(w);

    const QStringList texts = chooseFromMenu(w.form, replyBoxCentre(w), choice);

    // The whole list is compared, so an action that is added, renamed or moved fails here.
    // Separators were left out by chooseFromMenu.
    QCOMPARE(
        texts,
        (QStringList{"Copy Reply", "Copy Reply as Hex", "Show Transcript", "Watch Query...", "Check..."}));
    if (!clipboard.isEmpty())
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // Checked in every row: copying must not open the transcript as a side effect.
    QCOMPARE(transcriptOf(w)->isVisible(), transcriptShown);
    if (transcriptShown) {
        // Not modal, so the operator can go on sending with the transcript open.
        QVERIFY(!transcriptOf(w)->isModal());
        QCOMPARE(transcriptOf(w)->windowTitle(), QStringLiteral("Transcript - Sample Program"));
    }
    // The box is still out of reach of the keyboard and the mouse.
    auto *box = w.control<ReplyBox>("RecievingData");
    // The menu opened although the box is disabled, and using it must not have enabled the box.
    QVERIFY(!box->isEnabled());
    QCOMPARE(box->focusPolicy(), Qt::NoFocus);
}

void TranscriptWindowTest::menuOnlyAtTheReplyBox()
{
    WiredWindow w;
    QVERIFY(showActive(w.form));
    const QPoint label = w.control<QLabel>("Label3")->geometry().center();

    // An empty list here means that no menu opened at all.
    QVERIFY(chooseFromMenu(w.form, label, QString()).isEmpty());
    // Before any reply there is nothing to copy.
    const QStringList texts = chooseFromMenu(w.form, replyBoxCentre(w), QStringLiteral("Copy Reply"));
    // All five actions are listed even when there is no reply yet.
    QCOMPARE(texts.size(), 5);
    // Set after the menu's first use and before its second, so the final check covers a choice of
    // Copy Reply made with known text on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    chooseFromMenu(w.form, replyBoxCentre(w), QStringLiteral("Copy Reply"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void TranscriptWindowTest::keysCopyTheReply_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("Copy Reply") << "Copy Reply" << QKeySequence(QStringLiteral("Ctrl+Shift+C"))
                                << QString::fromLatin1("1\0"
                                                       "2.5\r\n",
                                                       7);
    QTest::newRow("Copy Reply as Hex")
        << "Copy Reply as Hex" << QKeySequence(QStringLiteral("Ctrl+Shift+H")) << "31 00 32 2E 35 0D 0A";
}

// The box takes no focus: from the entry, where the keyboard is, its keys copy
// the reply, and its menu shows them.
void TranscriptWindowTest::keysCopyTheReply()
{
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, clipboard);
    WiredWindow w;
    showReplyWithNul(w);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    // Sending leaves the focus in the entry, which is the starting point this test needs.
    QCOMPARE(QApplication::focusWidget(), entry);

    // Sent to the entry, not to the box: the entry is a text field with copy keys of its own, and
    // these must get past it.
    QTest::keySequence(entry, keys);

    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(entry->text(), QStringLiteral("Q:TEMP")); // the entry took none of it
    QStringList shortcuts;
    // The menu is opened by hand because chooseFromMenu returns only the texts, and the shortcuts
    // are wanted here.
    QTest::mouseClick(w.form.windowHandle(), Qt::RightButton, {}, replyBoxCentre(w));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    for (QAction *action : menu->actions()) {
        if (action->text().remove(QLatin1Char('&')) == item)
            shortcuts << action->shortcut().toString();
    }
    menu->close();
    // Comparing with a list of one also catches an action that is missing or appears twice.
    QCOMPARE(shortcuts, QStringList{keys.toString()});
}

void TranscriptWindowTest::ctrlTShowsTheNewest()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    for (int i = 0; i < 40; ++i) // more than the window shows at once
        QVERIFY(send(w, QStringLiteral("SET %1").arg(i)).empty());

    QTest::keyClick(w.control<CommandEntry>("SendingCommand"), Qt::Key_T, Qt::ControlModifier);

    QVERIFY(QTest::qWaitForWindowExposed(transcriptOf(w)));
    // Kept for the whole test: closing the transcript only hides it, so the same scroll bar serves
    // when it is shown again.
    QScrollBar *scroll = viewOf(w)->verticalScrollBar();
    // Without something to scroll, the comparisons of value and maximum below would hold for any
    // position.
    QVERIFY(scroll->maximum() > 0);
    // Retried, since the view may reach its end only after the window has been laid out in the
    // event loop.
    QTRY_COMPARE(scroll->value(), scroll->maximum());
    // Open at the newest, it stays there as exchanges come.
    const int newest = scroll->maximum();
    QVERIFY(send(w, QStringLiteral("SET open")).empty());
    // The maximum must have grown, otherwise a view that never took the new exchange would pass
    // the next check as well.
    QVERIFY(scroll->maximum() > newest);
    QCOMPARE(scroll->value(), scroll->maximum());
    // Read from the top, closed, then shown again: at the newest once more.
    scroll->setValue(0);
    transcriptOf(w)->close();
    // The form must be active again before keys are sent to its entry.
    QVERIFY(showActive(w.form)); // the operator is back in the window
    QVERIFY(send(w, QStringLiteral("SET last")).empty());
    // The forty from the loop, then "SET open" and "SET last", which was sent while the transcript
    // was closed.
    QCOMPARE(transcriptOf(w)->transcript().records().size(), size_t(42));
    QTest::keyClick(w.control<CommandEntry>("SendingCommand"), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowExposed(transcriptOf(w)));
    QTRY_COMPARE(scroll->value(), scroll->maximum());
    // Eight characters of "SET last" and the CR LF make the 10 bytes. The entry's closing empty
    // line ends the text.
    QVERIFY(viewOf(w)->toPlainText().endsWith(
        QStringLiteral("SET last\u27E80D\u27E9\u27E80A\u27E9  (10 bytes)\n\n")));
}

void TranscriptWindowTest::followsEveryExchange()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    QVERIFY(send(w, QStringLiteral("Q:ONE")).empty());
    QVERIFY(send(w, QStringLiteral("TWO")).empty());
    // One dialog is expected, since the euro sign has no Latin-1 byte. The refused command must
    // still be recorded, as the steps below show.
    QCOMPARE(send(w, QStringLiteral("Q:\u20AC")).size(), size_t(1)); // refused: not Latin-1

    transcriptOf(w)->showNewest();
    QVERIFY(QTest::qWaitForWindowExposed(transcriptOf(w)));
    QVERIFY(send(w, QStringLiteral("Q:FOUR")).empty()); // while the transcript is open

    const QString text = viewOf(w)->toPlainText();
    // The first three exchanges entered the view when it was shown and the fourth while it was
    // open; both ways must give the text that the transcript writes in one go.
    QCOMPARE(text, transcriptOf(w)->transcript().text(ByteStyle::Screen));
    qsizetype at = 0;
    for (const QString &step :
         {QStringLiteral("Sent:     Q:ONE\u27E80D\u27E9\u27E80A\u27E9"),
          QStringLiteral("Received: Q:ONE ok\u27E80D\u27E9\u27E80A\u27E9"),
          QStringLiteral("Sent:     TWO\u27E80D\u27E9\u27E80A\u27E9"), QStringLiteral("Not sent: Q:\u20AC"),
          QStringLiteral("outside Latin-1"), QStringLiteral("Sent:     Q:FOUR\u27E80D\u27E9\u27E80A\u27E9"),
          QStringLiteral("Received: Q:FOUR ok\u27E80D\u27E9\u27E80A\u27E9")}) {
        // Each search starts where the last step was found, so the steps must appear in the order
        // in which they happened.
        const qsizetype found = text.indexOf(step, at);
        QVERIFY2(found >= 0,
                 qPrintable(QStringLiteral("%1 not after %2 in\n%3").arg(step).arg(at).arg(text)));
        at = found;
    }
    QVERIFY(text.contains(QStringLiteral("Serial Port 2 (%1)").arg(w.port2.path())));
    // A code is drawn on its tint, so that a device's own "\u27E80D\u27E9"-like text
    // never reads as CR.
    const QTextBlock sent =
        viewOf(w)->document()->findBlock(int(text.indexOf(QStringLiteral("Sent:     Q:ONE"))));
    const qsizetype code = sent.text().indexOf(u'\u27E8');
    // The tint is looked for in the layout's formats, which lie over the text without being part
    // of the document.
    const QList<QTextLayout::FormatRange> drawn = sent.layout()->formats();
    // The code is four characters long, the two brackets and two hex digits, and a single range
    // with a background must cover all of them.
    QVERIFY2(std::any_of(drawn.begin(), drawn.end(),
                         [code](const QTextLayout::FormatRange &range) {
                             return range.start <= code && range.start + range.length >= code + 4
                                 && range.format.background().style() != Qt::NoBrush;
                         }),
             qPrintable(sent.text()));

    // Cleared before each way of copying, so that neither can pass on what the other left.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(transcriptOf(w)->findChild<QPushButton *>(QStringLiteral("CopyAll")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    // By keyboard too: the text, hex lines and all, is selectable.
    QGuiApplication::clipboard()->clear();
    viewOf(w)->setFocus();
    QTest::keyClick(viewOf(w), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(viewOf(w), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    // The reply "Q:FOUR ok" and its CR LF, eleven bytes, as the hex line of the copied text.
    QVERIFY(text.contains(QStringLiteral("Hex:      51 3A 46 4F 55 52 20 6F 6B 0D 0A\n")));
}

// A short query's lines whole, within the screen; a long reply wraps, its
// timing in sight, with nothing to scroll sideways.
void TranscriptWindowTest::opensWideEnoughForALine()
{
    WiredWindow w;
    w.port2.setResponder([](const QByteArray &line) {
        // The long reply has no line end or space to wrap at, so the view has to break it within a
        // run of "z". The short one comes after 10 ms.
        return line.startsWith("Q:LONG") ? Reply(QByteArray(1024, 'z')) : Reply("12.5\r\n").after(10ms);
    });
    QVERIFY(showActive(w.form));
    QVERIFY(send(w, QStringLiteral("Q:TEMP")).empty());
    QVERIFY(send(w, QStringLiteral("Q:LONG")).empty());
    transcriptOf(w)->showNewest();
    QVERIFY(QTest::qWaitForWindowExposed(transcriptOf(w)));

    const QRect screen = transcriptOf(w)->screen()->availableGeometry();
    QVERIFY2(screen.contains(transcriptOf(w)->geometry()),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(transcriptOf(w)->width())
                            .arg(transcriptOf(w)->height())
                            .arg(screen.width())
                            .arg(screen.height())));
    // A window as wide as the screen could not grow further, so the check that a short line fits
    // whole is left out then.
    const bool narrowScreen = transcriptOf(w)->width() == screen.width();
    QPlainTextEdit *view = viewOf(w);
    const QTextDocument *document = view->document();
    // The viewport's width is what a line can really use; a vertical scroll bar takes its share
    // from the view's.
    const int room = view->viewport()->width();
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    for (const QString &line : {QStringLiteral("  Received: 12.5"), QStringLiteral("  Received: zzz"),
                                QStringLiteral("  Hex:      7A 7A")}) {
        const QTextBlock block = document->find(line).block();
        QVERIFY2(block.isValid(), qPrintable(line));
        // Laid out as it is drawn, in sight.
        QTextCursor at(block);
        // Moving the cursor there brings the block into sight and so has it laid out. Blocks out
        // of sight may have no lines yet, hence the wait below.
        view->setTextCursor(at);
        view->ensureCursorVisible();
        QTextLayout *layout = block.layout();
        QTRY_VERIFY(layout->lineCount() > 0);
        for (int l = 0; l < layout->lineCount(); ++l)
            QVERIFY2(layout->lineAt(l).naturalTextWidth() <= room, qPrintable(block.text()));
        // The short reply with its count and timing must fit on one line.
        if (line.contains(QStringLiteral("12.5")) && !narrowScreen)
            QVERIFY2(layout->lineCount() == 1, qPrintable(block.text()));
        if (line.contains(QStringLiteral("zzz"))) {
            // Confirms that the long reply really wrapped; on one line it would say nothing about
            // the timing's place.
            QVERIFY(layout->lineCount() > 1);
            // Once laid out at the window's final width: a busy machine may
            // draw it first at another.
            const auto lastLine = [layout, block] {
                // Read again on each try through the layout, as a new width changes both the
                // number of lines and where the last one starts.
                const QTextLine last = layout->lineAt(layout->lineCount() - 1);
                return block.text().mid(last.textStart());
            };
            QTRY_VERIFY2(lastLine().endsWith(QStringLiteral(" ms)")), qPrintable(block.text().right(120)));
        }
    }
}

void TranscriptWindowTest::savedFileGivesBackEveryByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The command carries them too, except the line break, which is refused.
    QTest::newRow("C0 controls") << range(0x00, 0x1F);
    QTest::newRow("printable ASCII, < and > among them") << range(0x20, 0x7E);
    // The "<" of the reply must itself be saved as <3C>, or decoded() would read the first four
    // characters as a single CR.
    QTest::newRow("a reply that looks like a code") << QByteArray("<0D><3C>");
    QTest::newRow("DEL, C1 controls, no-break space") << range(0x7F, 0xA0);
    QTest::newRow("upper Latin-1, soft hyphen among it") << range(0xA1, 0xFF);
}

void TranscriptWindowTest::savedFileGivesBackEveryByte()
{
    QFETCH(QByteArray, bytes);
    WiredWindow w;
    w.port2.setResponder([bytes](const QByteArray &) { return Reply(bytes); });
    QVERIFY(showActive(w.form));
    QByteArray command = "Q:" + bytes;
    // For the first row this takes out 2 of the 32 control bytes; the reply keeps them all.
    command.replace('\r', "").replace('\n', "");
    // fromLatin1 gives every byte the character of the same code, so what is sent on the line is
    // the same bytes again.
    QVERIFY(send(w, QString::fromLatin1(command)).empty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.txt"));

    QVERIFY(transcriptOf(w)->saveTo(path));

    const QString file = readUtf8(path);
    QVERIFY2(file.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("sample-program 9.8.7")),
             qPrintable(file));
    QVERIFY(file.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("9600 bit/s")));
    // The second line of the file shows the codes in use, so a reader can tell how to turn them
    // back into bytes.
    QVERIFY(file.section(QLatin1Char('\n'), 1, 1).contains(QStringLiteral("<0D><0A>")));
    // Compared as a list of one, so a second matching line would fail too. The CR LF is added
    // because the window sends it after the command.
    QCOMPARE(savedBytes(file, QStringLiteral("  Sent:     ")), QList<QByteArray>{command + "\r\n"});
    QCOMPARE(savedBytes(file, QStringLiteral("  Received: ")), QList<QByteArray>{bytes});
}

void TranscriptWindowTest::saveAsAsksBeforeReplacing()
{
    WiredWindow w;
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    QVERIFY(send(w, QStringLiteral("Q:SAVED")).empty());
    transcriptOf(w)->showNewest();
    QTemporaryDir dir;
    // A name with tags in it, which the question shows as they are.
    const QString path = dir.filePath(QStringLiteral("<b>old.txt"));
    QFile old(path);
    // write() returns the number of bytes written, 7 for "keep me", so the old file is known to be
    // in place.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("keep me") == 7);
    old.close();

    // Through the dialog: the file's name typed, then asked whether to replace it.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        // No comes before Yes, since only the file still untouched can show that No replaced
        // nothing.
        QTest::mouseClick(transcriptOf(w)->findChild<QPushButton *>(QStringLiteral("SaveAs")),
                          Qt::LeftButton);
        // Found while still open, so the click did not wait for it. The QPointer turns null once
        // the dialog is deleted, which the end of each round waits for.
        QPointer files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(files);
        // This is the name that Qt's own file dialog gives its entry; a native dialog would have
        // no such child.
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QVERIFY2(box->text().contains(QStringLiteral("<b>old.txt")), qPrintable(box->text()));
        // As rich text the "<b>" would turn into bold type and vanish from the file's name.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        box->button(answer)->click();
        const QString now = readUtf8(path);
        if (answer == QMessageBox::No) {
            // Not replaced: the dialog stays for another name; cancelled here.
            QCOMPARE(now, QStringLiteral("keep me"));
            // Waits until the question has gone and the file dialog is the active modal one again,
            // before it is cancelled.
            QTRY_COMPARE(QApplication::activeModalWidget(), files.get());
            files->reject();
        } else {
            QVERIFY2(now.contains(QStringLiteral("Q:SAVED<0D><0A>")), qPrintable(now));
        }
        QTRY_VERIFY(!files);
    }
    // The dialog's history and places were kept nowhere.
    QCOMPARE(QDir(m_config.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TranscriptWindowTest::unwritablePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("in a folder that does not exist") << "missing/saved.txt"
                                                     << "No such file or directory";
    QTest::newRow("a folder, not a file") << "folder"
                                          << "directory";
    // Replaced by a file, it would be lost to whatever reads it.
    QTest::newRow("a named pipe, left as it is") << "pipe"
                                                 << "it is a named pipe (FIFO), not a file";
}

void TranscriptWindowTest::unwritablePath()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    QVERIFY(send(w, QStringLiteral("Q:KEPT")).empty());
    QTemporaryDir dir;
    // The folder and the pipe are made for every row, though each row aims at one path only.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    const QString path = dir.filePath(name);
    // Kept for comparison: a failed save must leave the transcript as it was.
    const QString before = transcriptOf(w)->transcript().text(ByteStyle::Screen);

    // Starts as true, so that false afterwards can only have come from saveTo().
    bool saved = true;
    const auto dialogs = dialogsClosedDuring([&] { saved = transcriptOf(w)->saveTo(path); });

    QVERIFY(!saved);
    QCOMPARE(dialogs.size(), size_t(1));
    QVERIFY2(dialogs[0].text.contains(path), qPrintable(dialogs[0].text));
    // Letter case is ignored, as "directory" has to match a message that may write it with a
    // capital.
    QVERIFY2(dialogs[0].text.contains(reason, Qt::CaseInsensitive), qPrintable(dialogs[0].text));
    QCOMPARE(dialogs[0].icon, QMessageBox::Warning);
    QCOMPARE(transcriptOf(w)->transcript().text(ByteStyle::Screen), before);
    // It must still exist and still not be a regular file, whichever path the row tried to save
    // to.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("pipe"))).exists()
            && !QFileInfo(dir.filePath(QStringLiteral("pipe"))).isFile());
    // Saved elsewhere, nothing is missing.
    QVERIFY(transcriptOf(w)->saveTo(dir.filePath(QStringLiteral("elsewhere.txt"))));
    QVERIFY(readUtf8(dir.filePath(QStringLiteral("elsewhere.txt")))
                .contains(QStringLiteral("Q:KEPT ok<0D><0A>")));
}

void TranscriptWindowTest::replyBoxTellsTimingAndCut_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("cut");
    // The time itself varies from run to run, so the expected text stops just before the number.
    QTest::newRow("whole reply") << "Q:1" << Reply("12.5\r\n").after(10ms) << "6 bytes, first after "
                                 << false;
    // Of the 5000 bytes sent 1024 fit the buffer, which leaves 3976 in the port. Both are written
    // in the user's locale, as the tooltip writes them.
    QTest::newRow("beyond the receive buffer")
        << "Q:1" << Reply(QByteArray(5000, 'x'))
        << QStringLiteral("filled the receive buffer of %1 bytes, and the port still held %2 bytes more")
               .arg(QLocale().toString(1024), QLocale().toString(3976))
        << true;
    // At 9600 bit/s and ten bits to a byte, 300 bytes take about 310 ms, so they are still
    // arriving when the reply is read.
    QTest::newRow("still sending when the pause ended")
        << "Q:1" << Reply(QByteArray(300, 'y')).after(50ms).pacedAt9600()
        << "still sending when the pause ended" << true;
    // No answer counts as a whole reply of 0 bytes, not as a cut one.
    QTest::newRow("silent device") << "Q:1" << Reply() << "0 bytes" << false;
    QTest::newRow("command") << "SET 1" << Reply("ignored\r\n") << "Not a query" << false;
}

void TranscriptWindowTest::replyBoxTellsTimingAndCut()
{
    QFETCH(QString, command);
    QFETCH(Reply, reply);
    QFETCH(QString, told);
    QFETCH(bool, cut);
    WiredWindow w;
    // "Q:whole" always gets a complete reply, whatever the row's own is, for the last part of the
    // test.
    w.port2.setResponder(
        [reply](const QByteArray &line) { return line == "Q:whole" ? Reply("ok\r\n") : reply; });
    QVERIFY(showActive(w.form));
    auto *box = w.control<ReplyBox>("RecievingData");

    // "Still sending" needs a byte in the last 2 ms before the read, and a busy
    // machine can hold the device's thread off for longer: such a reply gets
    // three tries.
    int tries = told.contains(QStringLiteral("still sending")) ? 3 : 1;
    // The body runs once in any case. It is repeated only in the row with three tries, and only
    // while the tooltip does not say what is expected.
    do {
        // The device must have finished the reply of the try before, or its late bytes could be
        // read as this one's.
        QTRY_VERIFY(w.port2.idle());
        QVERIFY(send(w, command).empty());
    } while (--tries > 0 && !box->toolTip().contains(told));

    QVERIFY2(box->toolTip().contains(told), qPrintable(box->toolTip()));
    QCOMPARE(box->accessibleDescription(), box->toolTip());
    // The word in the tooltip and the mark on the box must agree, in the rows without a cut as
    // well.
    QCOMPARE(box->toolTip().contains(QStringLiteral("Cut:")), cut);
    QCOMPARE(box->hasCutMark(), cut);
    if (cut) {
        auto *mark = box->findChild<QLabel *>(QStringLiteral("CutMark"));
        QVERIFY(mark->isVisible());
        // The mark must lie wholly inside the box, or part of it would be clipped.
        QVERIFY(box->rect().contains(mark->geometry()));
        const QColor ink = mark->palette().color(QPalette::WindowText);
        const QColor behind = mark->palette().color(QPalette::Window);
        // The contrast is taken from the colours the mark's palette really holds, and 4.5 is the
        // lowest ratio accepted.
        QVERIFY2(contrast(ink, behind) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2").arg(ink.name(), behind.name())));
    }
    // The next, whole reply takes the mark away, once the device has had the
    // command and said all it had to say.
    QTRY_VERIFY(w.port2.received().endsWith(command.toLatin1() + "\r\n"));
    QTRY_VERIFY(w.port2.idle());
    QVERIFY(send(w, QStringLiteral("Q:whole")).empty());
    QVERIFY(!box->hasCutMark());
    // "ok" with its CR LF is 4 bytes. As the tooltip must start with them, nothing of the earlier
    // reply's report can stand before it.
    QVERIFY2(box->toolTip().startsWith(QStringLiteral("4 bytes, first after")), qPrintable(box->toolTip()));
}

void TranscriptWindowTest::replyBoxTellsAFailure_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QString>("shown");
    QTest::newRow("refused: outside Latin-1")
        << QStringLiteral("Q:\u20AC") << Reply() << false
        << QStringList{"No exchange: ", "which the line cannot carry"} << QString();
    // "SET 1" and the CR LF make 7 bytes, none of which leaves while the line is held.
    QTest::newRow("held back by CTS")
        << QStringLiteral("SET 1") << Reply() << true
        << QStringList{"Failed: 7 of 7 bytes of the command were not sent"} << QString();
    // The tooltip tells both the failure and, on a line of its own, the 4 bytes that came first.
    // Those stay in the box.
    QTest::newRow("line lost after part of the reply")
        << QStringLiteral("Q:1") << Reply("part").after(10ms).thenVanish(20ms) << false
        << QStringList{"Failed: The connection to the device was lost", "\n4 bytes, first after "}
        << QStringLiteral("part");
}

void TranscriptWindowTest::replyBoxTellsAFailure()
{
    QFETCH(QString, command);
    QFETCH(Reply, reply);
    QFETCH(bool, held);
    QFETCH(QStringList, told);
    QFETCH(QString, shown);
    WiredWindow w;
    // The first query gets more than the buffer holds, so each row starts from a filled box with
    // its cut mark showing.
    w.port2.setResponder(
        [reply](const QByteArray &line) { return line == "Q:first" ? Reply(QByteArray(5000, 'x')) : reply; });
    QVERIFY(showActive(w.form));
    auto *box = w.control<ReplyBox>("RecievingData");
    // A cut reply first, so that nothing of it may stay.
    QVERIFY(send(w, QStringLiteral("Q:first")).empty());
    QVERIFY(box->hasCutMark());
    QTRY_VERIFY(w.port2.idle());
    // Held only now, since the first exchange had to go through.
    if (held)
        w.port2.holdBack();

    // Each failure raises exactly one dialog, however much the box itself tells.
    QCOMPARE(send(w, command).size(), size_t(1));

    for (const QString &part : told)
        QVERIFY2(box->toolTip().contains(part), qPrintable(box->toolTip()));
    // A failure without a reply must not be told like a silent device, whose tooltip says "0
    // bytes".
    QVERIFY2(!box->toolTip().contains(QStringLiteral("0 bytes")), qPrintable(box->toolTip()));
    QCOMPARE(box->accessibleDescription(), box->toolTip());
    // Where nothing came, the box must be empty: the "x" characters of the first reply have to be
    // gone.
    QCOMPARE(box->text(), shown);
    QVERIFY(!box->hasCutMark());
}

void TranscriptWindowTest::cutMarkReadableOnDark_data()
{
    QTest::addColumn<bool>("switched"); // to dark, once the mark shows
    QTest::newRow("dark from the start") << false;
    QTest::newRow("switched to dark while it shows") << true;
}

void TranscriptWindowTest::cutMarkReadableOnDark()
{
    QFETCH(bool, switched);
    // Optional so that the dark palette can begin either before the window is made or later.
    // Declared ahead of the window, it is also destroyed after it.
    std::optional<DarkPalette> dark;
    if (!switched)
        dark.emplace();
    WiredWindow w;
    w.port2.setResponder([](const QByteArray &) { return Reply(QByteArray(5000, 'x')); });
    QVERIFY(showActive(w.form));
    QVERIFY(send(w, QStringLiteral("Q:1")).empty());
    if (switched) {
        dark.emplace();
        // The change reaches the form through events, so its own palette is waited for before the
        // mark is looked at.
        QTRY_COMPARE(w.form.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    }
    auto *mark = w.control<ReplyBox>("RecievingData")->findChild<QLabel *>(QStringLiteral("CutMark"));
    QVERIFY(mark && mark->isVisible());
    const QColor ink = mark->palette().color(QPalette::WindowText);
    const QColor behind = mark->palette().color(QPalette::Window);
    QVERIFY2(contrast(ink, behind) >= 4.5,
             qPrintable(QStringLiteral("%1 on %2").arg(ink.name(), behind.name())));
    // The contrast alone would also be enough on a light mark, so the darkness of the tint is
    // checked separately.
    QVERIFY2(behind.lightnessF() < 0.5, qPrintable(behind.name())); // a code's tint on this dark box
}

void TranscriptWindowTest::boundDropsTheOldestInTheView_data()
{
    QTest::addColumn<int>("replySize");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("note");
    // The view is made when the window is first shown, and takes what came
    // while it was hidden when it shows again.
    QTest::addColumn<Opened>("opened");
    const QString dropped =
        QStringLiteral("2 older exchanges were dropped: the transcript keeps the last %1, and no more "
                       "than 4 MiB of them.\n\n")
            .arg(QLocale().toString(Transcript::defaultCountBound));
    const QString shownHere = QStringLiteral("Shown here: the last ");
    // Two more than the count bound, which is where the "2 older exchanges" of the note comes
    // from.
    const int overCount = int(Transcript::defaultCountBound) + 2;
    QTest::newRow("the transcript drops two: the view shows every one kept")
        << 0 << overCount << dropped << Opened::AllAlong;
    QTest::newRow("the transcript drops two, opened after: the view shows every one kept")
        << 0 << overCount << dropped << Opened::After;
    QTest::newRow("the transcript drops two while closed: the view shows every one kept")
        << 0 << overCount << dropped << Opened::ClosedBetween;
    // 3000 replies of about 1 KiB each, shown as text and again as hex, make far more characters
    // than the bytes received.
    QTest::newRow("more than the view holds: it shows the newest")
        << 1024 << 3000 << shownHere << Opened::AllAlong;
    QTest::newRow("more than the view holds, opened after: it shows the newest")
        << 1024 << 3000 << shownHere << Opened::After;
    QTest::newRow("more than the view holds, added while closed: it shows the newest")
        << 1024 << 3000 << shownHere << Opened::ClosedBetween;
}

void TranscriptWindowTest::boundDropsTheOldestInTheView()
{
    QFETCH(int, replySize);
    QFETCH(int, added);
    QFETCH(QString, note);
    QFETCH(Opened, opened);
    // A transcript window on its own, with no form or port: thousands of real exchanges would take
    // too long.
    TranscriptWindow window;
    // For ClosedBetween the window is shown and closed before anything is added; for After it is
    // not shown until the end.
    if (opened != Opened::After)
        window.showNewest();
    if (opened == Opened::ClosedBetween)
        window.close();
    for (int n = 1; n <= added; ++n) {
        ExchangeRecord record;
        record.portNumber = 1;
        // Entries of unequal length, so that dropping the wrong amount shows.
        record.command = QStringLiteral("Q:%1 %2").arg(QString::number(n), QString(n % 3, QLatin1Char('+')));
        record.sent = record.command.toLatin1() + "\r\n";
        record.query = true;
        // The length varies by up to 4 bytes and the letter by n: number 7 gets two extra bytes,
        // all of them "h".
        record.received = QByteArray(replySize + n % 5, char('a' + n % 26));
        window.add(record);
    }
    if (opened != Opened::AllAlong)
        window.showNewest();
    const QString text = window.findChild<QPlainTextEdit *>()->toPlainText();
    QVERIFY2(text.startsWith(note), qPrintable(text.left(300)));
    const auto &records = window.transcript().records();
    // The row's note decides which rule applies: a view holding only the newest entries, or one
    // with the whole transcript.
    if (note.startsWith(QStringLiteral("Shown here"))) {
        // The newest entries that fit the bound, all of them, below the note.
        QString entries;
        qsizetype shown = 0;
        // Goes from the newest back and stops at the first entry that would pass the bound, so an
        // older, shorter one cannot slip in. An entry that fills the bound exactly still fits.
        for (auto r = records.rbegin(); r != records.rend(); ++r) {
            const QString entry = transcriptEntry(*r, ByteStyle::Screen) + QLatin1Char('\n');
            if (entries.size() + entry.size() > TranscriptWindow::viewBound)
                break;
            // Put in front, so that the entries end up oldest first, as the view shows them.
            entries.prepend(entry);
            ++shown;
        }
        // Makes sure that the row really fills the view; if everything fitted, the note's two
        // numbers would be put to no test.
        QVERIFY(shown > 0 && shown < qsizetype(records.size()));
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Shown here: the last %1 of the %2 exchanges kept. Copy All and Save As "
                                "take them all.")
                     .arg(QLocale().toString(shown), QLocale().toString(qsizetype(records.size()))));
        // The entries start after the first empty line, which closes the note; the 2 skips both of
        // its line feeds.
        QCOMPARE(text.mid(text.indexOf(QLatin1String("\n\n")) + 2), entries);
    } else {
        QCOMPARE(text, window.transcript().text(ByteStyle::Screen));
    }
    // With two dropped this looks for "Q:2 ", the last one that had to go. With none dropped it
    // looks for "Q:0 ", which was never added.
    QVERIFY(!text.contains(QStringLiteral("Q:%1 ").arg(window.transcript().dropped())));
    // Whatever was left out at the top, the newest entry must be whole at the end.
    QVERIFY(text.endsWith(transcriptEntry(records.back(), ByteStyle::Screen) + QLatin1Char('\n')));
}

void TranscriptWindowTest::closingTheWindowEndsTheProgram()
{
    WiredWindow w;
    QVERIFY(showActive(w.form));
    transcriptOf(w)->showNewest();
    QVERIFY(QTest::qWaitForWindowExposed(transcriptOf(w)));
    // Qt sends this signal only when no top-level window is left in sight, so closing the form has
    // to take the open transcript with it.
    QSignalSpy ending(qApp, &QGuiApplication::lastWindowClosed);
    // The program's own loop, which the last window's close ends; a stand-in
    // ends it otherwise.
    QTimer::singleShot(0, &w.form, [&w] { w.form.close(); });
    QTimer fallback;
    fallback.setSingleShot(true);
    // Should the loop still run after 5 seconds, it ends with code 1 and the comparison with 0
    // fails, where the test would otherwise hang.
    connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    fallback.start(5000);

    QCOMPARE(QApplication::exec(), 0);
    // The signal must come once, not once for each of the two windows.
    QCOMPARE(ending.size(), 1);
}

void TranscriptWindowTest::keysCloseIt_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
    QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
}

void TranscriptWindowTest::keysCloseIt()
{
    QFETCH(QKeySequence, keys);
    WiredWindow w;
    QVERIFY(showActive(w.form));
    TranscriptWindow *transcript = transcriptOf(w);
    transcript->showNewest();
    // Keys and focus count only in the active window, so the test waits for that before it uses
    // either.
    QVERIFY(QTest::qWaitForWindowActive(transcript));
    // Wherever the focus is in it.
    for (QWidget *focused :
         {static_cast<QWidget *>(viewOf(w)),
          static_cast<QWidget *>(transcript->findChild<QPushButton *>(QStringLiteral("SaveAs")))}) {
        // The first round has closed the window, so it is shown again before the focus moves to
        // the button.
        transcript->showNewest();
        QVERIFY(QTest::qWaitForWindowActive(transcript));
        focused->setFocus();
        QTest::keySequence(transcript, keys);
        QTRY_VERIFY(!transcript->isVisible());
        // The keys close the transcript alone; the program's main window stays.
        QVERIFY(w.form.isVisible());
    }
}

void TranscriptWindowTest::opensAtTheTextThenTabsToTheButtons()
{
    WiredWindow w;
    QVERIFY(showActive(w.form));
    TranscriptWindow *transcript = transcriptOf(w);
    transcript->showNewest();
    QVERIFY(QTest::qWaitForWindowActive(transcript));
    // The focus arrives some time after the window becomes active, so it is waited for.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(viewOf(w)));
    // The text first, then the buttons from left to right, and round again.
    for (const char *name : {"CopyAll", "SaveAs", "SaveAsCheck", "TranscriptText"}) {
        // Each Tab goes to whatever has the focus by then. The text view has to pass it on, or the
        // first step would not leave it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(name));
    }
}

void TranscriptWindowTest::windowsArePresentedAsFrames()
{
    WiredWindow w;
    transcriptOf(w)->showNewest();
    // A window is announced by its title and its role; a client area's role says nothing.
    for (QWidget *window : {static_cast<QWidget *>(&w.form), static_cast<QWidget *>(transcriptOf(w))}) {
        // The interface is asked for as a screen reader would ask, so both windows are checked by
        // what is really announced.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), window->windowTitle());
    }
    // Its controls keep their own roles.
    QCOMPARE(QAccessible::queryAccessibleInterface(viewOf(w))->role(), QAccessible::EditableText);
}

// These tests use widgets, so the main function must make a full QApplication.
QTEST_MAIN(TranscriptWindowTest)
#include "tst_transcriptwindow.moc"
