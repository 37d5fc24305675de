/*
 * Shows the repeats of one command as a plot, a table and a line with the latest value, and hands
 * the operator's wish to start or stop to the controls it was given. Each record enters through
 * add, which stores it in the rows, passes the stored row to the plot, and then updates the labels
 * and tells of failures. The running state changes only in setRunning; the button merely asks for
 * it. Rows and plot are cleared together by watch, and the plot is told of each row the log drops.
 * Table and plot find each other's repeats by time, in milliseconds since the epoch.
 */
#include "watchwindow.h"

#include "announcer.h"
#include "filedialog.h"
#include "intervalbox.h"
#include "warningbox.h"
#include "watchplot.h"
#include "watchrows.h"
#include "watchtext.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

using namespace std::chrono_literals;

namespace {

// A few repeats in a row without an answer, before the window says so.
constexpr qint64 silentRepeats = 3;

// Why a repeat gave no value, in a few words.
QString withoutValue(const WatchRow &row)
{
    // A failure explains more than the empty reply that may come with it, so it is asked for
    // first.
    if (!row.failure.isEmpty())
        return row.failure;
    return row.reply.isEmpty() ? WatchWindow::tr("no answer within the pause")
                               : WatchWindow::tr("no number in the reply");
}

QString compareHint()
{
    return WatchWindow::tr("Click two repeats in the plot, or press Space on two rows of the table, to "
                           "compare them.");
}

} // namespace

