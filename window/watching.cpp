// The watch of a query: its window, loaded when first opened, and its
// repeats, each one exchange like a send, on a steady beat.
#include "commandentry.h"
#include "outcome.h"
#include "replybox.h"
#include "runexchange.h"
#include "sampleform.h"
#include "watchview.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScopedValueRollback>

void SampleForm::setUpWatch()
{
    auto *watch = new QAction(tr("&Watch Query..."), this);
    watch->setObjectName(QStringLiteral("WatchQuery"));
    watch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(watch, &QAction::triggered, this, &SampleForm::openWatch);
    addAction(watch);
    connect(&m_beat, &Beat::due, this, &SampleForm::repeat);
}

bool SampleForm::loadWatch()
{
    // Beside the program in the build tree, else where the installed tree puts
    // it, found from the program, wherever the tree was installed.
    const QString file = QStringLiteral("sample-program-watch.so");
    const QDir program(QCoreApplication::applicationDirPath());
    const QString installed = QDir::cleanPath(program.filePath(QStringLiteral(WATCH_MODULE_FROM_PROGRAM)));
    QString error;
    for (const QString &dir : {program.path(), installed}) {
        QLibrary module(QDir(dir).filePath(file));
        if (!QFileInfo::exists(module.fileName()))
            continue;
        const auto create = reinterpret_cast<CreateWatchView *>(module.resolve(createWatchViewName));
        if (create) {
            // The module stays loaded for the program's life.
            m_watch.reset(create({[this](std::chrono::milliseconds interval) { startWatch(interval); },
                                  [this] { stopWatch(); }}));
            return true;
        }
        error = module.errorString();
    }
    if (error.isEmpty())
        error = tr("%1 is missing from %2").arg(file, QDir::toNativeSeparators(installed));
    auto *box =
        new QMessageBox(QMessageBox::Warning, windowTitle(),
                        tr("The watch window could not be opened: %1.").arg(error), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->open(); // no event loop of its own while an exchange may be open
    return false;
}

void SampleForm::openWatch()
{
    if (!m_watch && !loadWatch())
        return;
    // A new watch replaces the last one: its port too is the one chosen now.
    stopWatch();
    m_watchCommand = SendingCommand->command();
    m_watchPort = portno;
    // The port and the device its number names now, as the first line of its description.
    m_watch->watch(
        SendingCommand->text(),
        tr("Serial Port %1 (%2)")
            .arg(QString::number(portno), MMC2.describePort(portno).section(QLatin1Char('\n'), 0, 0)));
    QWidget *window = m_watch->window();
    window->show();
    window->raise();
    window->activateWindow();
}

void SampleForm::startWatch(std::chrono::milliseconds interval)
{
    m_beat.start(interval);
    m_watch->setRunning(true);
}

void SampleForm::stopWatch()
{
    m_beat.stop();
    if (m_watch)
        m_watch->setRunning(false);
}

void SampleForm::repeat()
{
    if (m_exchanging || m_closed)
        return;
    const ExchangeOutcome outcome = [this] {
        const QScopedValueRollback exchanging(m_exchanging, true);
        const QScopedValueRollback repeating(m_repeating, true);
        const LoopGuard::Open open(m_loopGuard);
        m_beat.setBusy(true);
        const auto free = qScopeGuard([this] { m_beat.setBusy(false); });
        return runExchange(MMC2, m_watchPort, m_watchCommand);
    }();
    // The reply box shows it as it shows a send's, the watch adds it to its
    // rows; a failure is told there, not in a dialog for each repeat, and a
    // screen reader hears of the watch from its window, not of every repeat.
    showInReplyBox(*RecievingData, outcome.record, outcome.shown);
    if (m_watch)
        m_watch->add(outcome.record);
    // The operator's send that came meanwhile runs now, before the next repeat:
    // one that fell due during this one is already queued to run once free.
    if (m_sendWaiting) {
        m_sendWaiting = false;
        send();
    }
}
