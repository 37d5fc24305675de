// Nothing in any window starts a loop of its own while an exchange is open:
// every widget's menu, asked for by mouse and by keyboard, and every dialog,
// asked for while a query or a watch's repeat has its port open, waits for
// the exchange. The port closes at the end of the pause, and the reply holds
// nothing the device sent later.
#include "fixture.h"
#include "portbutton.h"
#include "replybox.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

using namespace std::chrono_literals;
using Clock = SimulatedDevice::Clock;

enum class Moment { Query, Repeat };
Q_DECLARE_METATYPE(Moment)

enum class Window {
    Main,
    Transcript,
    Watch,
    NetworkPort,
    TranscriptSaveAs,
    ReplaceQuestion,
    WatchSaveAs,
    Failure
};
Q_DECLARE_METATYPE(Window)

enum class Dialog {
    NetworkPort,
    TranscriptSaveAs,
    TranscriptReplace,
    TranscriptRefusal,
    WatchSaveAs,
    WatchReplace,
    MenuKeyOnAPort,
    ButtonMenu
};
Q_DECLARE_METATYPE(Dialog)

namespace {

// Sent by the device this long after each command: in a reply only if
// something held the pause.
constexpr auto lateAfter = 300ms;
const QByteArray late = QByteArrayLiteral("LATE");

// Whether this process has a device's line open beside the device's own
// descriptor, and when it last let go of it: the close as the device's end of
// the line sees it. Looked at every millisecond on a thread of its own.
class LineWatch
{
public:
    explicit LineWatch(std::vector<std::string> paths) : m_paths(std::move(paths))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~LineWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    LineWatch(const LineWatch &) = delete;
    LineWatch &operator=(const LineWatch &) = delete;

    bool open() const { return m_open; }
    // Looked at now, not a millisecond ago.
    bool openNow() const { return descriptors() > m_paths.size(); }
    Clock::time_point closedAt() const
    {
        std::lock_guard lock(m_mutex);
        return m_closedAt;
    }

private:
    void run()
    {
        while (!m_stop) {
            const bool now = descriptors() > m_paths.size();
            if (m_open && !now) {
                std::lock_guard lock(m_mutex);
                m_closedAt = Clock::now();
            }
            m_open = now;
            std::this_thread::sleep_for(1ms);
        }
    }
    std::size_t descriptors() const
    {
        std::size_t count = 0;
        std::error_code error;
        for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
            const auto target = std::filesystem::read_symlink(fd.path(), error);
            if (!error && std::find(m_paths.begin(), m_paths.end(), target.string()) != m_paths.end())
                ++count;
        }
        return count;
    }

    std::vector<std::string> m_paths;
    std::atomic<bool> m_open = false;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    Clock::time_point m_closedAt;
    std::thread m_thread;
};

// The window on two thermometers that answer at once and send LATE 0.3 s
// later; the lines watched, and any menu that opens closed once no line is
// open (or, should a loop of its own hold one open, at last).
struct Rig
{
    WiredWindow w;
    std::atomic<int> commands = 0;
    std::mutex arrivalMutex;
    Clock::time_point arrival;
    // LATE follows a command only when no other LATE is still to come, so that
    // the pause of a command that has one takes in no other.
    Clock::time_point lateDue;
    bool lastHasLate = false;
    LineWatch lines{{w.port1.path().toStdString(), w.port2.path().toStdString()}};
    QTimer closer;
    QPointer<QWidget> popup;
    Clock::time_point popupSince;
    int popupsSeen = 0;

    Rig()
    {
        const auto answer = [this](const QByteArray &) {
            SimulatedDevice::Reply reply("TEMP 24.66 C\r\n");
            {
                std::lock_guard lock(arrivalMutex);
                arrival = Clock::now();
                lastHasLate = arrival >= lateDue;
                if (lastHasLate) {
                    lateDue = arrival + lateAfter;
                    reply.thenTail(late, lateAfter);
                }
            }
            ++commands;
            return reply;
        };
        w.port1.setResponder(answer);
        w.port2.setResponder(answer);
        QObject::connect(&closer, &QTimer::timeout, [this] { closeMenus(); });
        closer.start(5);
    }

