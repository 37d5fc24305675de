#include "watchwindow.h"

#include "interval.h"
#include "warningbox.h"
#include "watchplot.h"
#include "watchrows.h"
#include "watchtext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <climits>

using namespace std::chrono_literals;

namespace {

// A few repeats in a row without an answer, before the window says so.
constexpr qint64 silentRepeats = 3;

} // namespace

WatchWindow::WatchWindow(WatchView::Controls controls)
    : QWidget(nullptr, Qt::Window),
      m_controls(std::move(controls)),
      m_rows(new WatchRows(this)),
      m_plot(new WatchPlot(this)),
      m_target(new QLabel(this)),
      m_interval(new QDoubleSpinBox(this)),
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
      m_table(new QTableView(this))
{
    setObjectName(QStringLiteral("Watch"));
    setWindowTitle(tr("Watch - Sample Program"));
    // Closing the program's window ends the program, even with this one open.
    setAttribute(Qt::WA_QuitOnClose, false);

    // A command, a port and a reply are shown as they are, never as rich text.
    for (QLabel *label : {m_target, m_latest, m_silence, m_pointer, m_marks})
        label->setTextFormat(Qt::PlainText);
    m_target->setObjectName(QStringLiteral("WatchTarget"));
    m_target->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_interval->setObjectName(QStringLiteral("WatchInterval"));
    m_interval->setRange(std::chrono::duration<double>(repeatinterval::shortest).count(),
                         std::chrono::duration<double>(repeatinterval::longest).count());
    m_interval->setDecimals(1);
    m_interval->setSingleStep(0.1);
    m_interval->setValue(1.0);
    m_interval->setSuffix(tr(" s"));
    m_interval->setAccessibleName(tr("Interval"));
    m_startStop->setObjectName(QStringLiteral("WatchStartStop"));
    connect(m_startStop, &QPushButton::clicked, this, &WatchWindow::startOrStop);
    m_latest->setObjectName(QStringLiteral("WatchLatest"));
    m_latest->setTextInteractionFlags(Qt::TextSelectableByMouse);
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
    m_span->setCurrentIndex(1);
    m_plot->setSpan(300s);
    connect(m_span, &QComboBox::currentIndexChanged, this, [this] {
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
    m_to->setValue(100);
    connect(m_autoScale, &QCheckBox::toggled, this, &WatchWindow::applyScale);
    m_pointer->setObjectName(QStringLiteral("WatchPointer"));
    m_marks->setObjectName(QStringLiteral("WatchMarks"));
    m_marks->setText(tr("Click two repeats in the plot to compare them."));
    connect(m_plot, &WatchPlot::pointed, m_pointer, &QLabel::setText);
    connect(m_plot, &WatchPlot::marked, m_marks, &QLabel::setText);

    m_table->setObjectName(QStringLiteral("WatchRows"));
    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // Fixed row heights keep a long table cheap to show.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(QFontMetrics(m_table->font()).height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics(font());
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

    auto *span = new QLabel(tr("S&how:"), this);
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
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_target);
    layout->addLayout(top);
    layout->addWidget(m_silence);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    setRunning(false);
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 110, metrics.lineSpacing() * 40);
}

void WatchWindow::watch(const QString &command, const QString &port)
{
    m_command = command;
    m_target->setText(tr("Watching %1 on %2").arg(command, port));
    m_rows->clear();
    m_plot->clear();
    m_latest->clear();
    m_silence->hide();
    m_marks->setText(tr("Click two repeats in the plot to compare them."));
}

void WatchWindow::retarget(const QString &port, const QString &change)
{
    m_target->setText(tr("Watching %1 on %2").arg(m_command, port) + QLatin1Char('\n') + change);
}

void WatchWindow::setRunning(bool running)
{
    m_running = running;
    m_startStop->setText(running ? tr("S&top") : tr("S&tart"));
    m_interval->setEnabled(!running);
}

void WatchWindow::startOrStop()
{
    if (m_running) {
        m_controls.stop();
        return;
    }
    m_controls.start(std::chrono::milliseconds(qRound64(m_interval->value() * 1000)));
}

void WatchWindow::add(const ExchangeRecord &record)
{
    const WatchRow &row = m_rows->add(record, [this](const WatchRow &oldest) { m_plot->dropOldest(oldest); });
    m_plot->add(row);
    if (row.value) {
        m_latest->setText(
            tr("Latest: %1 at %2").arg(WatchRows::valueText(row), watchtext::clockTime(row.time)));
    }
    showSilence();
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
    const WatchRow &firstSilent =
        rows[rows.size() - size_t(std::min<qint64>(log.unanswered(), qint64(rows.size())))];
    m_silence->setText(tr("The device has not answered since %1: %n repeats without an answer.", nullptr,
                          int(std::min<qint64>(log.unanswered(), INT_MAX)))
                           .arg(firstSilent.time.toString(QStringLiteral("HH:mm:ss"))));
    m_silence->show();
}

void WatchWindow::applyScale()
{
    const bool automatic = m_autoScale->isChecked();
    m_from->setEnabled(!automatic);
    m_to->setEnabled(!automatic);
    if (automatic || m_from->value() >= m_to->value())
        m_plot->setScale(std::nullopt);
    else
        m_plot->setScale(std::pair(m_from->value(), m_to->value()));
}

void WatchWindow::saveAs()
{
    auto *dialog = new QFileDialog(this, tr("Save Watch"),
                                   QDir::home().filePath(QStringLiteral("watch-%1.csv")
                                                             .arg(QDateTime::currentDateTime().toString(
                                                                 QStringLiteral("yyyyMMdd-HHmmss")))),
                                   tr("CSV files (*.csv);;All files (*)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    // Not exec(): the watch goes on while the operator picks a file.
    connect(dialog, &QFileDialog::fileSelected, this, &WatchWindow::saveTo);
    dialog->open();
}

bool WatchWindow::saveTo(const QString &path)
{
    // Written whole or not at all: an old file is replaced only by a complete one.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(m_rows->log().csv().toUtf8()) != -1 && file.commit())
        return true;
    openWarning(this,
                tr("The repeats could not be saved to %1: %2. They are still kept here; "
                   "save them elsewhere.")
                    .arg(QDir::toNativeSeparators(path), file.errorString()));
    return false;
}

void WatchWindow::closeEvent(QCloseEvent *event)
{
    if (m_running)
        m_controls.stop();
    event->accept();
}

extern "C" Q_DECL_EXPORT WatchView *createWatchView(WatchView::Controls controls)
{
    return new WatchWindow(std::move(controls));
}
