// A check run from the window: its window, and its steps, each one exchange
// like a send, on the port chosen when the run began.
#include "checkwindow.h"
#include "offeredcommands.h"
#include "sampleform.h"

#include <QAction>
#include <QScopeGuard>
#include <QScopedValueRollback>

void SampleForm::setUpCheck()
{
    auto *check = new QAction(tr("Chec&k..."), this);
    check->setObjectName(QStringLiteral("Check"));
    check->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(check, &QAction::triggered, this, &SampleForm::openCheck);
    addAction(check);
    // After the send's own filter on the entry, so that it sees Enter first.
    m_offered = new OfferedCommands(*SendingCommand, *m_announcer);
}

void SampleForm::offerCommands(const std::vector<CheckStep> &steps)
{
    m_offered->offer(steps);
}

void SampleForm::useCheckFile(const QString &path, const std::vector<CheckStep> &steps)
{
    m_checkFile = path;
    offerCommands(steps);
}

void SampleForm::openCheck()
{
    if (!m_check) {
        m_check = std::make_unique<CheckWindow>(CheckWindow::Host{
            [this] {
                // Every step of a run goes to the device chosen when it began.
                m_checkPort = portno;
                return tr("Serial Port %1 (%2)")
                    .arg(QString::number(portno), MMC2.describePort(portno).section(QLatin1Char('\n'), 0, 0));
            },
            [this](const CheckStep &step) { return runCheckStep(step); }});
        // The check file last opened is the device's command list.
        connect(m_check.get(), &CheckWindow::opened, this,
                [this](const QString &, const std::vector<CheckStep> &steps) { offerCommands(steps); });
        if (!m_checkFile.isEmpty())
            m_check->load(m_checkFile);
    }
    m_check->showRaised();
}

std::optional<StepOutcome> SampleForm::runCheckStep(const CheckStep &step)
{
    if (m_exchanging || m_closed)
        return std::nullopt;
    const QScopedValueRollback exchanging(m_exchanging, true);
    const LoopGuard::Open open(m_loopGuard);
    // A watch's repeat due meanwhile waits for this step.
    m_watching.setBusy(true);
    const auto free = qScopeGuard([this] { m_watching.setBusy(false); });
    // Told in the check's window, not in the reply box or a dialog: the
    // transcript records it as it records every exchange.
    return runStep(MMC2, m_checkPort, step);
}
