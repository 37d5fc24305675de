/*
 * Shows the steps of a check file as rows of a list and runs them one after another through the
 * two functions its host supplies. Loading a file fills the step list and the rows together, so
 * that a step and its row share one index; a run needs at least one loaded step. A run asks the
 * host to begin, then advances by timer: each turn performs one step, writes its result into the
 * row, and either schedules the next turn or ends the run with a summary. Stopping only sets a
 * flag, which the next turn reads before it sends anything.
 */
#include "checkwindow.h"

#include "announcer.h"
#include "filedialog.h"
#include "frameaccessible.h"
#include "sendcomm.h"
#include "visibletext.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// How long a step waits for another exchange (a send, a watch's repeat) to end.
constexpr auto busyRetry = 20ms;

} // namespace

CheckWindow::CheckWindow(Host host, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_host(std::move(host)),
      m_file(new QLabel(this)),
      m_steps(new QTreeWidget(this)),
      m_summary(new QLabel(this)),
      m_open(new QPushButton(tr("&Open..."), this)),
      m_run(new QPushButton(tr("&Run"), this)),
      m_stop(new QPushButton(tr("S&top"), this)),
      m_announcer(new Announcer(this))
{
    setObjectName(QStringLiteral("Check"));
    presentWindowsAsFrames();
    setWindowTitle(tr("Check - Sample Program"));
    // Closing the program's window ends the program, even with this one open.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_file->setObjectName(QStringLiteral("CheckFile"));
    // A path is shown letter for letter, even where it would pass for rich text.
    m_file->setTextFormat(Qt::PlainText);
    m_file->setText(tr("No check file is open."));
    m_steps->setObjectName(QStringLiteral("CheckSteps"));
    m_steps->setAccessibleName(tr("Steps"));
    m_steps->setRootIsDecorated(false);
    m_steps->setAllColumnsShowFocus(true);
    m_steps->setWordWrap(false);
    m_steps->setHeaderLabels(
        {tr("Step"), tr("Command"), tr("Expected"), tr("Reply"), tr("Outcome"), tr("Time")});
    m_steps->header()->setStretchLastSection(false);
    m_steps->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_summary->setObjectName(QStringLiteral("CheckSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_open->setObjectName(QStringLiteral("CheckOpen"));
    m_run->setObjectName(QStringLiteral("CheckRun"));
    m_stop->setObjectName(QStringLiteral("CheckStop"));
    connect(m_open, &QPushButton::clicked, this, &CheckWindow::openFile);
    connect(m_run, &QPushButton::clicked, this, &CheckWindow::run);
    connect(m_stop, &QPushButton::clicked, this, &CheckWindow::stop);
    // Closed from the keyboard as a dialog is, though it is a window.
    auto *close = new QAction(this);
    // Both keys go through close(), and so through closeEvent(), which also asks a run to stop.
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addStretch();
    buttons->addWidget(m_run);
    buttons->addWidget(m_stop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_file);
    layout->addWidget(m_steps, 1);
    layout->addWidget(m_summary);
    layout->addLayout(buttons);
    setTabOrder(m_steps, m_open);
    setTabOrder(m_open, m_run);
    setTabOrder(m_run, m_stop);
    // Nothing is loaded yet, so this leaves Run and Stop both disabled and Open the one button to
    // press.
    setRunning(false);
}

void CheckWindow::showRaised()
{
    // A window already on screen keeps the size the operator gave it; one that was closed comes
    // back at the starting size.
    if (!isVisible()) {
        const QFontMetrics metrics(font());
        resize(metrics.averageCharWidth() * 110, metrics.lineSpacing() * 24);
    }
    show();
    raise();
    activateWindow();
}

void CheckWindow::setRunning(bool running)
{
    m_running = running;
    // The keyboard goes to the button that can act now before the other is
    // disabled, not through the next widget in between.
    QPushButton *const acting = running ? m_stop : m_run;
    // Stop can act whenever a run is on, Run only with steps loaded. With none loaded and no run,
    // neither is enabled and the focus stays where it was.
    acting->setEnabled(running || !m_loaded.empty());
    if (acting->isEnabled() && isActiveWindow())
        acting->setFocus(Qt::OtherFocusReason);
    m_open->setEnabled(!running);
    (running ? m_run : m_stop)->setEnabled(false);
}

// Called again as results come in, since replies and outcomes widen their columns. With columns of
// 900 pixels and 38 of frame and margins, a window of 700 grows to 938, or to 800 on a screen that
// wide; one of 1000 is left alone.
void CheckWindow::fitToSteps()
{
    // Wide enough for every column, within the screen.
    const int chrome = m_steps->width() - m_steps->viewport()->width() + layout()->contentsMargins().left()
        + layout()->contentsMargins().right();
    const int wanted = m_steps->header()->length() + chrome;
    if (wanted > width())
        resize(std::min(wanted, screen()->availableGeometry().width()), height());
}

void CheckWindow::openFile()
{
    forgetDialogHistory();
    auto *dialog = new QFileDialog(this, tr("Open Check File"),
                                   m_path.isEmpty() ? QDir::homePath() : QFileInfo(m_path).path(),
                                   tr("Check files (*.check);;All files (*)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    keepFreeOfLoops(*dialog);
    connect(dialog, &QFileDialog::fileSelected, this, &CheckWindow::load);
    dialog->open();
}

// Returns whether the file can be run. The old steps go before the errors are looked at, so a file
// with mistakes leaves nothing to run, not the previous file's steps. The path is kept either way,
// and the next Open dialog starts in its folder.
bool CheckWindow::load(const QString &path)
{
    const CheckFile file = CheckFile::read(path);
    m_path = path;
    m_file->setText(QDir::toNativeSeparators(path));
    m_steps->clear();
    m_loaded.clear();
    if (!file.errors.empty()) {
        for (const CheckFileError &error : file.errors) {
            auto *item = new QTreeWidgetItem(m_steps);
            item->setText(Step,
                          error.line > 0
                              ? tr("Line %1, column %2")
                                    .arg(QLocale().toString(error.line), QLocale().toString(error.column))
                              : QString());
            item->setText(Outcome, error.reason);
        }
        const QString summary = file.errors.front().line == 0
            ? tr("The check file could not be read: %1.").arg(file.errors.front().reason)
            : file.errors.size() == 1
            ? tr("The check file has a mistake, listed above; nothing can be run until it is mended.")
            : tr("The check file has %1 mistakes, listed above; nothing can be run until it is mended.")
                  .arg(QLocale().toString(qulonglong(file.errors.size())));
        // No run has ended here, but the same work is due: the buttons set for an empty step list,
        // the summary shown and spoken.
        finish(summary, summary);
        return false;
    }
    m_loaded = file.steps;
    for (size_t i = 0; i < m_loaded.size(); ++i) {
        const CheckStep &step = m_loaded[i];
        auto *item = new QTreeWidgetItem(m_steps);
        item->setText(
            Step,
            step.description.isEmpty()
                ? QLocale().toString(qulonglong(i) + 1)
                : QStringLiteral("%1  %2").arg(QLocale().toString(qulonglong(i) + 1), step.description));
        item->setText(Command, visibletext::command(step.command));
        item->setText(Expected, step.expected.notation());
        // Each cell at the top of its row, beside a reply of many lines.
        for (int column = 0; column < Columns; ++column)
            item->setTextAlignment(column, Qt::AlignLeft | Qt::AlignTop);
    }
    fitToSteps();
    m_summary->setText(
        m_loaded.size() == 1
            ? tr("One step, not run yet.")
            : tr("%1 steps, not run yet.").arg(QLocale().toString(qulonglong(m_loaded.size()))));
    if (!m_loaded.empty())
        m_steps->setCurrentItem(m_steps->topLevelItem(0));
    // Only after the steps are stored, because whether Run is enabled is decided from them.
    setRunning(false);
    emit opened(path, m_loaded);
    return true;
}

void CheckWindow::run()
{
    if (m_running || m_loaded.empty())
        return;
    for (int i = 0; i < m_steps->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_steps->topLevelItem(i);
        // Only the results of the last run are blanked; step, command and expected value stay.
        for (const Column column : {Reply, Outcome, Time})
            item->setText(column, QString());
    }
    m_next = 0;
    m_passed = 0;
    m_failed = 0;
    m_stopAsked = false;
    // The host settles here which device the run is for, so this has to come before the first
    // step.
    m_summary->setText(tr("Running on %1...").arg(m_host.beginRun()));
    setRunning(true);
    // The first step starts from the event loop, once the button's handler has returned.
    QTimer::singleShot(0, this, &CheckWindow::runNext);
}

void CheckWindow::stop()
{
    // The step under way finishes: an exchange is never cut short.
    m_stopAsked = true;
}

void CheckWindow::runNext()
{
    if (!m_running)
        return;
    const QLocale locale;
    const auto count = [&locale](size_t n) { return locale.toString(qulonglong(n)); };
    if (m_stopAsked) {
        // Here m_next counts the steps done, which is also the passed and failed together: stopped
        // before index 3 of 8, it reads 3 of 8.
        const QString summary =
            tr("Stopped after %1 of %2 steps: %3 passed, %4 failed.")
                .arg(count(m_next), count(m_loaded.size()), count(m_passed), count(m_failed));
        finish(summary, summary);
        return;
    }
    // Started afresh at each try, so time spent waiting for another exchange is not counted in the
    // step's.
    QElapsedTimer took;
    took.start();
    const std::optional<StepOutcome> outcome = m_host.runStep(m_loaded[m_next]);
    if (!outcome) {
        // Another exchange is open; this step goes once it has ended.
        QTimer::singleShot(busyRetry, this, &CheckWindow::runNext);
        return;
    }
    // Has to come before the summaries below, which use the counts it raises.
    const QString told = showStep(m_next, *outcome, took.elapsed());
    ++m_next;
    // The last step's outcome and the summary are said as one.
    if (outcome->failure) {
        // A failure of the exchange ends the run and leaves the later rows blank, while a mere
        // mismatch is counted and the run goes on. As m_next is already raised, index 4 is
        // reported as step 5.
        finish(tr("Step %1 failed, and the check stopped there: %2")
                   .arg(count(m_next), outcome->failure->report()),
               tr("%1. The check stopped there.").arg(told));
    } else if (m_next == m_loaded.size()) {
        const QString summary = m_failed == 0
            ? (m_passed == 1 ? tr("The step passed.") : tr("All %1 steps passed.").arg(count(m_passed)))
            : tr("%1 of %2 steps failed, %3 passed.")
                  .arg(count(m_failed), count(m_loaded.size()), count(m_passed));
        finish(summary, told + QLatin1String(". ") + summary);
    } else {
        m_announcer->announce(told);
        // Going back to the event loop between steps lets a press of Stop be handled before the
        // next one.
        QTimer::singleShot(0, this, &CheckWindow::runNext);
    }
}

// Writes one result into its row, counts it, and returns the sentence to speak without a full
// stop, which the caller adds where another sentence follows.
QString CheckWindow::showStep(size_t index, const StepOutcome &outcome, qint64 milliseconds)
{
    QTreeWidgetItem *item = m_steps->topLevelItem(int(index));
    const QString number = QLocale().toString(qulonglong(index) + 1);
    const QString &reply = outcome.reply;
    // The cell stays untouched only for a command that is no query and brought no reply.
    if (isQuery(m_loaded[index].command) || !reply.isEmpty()) {
        item->setText(Reply, visibletext::reply(reply));
        // On one line, as the file writes it, to set beside what was expected.
        item->setToolTip(Reply, visibletext::command(reply));
    }
    item->setText(Time, tr("%1 ms").arg(QLocale().toString(milliseconds)));
    fitToSteps();
    // The current row moves with the run only where the keyboard is: a screen
    // reader follows the current row as the focus, and away from the list a
    // moving one would take it off the Stop button at every step.
    if (m_steps->hasFocus())
        m_steps->setCurrentItem(item);
    m_steps->scrollToItem(item);
    if (outcome.holds()) {
        ++m_passed;
        item->setText(Outcome, tr("Passed"));
        return tr("Step %1 passed").arg(number);
    }
    ++m_failed;
    // Relies on an outcome that does not hold carrying a failure or else a mismatch; the failure
    // is the one told if there is one.
    const QString why = outcome.failure ? outcome.failure->reason() : *outcome.mismatch;
    item->setText(Outcome, tr("Failed: %1").arg(why));
    return tr("Step %1 failed: %2").arg(number, why);
}

// Takes two texts because the spoken one may also carry the last step's outcome, which the list
// already shows.
void CheckWindow::finish(const QString &summary, const QString &spoken)
{
    setRunning(false);
    m_summary->setText(summary);
    m_announcer->announce(spoken);
}

void CheckWindow::closeEvent(QCloseEvent *event)
{
    // The window is hidden, not deleted: a step under way still ends and fills its row, and the
    // run stops before the next.
    stop();
    event->accept();
}