    Clock::time_point lastArrival()
    {
        std::lock_guard lock(arrivalMutex);
        return arrival;
    }
    bool lastCommandHasLate()
    {
        std::lock_guard lock(arrivalMutex);
        return lastHasLate;
    }

    void closeMenus()
    {
        QWidget *open = QApplication::activePopupWidget();
        if (open != popup) {
            popup = open;
            popupSince = Clock::now();
            if (open)
                ++popupsSeen;
        }
        if (open && (!lines.open() || Clock::now() - popupSince > 2 * lateAfter))
            open->close();
    }
};

// One exchange with something done inside its pause, and what it came to.
struct InThePause
{
    bool ran = false;
    bool loopRan = false; // an event loop of its own ran while the line was open
    Clock::time_point commandAt;
    Clock::time_point closedAt;
    std::optional<Clock::time_point> lateAt; // when its command's LATE went out
    QString reply;

    // How long the port stayed open after the command, and whether the device
    // had sent LATE by then, for a failure's message.
    QString told() const
    {
        return QStringLiteral("%1the port was let go %2 ms after the command, %3; the reply: %4")
            .arg(loopRan ? QStringLiteral("a loop of its own ran in the pause; ") : QString(),
                 QString::number(std::chrono::duration<double, std::milli>(closedAt - commandAt).count(), 'f',
                                 1),
                 lateAt && *lateAt < closedAt ? QStringLiteral("after LATE was sent")
                                              : QStringLiteral("before LATE"),
                 reply.toHtmlEscaped());
    }
    bool onTime() const
    {
        // A LATE before the reply is an earlier command's.
        const auto answer = reply.indexOf(QLatin1String("TEMP"));
        return ran && !loopRan && !(lateAt && *lateAt < closedAt) && answer >= 0
            && reply.indexOf(late, answer) < 0;
    }
    // Late only because the machine was busy: worth another try.
    bool merelyLate() const { return ran && !loopRan && !onTime(); }
};

// Runs `action` once inside the next exchange's pause: as soon as the event
// loop turns while a line is open and its command has reached the device. For
// a query the exchange is a click on Send; a watch's repeat comes by itself.
InThePause duringNextExchange(Rig &rig, Moment moment, const std::function<void()> &action)
{
    InThePause pause;
    const int before = rig.commands;
    const int level = QThread::currentThread()->loopLevel();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pause.ran || !rig.lines.open() || rig.commands == before || !rig.lastCommandHasLate())
            return;
        pause.ran = true;
        pause.commandAt = rig.lastArrival();
        action();
    });
    // A timer of its own: one does not fire again while its handler, the
    // action, runs a loop. Inside this exchange only: a later one may run in
    // a loop begun after it.
    QTimer loops;
    QObject::connect(&loops, &QTimer::timeout, [&] {
        if (pause.ran && QThread::currentThread()->loopLevel() > level
            && rig.lines.closedAt() < pause.commandAt && rig.lines.openNow())
            pause.loopRan = true;
    });
    loops.start(1);
    poll.start(1);
    if (moment == Moment::Query) {
        // The last command's LATE gone out, so that this one's pause takes in none.
        if (!QTest::qWaitFor([&] { return rig.w.port1.idle() && rig.w.port2.idle(); }, 5000))
            return pause;
        rig.w.control<QPushButton>("SendCommand")->click();
    }
    if (!QTest::qWaitFor([&] { return pause.ran; }, 5000))
        return pause;
    // Closed, and what was held meanwhile delivered; a port never let go
    // shows as let go before its command.
    if (QTest::qWaitFor([&] { return rig.lines.closedAt() > pause.commandAt; }, 5000))
        QCoreApplication::processEvents();
    poll.stop();
    loops.stop();
    pause.closedAt = rig.lines.closedAt();
    pause.reply = rig.w.control<ReplyBox>("RecievingData")->text();
    for (const SimulatedDevice *device : {&rig.w.port1, &rig.w.port2}) {
        for (const SimulatedDevice::Sent &sent : device->sentSince(pause.commandAt + lateAfter - 1ms)) {
            if (sent.bytes == late && (!pause.lateAt || sent.at < *pause.lateAt))
                pause.lateAt = sent.at;
        }
    }
    return pause;
}