WatchWindow::WatchWindow(WatchView::Controls controls)
    : QWidget(nullptr, Qt::Window),
      m_controls(std::move(controls)),
      m_rows(new WatchRows(this)),
      m_plot(new WatchPlot(this)),
      m_target(new QLabel(this)),
      m_interval(new IntervalBox(this)),
      m_intervalProblem(new QLabel(this)),
      m_startStop(new QPushButton(this)),
      m_latest(new QLabel(this)),
      m_silence(new QLabel(this)),
      m_hold(new QCheckBox(tr("&Hold view"), this)),
      m_span(new QComboBox(this)),
      m_autoScale(new QCheckBox(tr("&Automatic scale"), this)),
      m_from(new QDoubleSpinBox(this)),
      m_to(new QDoubleSpinBox(this)),
      m_pointer(new QLabel(this)),
      m_marks(new QLabel(this)),
      m_table(new QTableView(this)),
      m_announcer(new Announcer(this))
{
    setObjectName(QStringLiteral("Watch"));
    setWindowTitle(tr("Watch - Sample Program"));
    // Closing the program's window ends the program, even with this one open.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Closed from the keyboard as the transcript is.
    auto *close = new QAction(this);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(close, &QAction::triggered, this, &QWidget::close);
    // The shortcuts work only once the action belongs to a widget; by default they then reach the
    // whole window, whichever child has the focus.
    addAction(close);
    // The latest value, heard wherever the focus is.
    auto *latest = new QAction(this);
    latest->setObjectName(QStringLiteral("WatchSayLatest"));
    latest->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(latest, &QAction::triggered, this, &WatchWindow::sayLatest);
    addAction(latest);

    // The heading and the latest value are visited by Tab, so that a screen
    // reader reads them; the mouse and the keyboard select in them to copy.
    for (QLabel *line : {m_target, m_latest}) {
        line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        line->setFocusPolicy(Qt::StrongFocus);
    }
    // A command, a port and a reply are shown as they are, never as rich text.
    for (QLabel *label : {m_target, m_latest, m_intervalProblem, m_silence, m_pointer, m_marks})
        label->setTextFormat(Qt::PlainText);
    m_target->setObjectName(QStringLiteral("WatchTarget"));
    m_interval->setObjectName(QStringLiteral("WatchInterval"));
    m_interval->setInterval(std::chrono::seconds(1));
    m_interval->setAccessibleName(tr("Interval"));
    m_intervalProblem->setObjectName(QStringLiteral("WatchIntervalProblem"));
    m_intervalProblem->setWordWrap(true);
    m_intervalProblem->hide();
    // Told once typing stops; gone as soon as what is typed can be taken.
    connect(m_interval, &IntervalBox::editingFinished, this, &WatchWindow::intervalTaken);
    // Runs at each keystroke and only ever hides the problem. Showing it is left to intervalTaken,
    // so that a half-typed interval is not complained about.
    connect(m_interval->findChild<QLineEdit *>(), &QLineEdit::textChanged, this, [this] {
        if (m_interval->reading().interval)
            m_intervalProblem->hide();
    });
    m_startStop->setObjectName(QStringLiteral("WatchStartStop"));
    connect(m_startStop, &QPushButton::clicked, this, &WatchWindow::startOrStop);
    m_latest->setObjectName(QStringLiteral("WatchLatest"));
    m_silence->setObjectName(QStringLiteral("WatchSilence"));
    m_silence->setWordWrap(true);
    m_silence->hide();

    m_hold->setObjectName(QStringLiteral("WatchHold"));
    connect(m_hold, &QCheckBox::toggled, m_plot, &WatchPlot::setHeld);
    m_span->setObjectName(QStringLiteral("WatchSpan"));
    m_span->setAccessibleName(tr("Time span"));
    m_span->addItem(tr("Last minute"), 60);
    m_span->addItem(tr("Last 5 minutes"), 300);
    m_span->addItem(tr("Last 15 minutes"), 900);
    m_span->addItem(tr("Last hour"), 3600);
    m_span->addItem(tr("All"), 0);
    // Chosen before the signal is connected, so the plot does not hear of it and is given the same
    // five minutes by hand below. Change the two together.
    m_span->setCurrentIndex(1);
    m_plot->setSpan(300s);
    connect(m_span, &QComboBox::currentIndexChanged, this, [this] {
        // The entry for all carries 0, which becomes no span at all; 60 becomes a span of one
        // minute.
        const int seconds = m_span->currentData().toInt();
        m_plot->setSpan(seconds > 0 ? std::optional<std::chrono::seconds>(seconds) : std::nullopt);
    });
    m_autoScale->setObjectName(QStringLiteral("WatchAutoScale"));
    m_autoScale->setChecked(true);
    for (QDoubleSpinBox *bound : {m_from, m_to}) {
        bound->setRange(-1e9, 1e9);
        bound->setDecimals(3);
        bound->setEnabled(false);
        connect(bound, &QDoubleSpinBox::valueChanged, this, &WatchWindow::applyScale);
    }
    m_from->setObjectName(QStringLiteral("WatchScaleFrom"));
    m_from->setAccessibleName(tr("Scale from"));
    m_to->setObjectName(QStringLiteral("WatchScaleTo"));
    m_to->setAccessibleName(tr("Scale to"));
    // The bounds are connected already, so this runs applyScale. The automatic box has to be
    // checked by then, or the plot would be given a scale of 0 to 100.
    m_to->setValue(100);
    connect(m_autoScale, &QCheckBox::toggled, this, &WatchWindow::applyScale);
    m_pointer->setObjectName(QStringLiteral("WatchPointer"));
    m_marks->setObjectName(QStringLiteral("WatchMarks"));
    m_marks->setWordWrap(true);
    m_marks->setText(compareHint());
    connect(m_plot, &WatchPlot::pointed, m_pointer, &QLabel::setText);
    connect(m_plot, &WatchPlot::marked, m_marks, &QLabel::setText);

    m_table->setObjectName(QStringLiteral("WatchRows"));
    // Setting a model gives the table a new selection model, so the connection to
    // currentRowChanged below has to come after this.
    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab goes on to the next control; the arrows move through the rows.
    m_table->setTabKeyNavigation(false);
    m_table->setAccessibleName(tr("Repeats"));
    m_table->installEventFilter(this);
    // The keyboard's pointer: the row the table is on, read as the plot reads
    // the repeat under the mouse.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // There may be no current row, as when the last one has been removed; no time
                // could be looked up for it.
                if (current.isValid())
                    m_plot->pointAt(qreal(timeOfRow(current.row())));
            });
    m_table->verticalHeader()->hide();
    // Fixed row heights keep a long table cheap to show.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(QFontMetrics(m_table->font()).height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics(font());
    // Widths are measured from sample texts in the window's own font, with 16 pixels to spare, so
    // they follow the font's size.
    m_table->setColumnWidth(WatchRows::Time, metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + 16);
    m_table->setColumnWidth(WatchRows::Value,
                            metrics.horizontalAdvance(QStringLiteral("-0.000000 mm/s")) + 16);

    auto *save = new QPushButton(tr("&Save As..."), this);
    save->setObjectName(QStringLiteral("WatchSaveAs"));
    connect(save, &QPushButton::clicked, this, &WatchWindow::saveAs);

    auto *interval = new QLabel(tr("&Interval:"), this);
    interval->setBuddy(m_interval);
    auto *top = new QHBoxLayout;
    top->addWidget(interval);
    top->addWidget(m_interval);
    top->addWidget(m_startStop);
    top->addSpacing(12);
    top->addWidget(m_latest, 1);

    auto *span = new QLabel(tr("Sho&w:"), this);
    span->setBuddy(m_span);
    auto *to = new QLabel(tr("to"), this);
    auto *view = new QHBoxLayout;
    view->addWidget(m_hold);
    view->addSpacing(12);
    view->addWidget(span);
    view->addWidget(m_span);
    view->addSpacing(12);
    view->addWidget(m_autoScale);
    view->addWidget(m_from);
    view->addWidget(to);
    view->addWidget(m_to);
    view->addStretch();

    auto *readings = new QHBoxLayout;
    readings->addWidget(m_pointer, 1);
    readings->addWidget(m_marks, 2);

    auto *plotPart = new QWidget(this);
    auto *plotLayout = new QVBoxLayout(plotPart);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    plotLayout->addWidget(m_plot, 1);
    plotLayout->addLayout(view);
    plotLayout->addLayout(readings);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(plotPart);
    split->addWidget(m_table);
    // The stretch factors share out the height at 3 to 1, so the plot gets most of what a taller
    // window adds.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_target);
    layout->addLayout(top);
    layout->addWidget(m_intervalProblem);
    layout->addWidget(m_silence);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    const QList<QWidget *> order{m_target,    m_interval, m_startStop, m_latest, m_hold,  m_span,
                                 m_autoScale, m_from,     m_to,        m_plot,   m_table, save};
    // Each call places one widget right after the one before it, so the pairs must be linked from
    // first to last. Without this Tab would follow the order in which the widgets were made, not
    // the one seen.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    // Gives the start button its text, which it was made without. The sizes asked for in
    // fitToScreen depend on it and on the finished layout, so that call comes last.
    setRunning(false);
    fitToScreen();
}

