// The watch of a query: its window, loaded when first opened, and its
// repeats, each one exchange like a send, on a steady beat.
#include "watching.h"

#include "commandentry.h"
#include "interval.h"
#include "module.h"
#include "outcome.h"
#include "replybox.h"
#include "runexchange.h"
#include "sampleform.h"
#include "sendcomm.h"
#include "serialport.h"
#include "warningbox.h"
#include "watchtext.h"

#include <QAction>
#include <QDir>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>

#include <algorithm>

Watching::Watching(SerialPort &port, QWidget *owner) : m_port(port), m_owner(owner)
{
    connect(&m_beat, &Beat::due, this, &Watching::due);
}

Watching::~Watching() = default;

bool Watching::load()
{
    const ModuleEntry module = loadModule(QStringLiteral("sample-program-watch.so"), createWatchViewName);
    if (!module.entry) {
        openWarning(m_owner,
                    tr("The watch window could not be opened: the module %1 could not be loaded: %2.")
                        .arg(QDir::toNativeSeparators(module.path), module.reason));
        return false;
    }
    const auto create = reinterpret_cast<CreateWatchView *>(module.entry);
    m_view.reset(
        create({[this](std::chrono::milliseconds interval) { start(interval); }, [this] { stop(); }}));
    return true;
}

void Watching::open(const QString &typed, const QString &command, qint16 portNumber)
{
    if (!isQuery(command)) {
        openWarning(m_owner,
                    tr("Only a query can be watched: \"%1\" does not begin with \"?:\", \"I:\" or "
                       "\"Q:\", and a watch would send it again and again. Nothing was sent.")
                        .arg(typed));
        return;
    }
    if (!m_view && !load())
        return;
    // A new watch replaces the last one: its port too is the one chosen now.
    stop();
    m_typed = typed;
    m_command = command;
    m_portNumber = portNumber;
    m_device = resolveDevice(m_port.standsFor(portNumber)).label();
    m_view->watch(typed, heading());
    QWidget *window = m_view->window();
    window->show();
    window->raise();
    window->activateWindow();
}

// The port and what it stands for now, as the first line of its description.
QString Watching::heading() const
{
    return tr("Serial Port %1 (%2)")
        .arg(QString::number(m_portNumber),
             m_port.describePort(m_portNumber).section(QLatin1Char('\n'), 0, 0));
}

void Watching::start(std::chrono::milliseconds interval)
{
    m_beat.start(
        std::clamp<std::chrono::milliseconds>(interval, repeatinterval::shortest, repeatinterval::longest));
    m_view->setRunning(true);
}

void Watching::stop()
{
    m_beat.stop();
    if (m_view)
        m_view->setRunning(false);
}

void Watching::close()
{
    stop();
    if (m_view)
        m_view->window()->close();
}

void Watching::add(const ExchangeRecord &record)
{
    // A repeat of the last watch that ended after a new one opened is not this one's.
    if (!m_view || record.command != m_command || record.portNumber != m_portNumber)
        return;
    // The heading names what the repeats go to, and says since when.
    const QString device = record.device.label();
    if (!device.isEmpty() && device != m_device) {
        m_view->retarget(
            heading(),
            tr("Since %1 serial port %2 stands for %3, no longer for %4.")
                .arg(watchtext::clockTime(record.started), QString::number(m_portNumber), device, m_device));
        m_device = device;
    }
    m_view->add(record);
}

// The window's side: the action that opens a watch, and each repeat's exchange.
void SampleForm::setUpWatch()
{
    auto *watch = new QAction(tr("&Watch Query..."), this);
    watch->setObjectName(QStringLiteral("WatchQuery"));
    watch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(watch, &QAction::triggered, this,
            [this] { m_watching.open(SendingCommand->text(), SendingCommand->command(), portno); });
    addAction(watch);
    connect(&m_watching, &Watching::due, this, &SampleForm::repeat);
}

void SampleForm::repeat()
{
    if (m_exchanging || m_closed)
        return;
    const ExchangeOutcome outcome = [this] {
        const QScopedValueRollback exchanging(m_exchanging, true);
        const QScopedValueRollback repeating(m_repeating, true);
        const LoopGuard::Open open(m_loopGuard);
        m_watching.setBusy(true);
        const auto free = qScopeGuard([this] { m_watching.setBusy(false); });
        return runExchange(MMC2, m_watching.portNumber(), m_watching.command());
    }();
    // The reply box shows it as it shows a send's, the watch adds it to its
    // rows; a failure is told there, not in a dialog for each repeat, and a
    // screen reader hears of the watch from its window, not of every repeat.
    showInReplyBox(*RecievingData, outcome.record, outcome.shown);
    m_watching.add(outcome.record);
    // The operator's send that came meanwhile runs now, before the next repeat:
    // one that fell due during this one is already queued to run once free.
    if (m_sendWaiting) {
        m_sendWaiting = false;
        send();
    }
}