// The same, tried again while it was late only because the machine was busy.
InThePause duringAnExchange(Rig &rig, Moment moment, const std::function<void()> &action)
{
    InThePause pause;
    for (int tries = 0; tries < 3 && (tries == 0 || pause.merelyLate()); ++tries)
        pause = duringNextExchange(rig, moment, action);
    return pause;
}

template <typename Found>
Found *topLevel(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == QLatin1String(name))
            return qobject_cast<Found *>(window);
    }
    return nullptr;
}

QWidget *transcriptWindow()
{
    return topLevel<QWidget>("Transcript");
}

QWidget *watchWindow()
{
    return topLevel<QWidget>("Watch");
}

// The dialog open now in front of `window`, of the kind asked for.
template <typename Found>
Found *dialogOf(QWidget *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<Found *>(widget);
        if (dialog && dialog->isVisible() && dialog->parentWidget() == window)
            return dialog;
    }
    return nullptr;
}

void openTranscript(Rig &rig)
{
    rig.w.form.findChild<QAction *>(QStringLiteral("ShowTranscript"))->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(transcriptWindow()));
}

void openWatch(Rig &rig)
{
    rig.w.form.findChild<QAction *>(QStringLiteral("WatchQuery"))->trigger();
    QTRY_VERIFY(watchWindow());
    QVERIFY(QTest::qWaitForWindowExposed(watchWindow()));
    watchWindow()
        ->findChild<QAbstractSpinBox *>(QStringLiteral("WatchInterval"))
        ->findChild<QLineEdit *>()
        ->setText(QLocale().toString(0.2));
    // The scale's boxes within reach too.
    watchWindow()->findChild<QCheckBox *>(QStringLiteral("WatchAutoScale"))->setChecked(false);
}

void startWatch()
{
    watchWindow()->findChild<QPushButton *>(QStringLiteral("WatchStartStop"))->click();
}

void openNetworkPortDialog(Rig &rig)
{
    auto *port1 = rig.w.control<PortButton>("COM1");
    emit port1->customContextMenuRequested(port1->rect().center());
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    for (QAction *action : QApplication::activePopupWidget()->actions()) {
        if (action->text().startsWith(QLatin1String("&Network Port")))
            action->trigger();
    }
    QTRY_VERIFY(rig.w.form.findChild<QInputDialog *>(QStringLiteral("NetworkPortDialog")));
}

QFileDialog *openSaveAs(QWidget *window, const char *button)
{
    window->findChild<QPushButton *>(QLatin1String(button))->click();
    QFileDialog *dialog = nullptr;
    return QTest::qWaitFor([&] { return (dialog = dialogOf<QFileDialog>(window)) != nullptr; }, 5000)
        ? dialog
        : nullptr;
}

// Types `path` as the file to save to, to be confirmed with Enter.
QLineEdit *nameField(QFileDialog *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    name->setText(path);
    name->setFocus();
    return name;
}

// Where a mouse click on `widget` lands on `widget` itself, not on a child
// over it, if there is such a place.
QPoint ownPlace(const QWidget &widget)
{
    const QRect inside = widget.rect().adjusted(2, 2, -2, -2);
    for (const QPoint &place :
         {inside.center(), inside.topLeft(), inside.bottomRight(), inside.topRight(), inside.bottomLeft()}) {
        if (!widget.childAt(place))
            return place;
    }
    return inside.center();
}

// Every widget of `window` that the operator can reach, itself included.
QList<QWidget *> reachable(QWidget *window)
{
    QList<QWidget *> widgets;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->window() == window && widget->isVisible() && widget->isEnabled())
            widgets << widget;
    }
    return widgets;
}

QString nameOf(const QWidget *widget)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

} // namespace

class LoopGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensOnceTheExchangeHasEnded_data();
    void menuOpensOnceTheExchangeHasEnded();
    void everyWidgetsMenuWaits_data();
    void everyWidgetsMenuWaits();
    void everyDialogWaits_data();
    void everyDialogWaits();
    void dragWaits_data();
    void dragWaits();
    void portChosenDuringThePauseIsForTheNextSend();
};

void LoopGuardTest::menuOpensOnceTheExchangeHasEnded_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("the entry's own menu, by a right click") << "SendingCommand" << false;
    QTest::newRow("the entry's own menu, by Shift+F10") << "SendingCommand" << true;
    QTest::newRow("the reply box's menu, by a right click") << "RecievingData" << false;
    QTest::newRow("a port's menu, by Shift+F10") << "COM2" << true;
}

// What is asked for in the pause is not lost: it opens once the port is let go.
void LoopGuardTest::menuOpensOnceTheExchangeHasEnded()
{
    QFETCH(QString, widget);
    QFETCH(bool, byKeyboard);
    Rig rig;
    QVERIFY(showActive(rig.w.form));
    auto *target = rig.w.form.findChild<QWidget *>(widget);
    QVERIFY(target);
    rig.w.control<QLineEdit>("SendingCommand")->setText(QStringLiteral("Q:TEMP"));
    if (byKeyboard)
        target->setFocus(Qt::TabFocusReason);
    bool openDuring = false;
    const InThePause pause = duringAnExchange(rig, Moment::Query, [&] {
        if (byKeyboard)
            QTest::keyClick(rig.w.form.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        else
            QTest::mouseClick(rig.w.form.windowHandle(), Qt::RightButton, {},
                              target->mapTo(&rig.w.form, target->rect().center()));
        openDuring = QApplication::activePopupWidget() != nullptr;
    });
    QVERIFY(pause.ran);
    QVERIFY2(pause.onTime(), qPrintable(pause.told()));
    QVERIFY(!openDuring);
    QTRY_VERIFY(rig.popupsSeen >= 1);
}

void LoopGuardTest::everyWidgetsMenuWaits_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<Moment>("moment");
    const std::pair<const char *, Window> windows[] = {
        {"the window", Window::Main},
        {"the transcript", Window::Transcript},
        {"the watch", Window::Watch},
        {"the network port dialog", Window::NetworkPort},
        {"the transcript's Save As", Window::TranscriptSaveAs},
        {"Save As's question whether to replace a file", Window::ReplaceQuestion},
        {"the watch's Save As", Window::WatchSaveAs},
    };
    for (const auto &[name, window] : windows) {
        QTest::addRow("%s, during a query", name) << window << Moment::Query;
        QTest::addRow("%s, during a watch's repeat", name) << window << Moment::Repeat;
    }
    // No send while it is shown: only a watch's repeats.
    QTest::newRow("a failure's warning, during a watch's repeat") << Window::Failure << Moment::Repeat;
}