WatchWindow::~WatchWindow()
{
    // The focus leaves the controls as they go, which would tell this window,
    // already half gone, that an edit ended or a row was left.
    m_table->removeEventFilter(this);
    // The search goes down through all levels, so it also finds the widgets that the layouts moved
    // into the plot's part of the splitter. Lambdas connected with this window as their context
    // are cut off too.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

void WatchWindow::fitToScreen()
{
    const QFontMetrics metrics(font());
    const QRect free = screen()->availableGeometry();
    // Room for the window manager's frame, whose size is known only once it
    // has framed the window.
    const QSize frame(16, 2 * metrics.lineSpacing() + 16);
    const QSize wanted(metrics.horizontalAdvance(QLatin1Char('x')) * 110, metrics.lineSpacing() * 40);
    // The minimum is applied last and so wins over the screen. With an x 8 pixels wide and lines
    // of 18, the wish is 880 by 720 and the frame 16 by 52; a free area of 1366 by 768 leaves 716
    // in height, so the window becomes 880 by 716 if its minimum allows.
    const QSize size = wanted.boundedTo(free.size() - frame).expandedTo(minimumSizeHint());
    resize(size);
    QRect place(QPoint(), size + frame);
    place.moveCenter(free.center());
    // Larger than the screen after all: the title bar stays within reach.
    move(std::max(place.left(), free.left()), std::max(place.top(), free.top()));
}

// The box loses its focus as the window goes, and tells of it: not to a
// window that is no longer one.
void WatchWindow::watch(const QString &command, const QString &port)
{
    // Kept because retarget and the spoken start message name the command again later.
    m_command = command;
    m_target->setText(tr("Watching %1 on %2").arg(command, port));
    // Rows and plot are emptied together, since add later tells the plot of rows dropped from this
    // log; a repeat left in only one of them would put the two out of step.
    m_rows->clear();
    m_plot->clear();
    m_latest->setText(tr("Latest: none yet"));
    m_silence->hide();
    // Misses of the watch before must not count towards this one, nor may its first value be told
    // as a recovery.
    m_withoutValue = 0;
    m_failingTold = false;
    m_marks->setText(compareHint());
}

// Changes the heading only: rows, plot, marks and the count of misses carry on, so the same watch
// continues on another port. The text of the change goes on a second line.
void WatchWindow::retarget(const QString &port, const QString &change)
{
    m_target->setText(tr("Watching %1 on %2").arg(m_command, port) + QLatin1Char('\n') + change);
}

// Brings the window in line with a watch that has started or stopped; it does not start or stop
// one itself. Calling it again with the same state is silent, since the announcement is made only
// on a change.
void WatchWindow::setRunning(bool running)
{
    if (running != m_running) {
        // The interval is spoken in the box's own wording of what it read; text that gives no
        // interval is spoken as typed.
        const IntervalBox::Reading reading = m_interval->reading();
        m_announcer->announce(
            running ? tr("Watch started: %1 every %2.")
                          .arg(m_command,
                               reading.interval ? IntervalBox::textOf(*reading.interval, m_interval->locale())
                                                : m_interval->text())
                    : tr("Watch stopped."));
    }
    m_running = running;
    m_startStop->setText(running ? tr("S&top") : tr("S&tart"));
    // The interval can be changed only while stopped, so the box keeps showing the one the watch
    // was started with.
    m_interval->setEnabled(!running);
}

// Asks the controls and leaves the button as it is; its text and m_running follow when setRunning
// is called.
void WatchWindow::startOrStop()
{
    if (m_running) {
        m_controls.stop();
        return;
    }
    // True means that the reading holds an interval, which is what allows it to be dereferenced in
    // the next step. The same check has already shown and spoken the problem if there is one.
    if (intervalTaken())
        m_controls.start(*m_interval->reading().interval);
}

// Runs both when editing ends and from startOrStop, and shows or hides the problem either way. The
// result tells whether the box holds an interval that can be used.
bool WatchWindow::intervalTaken()
{
    const IntervalBox::Reading reading = m_interval->reading();
    m_intervalProblem->setText(reading.problem);
    m_intervalProblem->setVisible(!reading.interval);
    m_interval->setAccessibleDescription(reading.problem);
    // In a call made through the button's click, sender is still the button. When editing merely
    // ended it is the box, and the focus is left alone, as pulling it back would trap the operator
    // there. A direct call from code has no such sender and stays silent.
    if (!reading.interval && sender() == m_startStop) {
        // Not started: heard, and the box ready to be typed in again.
        m_announcer->announce(reading.problem);
        m_interval->setFocus();
        m_interval->selectAll();
    }
    return bool(reading.interval);
}

// The order matters: the log may first drop its oldest row, which the plot hears of before it gets
// the new one, and the latest value is set before tellFailing, which reads that label when it
// tells of a recovery.
void WatchWindow::add(const ExchangeRecord &record)
{
    const WatchRow &row = m_rows->add(record, [this](const WatchRow &oldest) { m_plot->dropOldest(oldest); });
    m_plot->add(row);
    // A repeat without a value leaves the last one standing, with its own time.
    if (row.value) {
        m_latest->setText(
            tr("Latest: %1 at %2").arg(WatchRows::valueText(row), watchtext::clockTime(row.time)));
    }
    showSilence();
    tellFailing(row);
    // Holding the view keeps the table where the operator scrolled it, as it keeps the plot.
    if (!m_hold->isChecked())
        m_table->scrollToBottom();
}

void WatchWindow::showSilence()
{
    const WatchLog &log = m_rows->log();
    if (log.unanswered() < silentRepeats) {
        m_silence->hide();
        return;
    }
    const auto &rows = log.rows();
    // The first of the unanswered repeats at the end of the log: with 20 rows and 5 unanswered it
    // is row 15. The count can exceed the rows kept, say 5000 against 1000; it is then cut to 1000
    // and the oldest row kept is taken. As add has just stored a row, there is at least one.
    const WatchRow &firstSilent =
        rows[rows.size() - size_t(std::min<qint64>(log.unanswered(), qint64(rows.size())))];
    // The plural form takes an int, so a count beyond its range is cut to the largest one.
    m_silence->setText(tr("The device has not answered since %1: %n repeats without an answer.", nullptr,
                          int(std::min<qint64>(log.unanswered(), INT_MAX)))
                           .arg(firstSilent.time.toString(QStringLiteral("HH:mm:ss"))));
    m_silence->show();
}

// Speaks once when a run of misses gets long and once when it ends, not at each repeat. A reply
// without a number counts as a miss here too.
void WatchWindow::tellFailing(const WatchRow &row)
{
    if (row.value) {
        // Two misses and then a value pass in silence, as no failure was told. The label already
        // holds the new value, because add sets it first.
        if (m_failingTold)
            m_announcer->announce(tr("The watch has recovered: %1.").arg(m_latest->text()));
        m_withoutValue = 0;
        m_failingTold = false;
        return;
    }
    // Equality, not at least: the third miss in a row is announced, the fourth and later ones are
    // only counted.
    if (++m_withoutValue == silentRepeats) {
        m_failingTold = true;
        m_announcer->announce(
            tr("The watch is failing: %n repeats without a value; the last: %1.", nullptr, int(silentRepeats))
                .arg(withoutValue(row)));
    }
}

void WatchWindow::sayLatest()
{
    const auto &rows = m_rows->log().rows();
    // Searched from the newest row backwards, so the first hit is the latest value. An empty log
    // ends at once in the case below, so rows.back() further on has a row to give.
    const auto latest =
        std::find_if(rows.rbegin(), rows.rend(), [](const WatchRow &row) { return row.value.has_value(); });
    if (latest == rows.rend()) {
        m_announcer->announce(tr("No repeat has given a value yet."));
        return;
    }
    QString said =
        tr("Latest: %1 at %2").arg(WatchRows::valueText(*latest), watchtext::clockTime(latest->time));
    // The value found is not from the newest repeat, so the listener is also told why the newest
    // gave none.
    if (latest != rows.rbegin())
        said += QLatin1Char(' ') + tr("Since then: %1.").arg(withoutValue(rows.back()));
    m_announcer->announce(said);
}

void WatchWindow::applyScale()
{
    const bool automatic = m_autoScale->isChecked();
    m_from->setEnabled(!automatic);
    m_to->setEnabled(!automatic);
    // An empty or reversed range is not handed to the plot, which fits its values instead. This
    // comes up while typing: with 20 as the lower bound, 50 passes through 5, which fits
    // automatically, and then gives 20 to 50.
    if (automatic || m_from->value() >= m_to->value())
        m_plot->setScale(std::nullopt);
    else
        m_plot->setScale(std::pair(m_from->value(), m_to->value()));
}

void WatchWindow::saveAs()
{
    // The time in the name goes down to the second, so that a later save is not offered the name
    // of an earlier one.
    const QString suggested = QDir::home().filePath(
        QStringLiteral("watch-%1.csv")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    // The watch goes on while the operator picks a file.
    openSaveDialog(this, tr("Save Watch"), suggested, tr("CSV files (*.csv);;All files (*)"),
                   [this](const QString &path) { saveTo(path); });
}

// Builds the CSV text when the file is written, not when the dialog opens, so repeats that arrived
// in between are in it. Returns false after a warning; the rows are kept whatever the outcome.
bool WatchWindow::saveTo(const QString &path)
{
    const QString reason =
        writeWhole(path, [this](QIODevice &file) { file.write(m_rows->log().csv().toUtf8()); });
    if (reason.isEmpty())
        return true;
    openWarning(this,
                tr("The repeats could not be saved to %1: %2. They are still kept here; "
                   "save them elsewhere.")
                    .arg(QDir::toNativeSeparators(path), reason));
    return false;
}

// A row of the table has the same index in the log. The time is in the unit the plot takes in
// pointAt and markAt.
qint64 WatchWindow::timeOfRow(int row) const
{
    return m_rows->log().rows().at(size_t(row)).time.toMSecsSinceEpoch();
}

bool WatchWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Space on a row marks its repeat, as a click in the plot does, and the
    // mark or the difference is heard.
    if (watched == m_table && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier
        && m_table->currentIndex().isValid()) {
        // The plot's marked signal sets the text of m_marks directly, within this call, so the
        // announcement after it reads the new text.
        m_plot->markAt(qreal(timeOfRow(m_table->currentIndex().row())));
        m_announcer->announce(m_marks->text());
        // The key is used up here, so the table does not act on Space as well.
        return true;
    }
    // Entered by the keyboard, the table is on a row of its own, selected, so
    // that a screen reader reads it and the first arrow key does not pass it.
    if (watched == m_table && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason
        && !m_table->currentIndex().isValid() && m_rows->rowCount() > 0) {
        // Starts at the oldest repeat. A mouse click is left out above because it picks its own
        // row. The event still goes on to the table, which needs it to take the focus.
        m_table->selectionModel()->setCurrentIndex(m_rows->index(0, WatchRows::Time),
                                                   QItemSelectionModel::ClearAndSelect
                                                       | QItemSelectionModel::Rows);
    }
    return QWidget::eventFilter(watched, event);
}

void WatchWindow::closeEvent(QCloseEvent *event)
{
    // A watch must not go on repeating its command behind a closed window; an idle one has nothing
    // to stop.
    if (m_running)
        m_controls.stop();
    event->accept();
}

// The C linkage keeps the exported name unmangled, so it can be looked up by that name in a loaded
// library. The window has no parent to delete it, so it is the caller's to delete.
extern "C" Q_DECL_EXPORT WatchView *createWatchView(WatchView::Controls controls)
{
    return new WatchWindow(std::move(controls));
}