// Each widget's menu, by a right click on it and by Shift+F10 with the focus
// on it, asked for in the pause.
void LoopGuardTest::everyWidgetsMenuWaits()
{
    QFETCH(Window, window);
    QFETCH(Moment, moment);
    Rig rig;
    QVERIFY(showActive(rig.w.form));
    rig.w.control<QLineEdit>("SendingCommand")->setText(QStringLiteral("Q:TEMP"));
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("kept.txt"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Every window is open, as the operator may have it, the one walked in front.
    openTranscript(rig);
    openWatch(rig);
    if (moment == Moment::Repeat)
        startWatch();
    QWidget *walked = nullptr;
    switch (window) {
    case Window::Main:
        walked = &rig.w.form;
        break;
    case Window::Transcript:
        walked = transcriptWindow();
        break;
    case Window::Watch:
        walked = watchWindow();
        break;
    case Window::NetworkPort:
        openNetworkPortDialog(rig);
        walked = rig.w.form.findChild<QInputDialog *>(QStringLiteral("NetworkPortDialog"));
        break;
    case Window::TranscriptSaveAs:
        walked = openSaveAs(transcriptWindow(), "SaveAs");
        break;
    case Window::ReplaceQuestion: {
        QFileDialog *files = openSaveAs(transcriptWindow(), "SaveAs");
        QVERIFY(files);
        QTest::keyClick(nameField(files, existing), Qt::Key_Return);
        QTRY_VERIFY((walked = dialogOf<QMessageBox>(files)));
        break;
    }
    case Window::WatchSaveAs:
        walked = openSaveAs(watchWindow(), "WatchSaveAs");
        break;
    case Window::Failure:
        // Port 1 on a device that is not there, the watch's repeats on port 2.
        rig.w.form.standFor(1, QStringLiteral("/dev/no-such-device-for-the-walk"));
        rig.w.control<PortButton>("COM1")->click();
        rig.w.control<QPushButton>("SendCommand")->click();
        QTRY_VERIFY((walked = dialogOf<QMessageBox>(&rig.w.form)));
        break;
    }
    QVERIFY(walked);
    walked->raise();
    walked->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(walked));

    const QList<QWidget *> widgets = reachable(walked);
    QVERIFY(widgets.size() > 1);
    QStringList late;
    for (const QPointer<QWidget> widget : widgets) {
        for (const bool byKeyboard : {false, true}) {
            if (!widget || !widget->isVisible() || (byKeyboard && widget->focusPolicy() == Qt::NoFocus))
                continue;
            if (byKeyboard) {
                widget->setFocus(Qt::TabFocusReason);
                if (!widget->hasFocus())
                    continue;
            }
            const InThePause pause = duringAnExchange(rig, moment, [&] {
                if (!widget)
                    return;
                if (byKeyboard)
                    QTest::keyClick(walked->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
                else
                    QTest::mouseClick(walked->windowHandle(), Qt::RightButton, {},
                                      widget->mapTo(walked, ownPlace(*widget)));
            });
            QVERIFY2(pause.ran, "no exchange came");
            if (!pause.onTime())
                late << QStringLiteral("%1 by %2: %3")
                            .arg(nameOf(widget),
                                 byKeyboard ? QStringLiteral("Shift+F10") : QStringLiteral("a right click"),
                                 pause.told());
        }
    }
    QVERIFY2(late.isEmpty(), qPrintable(late.join(QLatin1Char('\n'))));
}

void LoopGuardTest::everyDialogWaits_data()
{
    QTest::addColumn<Dialog>("dialog");
    QTest::addColumn<Moment>("moment");
    const std::pair<const char *, Dialog> dialogs[] = {
        {"the network port dialog, from a port's menu", Dialog::NetworkPort},
        {"a port's menu, by the Menu key", Dialog::MenuKeyOnAPort},
        {"the transcript's Save As", Dialog::TranscriptSaveAs},
        {"its question whether to replace a file", Dialog::TranscriptReplace},
        {"its refusal of a named pipe", Dialog::TranscriptRefusal},
        {"the watch's Save As", Dialog::WatchSaveAs},
        {"its question whether to replace a file", Dialog::WatchReplace},
        {"the menu of a button added to the window", Dialog::ButtonMenu},
    };
    for (const auto &[name, dialog] : dialogs) {
        QTest::addRow("%s, during a query", name) << dialog << Moment::Query;
        QTest::addRow("%s, during a watch's repeat", name) << dialog << Moment::Repeat;
    }
}

// Each dialog asked for as the operator asks for it, in the pause: it opens,
// and the port is let go on time.
namespace {

// Asks for `dialog` as the operator asks for it, in the next exchange's pause:
// what that came to, and whether the dialog opened.
void askForDialog(Dialog dialog, Moment moment, InThePause &pause, bool &seen)
{
    Rig rig;
    QVERIFY(showActive(rig.w.form));
    rig.w.control<QLineEdit>("SendingCommand")->setText(QStringLiteral("Q:TEMP"));
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("kept.csv"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    openTranscript(rig);
    openWatch(rig);
    if (moment == Moment::Repeat)
        startWatch();

    // Made ready before the pause, asked for in it; then what opened.
    std::function<void()> ask;
    std::function<QWidget *()> opened;
    QFileDialog *files = nullptr;
    switch (dialog) {
    case Dialog::NetworkPort: {
        auto *port1 = rig.w.control<PortButton>("COM1");
        emit port1->customContextMenuRequested(port1->rect().center());
        QTRY_VERIFY(QApplication::activePopupWidget());
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        rig.closer.stop(); // the menu stays open into the pause
        ask = [menu] {
            for (QAction *action : menu->actions()) {
                if (action->text().startsWith(QLatin1String("&Network Port")))
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        };
        opened = [&rig] { return rig.w.form.findChild<QInputDialog *>(QStringLiteral("NetworkPortDialog")); };
        break;
    }
    case Dialog::MenuKeyOnAPort: {
        auto *port2 = rig.w.control<PortButton>("COM2");
        rig.w.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.w.form));
        port2->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(port2->hasFocus());
        // Through the X server, whose Menu key Qt's platform makes a context menu event.
        ask = [] {
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Menu")});
        };
        opened = [] { return QApplication::activePopupWidget(); };
        rig.closer.stop();
        break;
    }
    case Dialog::ButtonMenu: {
        // As a later version of the window might have one.
        auto *button = new QPushButton(QStringLiteral("More"), &rig.w.form);
        auto *more = new QMenu(button);
        more->addAction(QStringLiteral("Something"));
        button->setMenu(more);
        button->show();
        ask = [button, &rig] {
            QTest::mouseClick(rig.w.form.windowHandle(), Qt::LeftButton, {},
                              button->mapTo(&rig.w.form, button->rect().center()));
        };
        opened = [] { return QApplication::activePopupWidget(); };
        rig.closer.stop();
        break;
    }
    case Dialog::TranscriptSaveAs:
        ask = [] {
            QTest::mouseClick(transcriptWindow()->findChild<QPushButton *>(QStringLiteral("SaveAs")),
                              Qt::LeftButton);
        };
        opened = [] { return dialogOf<QFileDialog>(transcriptWindow()); };
        break;
    case Dialog::TranscriptReplace:
        files = openSaveAs(transcriptWindow(), "SaveAs");
        QVERIFY(files);
        nameField(files, existing);
        ask = [files] {
            QTest::keyClick(files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        };
        opened = [files] { return dialogOf<QMessageBox>(files); };
        break;
    case Dialog::TranscriptRefusal: {
        // A pipe is there already: asked whether to replace it, Yes chosen in the pause.
        files = openSaveAs(transcriptWindow(), "SaveAs");
        QVERIFY(files);
        QTest::keyClick(nameField(files, pipe), Qt::Key_Return);
        QPointer<QMessageBox> question;
        QTRY_VERIFY((question = dialogOf<QMessageBox>(files)));
        ask = [question] { QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton); };
        opened = [] { return dialogOf<QMessageBox>(transcriptWindow()); };
        break;
    }
    case Dialog::WatchSaveAs:
        ask = [] {
            QTest::keyClick(watchWindow()->findChild<QPushButton *>(QStringLiteral("WatchSaveAs")),
                            Qt::Key_Space);
        };
        opened = [] { return dialogOf<QFileDialog>(watchWindow()); };
        break;
    case Dialog::WatchReplace:
        files = openSaveAs(watchWindow(), "WatchSaveAs");
        QVERIFY(files);
        nameField(files, existing);
        ask = [files] {
            QTest::keyClick(files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        };
        opened = [files] { return dialogOf<QMessageBox>(files); };
        break;
    }

    // Seen as it opens, and closed: Qt's own question runs a loop of its own,
    // let alone should one run in the pause, where it is closed at last.
    seen = false;
    Clock::time_point openedAt;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget *open = opened();
        if (!open || !open->isVisible())
            return;
        if (!seen) {
            seen = true;
            openedAt = Clock::now();
        }
        if (!rig.lines.open() || Clock::now() - openedAt > 2 * lateAfter)
            open->close();
    });
    look.start(5);
    pause = duringNextExchange(rig, moment, ask);
    if (!seen)
        seen = QTest::qWaitFor([&] { return seen; }, 5000);
}

} // namespace

void LoopGuardTest::everyDialogWaits()
{
    QFETCH(Dialog, dialog);
    QFETCH(Moment, moment);
    InThePause pause;
    bool seen = false;
    // Tried again while it was late only because the machine was busy.
    for (int tries = 0; tries < 3 && (tries == 0 || pause.merelyLate()); ++tries) {
        askForDialog(dialog, moment, pause, seen);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(pause.ran, "no exchange came");
    QVERIFY2(pause.onTime(), qPrintable(pause.told()));
    QVERIFY2(seen, "it never opened");
}

void LoopGuardTest::dragWaits_data()
{
    QTest::addColumn<Moment>("moment");
    QTest::newRow("during a query") << Moment::Query;
    QTest::newRow("during a watch's repeat") << Moment::Repeat;
}

// A drag of the transcript's selected text, begun in the pause, begins once
// the port is let go: a drag runs a loop of its own.
void LoopGuardTest::dragWaits()
{
    QFETCH(Moment, moment);
    Rig rig;
    QVERIFY(showActive(rig.w.form));
    rig.w.control<QLineEdit>("SendingCommand")->setText(QStringLiteral("Q:TEMP"));
    rig.w.control<QPushButton>("SendCommand")->click();
    openTranscript(rig);
    openWatch(rig);
    if (moment == Moment::Repeat)
        startWatch();
    QWidget *transcript = transcriptWindow();
    auto *view = transcript->findChild<QPlainTextEdit *>(QStringLiteral("TranscriptText"));
    QVERIFY(view);
    view->selectAll();
    const QPoint from = view->viewport()->mapTo(transcript, QPoint(12, 8));

    // A drag that began is ended with Escape once no line is open (or, should
    // it run in the pause, at last).
    const int level = QThread::currentThread()->loopLevel();
    bool dragged = false;
    Clock::time_point since;
    QTimer ender;
    connect(&ender, &QTimer::timeout, [&] {
        if (QThread::currentThread()->loopLevel() <= level) {
            since = Clock::now();
            return;
        }
        dragged = true;
        if (!rig.lines.open() || Clock::now() - since > 2 * lateAfter)
            QTest::keyClick(transcript->windowHandle(), Qt::Key_Escape);
    });
    ender.start(5);
    const InThePause pause = duringAnExchange(rig, moment, [&] {
        QTest::mousePress(transcript->windowHandle(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(transcript->windowHandle(), from + QPoint(8 * step, 4 * step));
        QTest::mouseRelease(transcript->windowHandle(), Qt::LeftButton, {}, from + QPoint(64, 32));
    });
    QVERIFY2(pause.onTime(), qPrintable(pause.told()));
    QTRY_VERIFY2(dragged, "no drag began");
}

// The pause still handles what must run in it: a port chosen then is the
// port of the next send.
void LoopGuardTest::portChosenDuringThePauseIsForTheNextSend()
{
    Rig rig;
    QVERIFY(showActive(rig.w.form));
    rig.w.control<QLineEdit>("SendingCommand")->setText(QStringLiteral("Q:TEMP"));
    auto *port1 = rig.w.control<PortButton>("COM1");
    const InThePause pause = duringNextExchange(rig, Moment::Query, [&] {
        QTest::mouseClick(port1, Qt::LeftButton);
        QCOMPARE(rig.w.form.selectedPort(), qint16(1));
    });
    QVERIFY2(pause.ran && !pause.loopRan, qPrintable(pause.told()));
    QCOMPARE(rig.w.port1.received(), QByteArray());
    rig.w.control<QPushButton>("SendCommand")->click();
    QCOMPARE(rig.w.port1.received(), QByteArray("Q:TEMP\r\n"));
}

QTEST_MAIN(LoopGuardTest)
#include "tst_loopguard.moc"
