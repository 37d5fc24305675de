#include "transcriptwindow.h"

#include "checkwriter.h"
#include "codetint.h"
#include "filedialog.h"
#include "frameaccessible.h"
#include "visibletext.h"
#include "warningbox.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

TranscriptWindow::TranscriptWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Transcript"));
    presentWindowsAsFrames();
    setWindowTitle(tr("Transcript - Sample Program"));
    // Closing the program's window ends the program, even with this one open.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto *copy = new QPushButton(tr("&Copy All"), this);
    copy->setObjectName(QStringLiteral("CopyAll"));
    auto *save = new QPushButton(tr("&Save As..."), this);
    save->setObjectName(QStringLiteral("SaveAs"));
    auto *saveCheck = new QPushButton(tr("Save As Chec&k..."), this);
    saveCheck->setObjectName(QStringLiteral("SaveAsCheck"));
    connect(copy, &QPushButton::clicked, this, &TranscriptWindow::copyAll);
    connect(save, &QPushButton::clicked, this, &TranscriptWindow::saveAs);
    connect(saveCheck, &QPushButton::clicked, this, &TranscriptWindow::saveAsCheck);
    // Closed from the keyboard as a dialog is, though it is a window.
    auto *close = new QAction(this);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(saveCheck);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
}

void TranscriptWindow::makeView()
{
    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("TranscriptText"));
    m_view->setAccessibleName(tr("Transcript"));
    m_view->setReadOnly(true);
    // Read-only, but the keyboard moves through it and selects, for Ctrl+C.
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The text only grows and is never edited: no undo history to keep.
    m_view->setUndoRedoEnabled(false);
    // A long reply wraps, so that its timing after it is in sight.
    m_view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    new CodeTint(m_view);
    qobject_cast<QVBoxLayout *>(layout())->insertWidget(0, m_view);
    // Made after the buttons, yet first for the keyboard, where the window opens.
    setTabOrder(m_view, findChild<QPushButton *>(QStringLiteral("CopyAll")));
    m_view->setFocus();
    setUpFixedFont();
    for (const ExchangeRecord &record : m_transcript.records())
        appendEntry(record);
}

void TranscriptWindow::setUpFixedFont()
{
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Wide enough for a short reply's line and its timing, within the screen.
    const QFontMetrics metrics(m_view->font());
    const QMargins margins = layout()->contentsMargins();
    const int chrome = margins.left() + margins.right() + 2 * m_view->frameWidth()
        + int(2 * m_view->document()->documentMargin()) + m_view->verticalScrollBar()->sizeHint().width();
    const QSize wanted(metrics.horizontalAdvance(QString(lineColumns, QLatin1Char('x'))) + chrome,
                       metrics.lineSpacing() * 30);
    resize(wanted.boundedTo(screen()->availableGeometry().size()));
}

void TranscriptWindow::add(const ExchangeRecord &record)
{
    m_transcript.add(record);
    // A hidden view takes them when it shows: its edits would reach a screen
    // reader all the same, and in a burst of exchanges crowd out what the
    // operator must hear.
    if (m_view && isVisible())
        appendEntry(record);
    else if (m_view)
        ++m_unshown;
}

void TranscriptWindow::showEvent(QShowEvent *event)
{
    const std::deque<ExchangeRecord> &records = m_transcript.records();
    for (size_t i = records.size() - std::min(m_unshown, records.size()); i < records.size(); ++i)
        appendEntry(records[i]);
    m_unshown = 0;
    QWidget::showEvent(event);
}

void TranscriptWindow::appendEntry(const ExchangeRecord &record)
{
    const QString entry = transcriptEntry(record, ByteStyle::Screen) + QLatin1Char('\n');
    m_entryLengths.push_back(entry.size());
    m_entriesLength += entry.size();
    // The oldest entries leave the view as the transcript drops them, or to
    // keep the view in its bound; the newest always shows.
    const auto kept = qsizetype(m_transcript.records().size());
    qsizetype leaving = 0;
    while (m_entryLengths.size() > 1
           && (qsizetype(m_entryLengths.size()) > kept || m_entriesLength > viewBound)) {
        leaving += m_entryLengths.front();
        m_entriesLength -= m_entryLengths.front();
        m_entryLengths.pop_front();
    }

    QScrollBar *scroll = m_view->verticalScrollBar();
    const bool atNewest = scroll->value() == scroll->maximum();
    // Two edits, not one block of them: the tint looks again at what an edit
    // spans, which for one block would be the whole text.
    QTextCursor cursor(m_view->document());
    const QString note = topNote();
    if (leaving > 0 || note != m_note) {
        cursor.setPosition(int(m_note.size() + leaving), QTextCursor::KeepAnchor);
        cursor.insertText(note);
        m_note = note;
    }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(entry);
    if (atNewest)
        scroll->setValue(scroll->maximum());
}

QString TranscriptWindow::topNote() const
{
    QStringList lines;
    if (m_transcript.dropped() > 0)
        lines << m_transcript.droppedNote();
    const auto kept = qsizetype(m_transcript.records().size());
    const auto shown = qsizetype(m_entryLengths.size());
    if (shown < kept) {
        lines << tr("Shown here: the last %1 of the %2 exchanges kept. Copy All and Save As take them all.")
                     .arg(QLocale().toString(shown), QLocale().toString(kept));
    }
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1String("\n\n");
}

void TranscriptWindow::showNewest()
{
    // Made when first shown, not at the program's start: many a session never
    // opens the transcript, and a text view loads the desktop's font even while
    // hidden.
    if (!m_view)
        makeView();
    QWidget::show();
    raise();
    activateWindow();
    m_view->moveCursor(QTextCursor::End);
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

void TranscriptWindow::copyAll()
{
    QGuiApplication::clipboard()->setText(m_transcript.text(ByteStyle::Screen));
}

void TranscriptWindow::saveAs()
{
    const QString suggested = QDir::home().filePath(
        QStringLiteral("transcript-%1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    openSaveDialog(this, tr("Save Transcript"), suggested, tr("Text files (*.txt);;All files (*)"),
                   [this](const QString &path) { saveTo(path); });
}

bool TranscriptWindow::saveTo(const QString &path)
{
    const QString reason = writeWhole(path, [this](QIODevice &file) { m_transcript.writeTo(file); });
    if (reason.isEmpty())
        return true;
    openWarning(this,
                tr("The transcript could not be saved to %1: %2. It is still kept here; "
                   "save it elsewhere.")
                    .arg(QDir::toNativeSeparators(path), reason));
    return false;
}

void TranscriptWindow::saveAsCheck()
{
    const QString suggested = QDir::home().filePath(
        QStringLiteral("session-%1.check")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    openSaveDialog(this, tr("Save As Check"), suggested, tr("Check files (*.check);;All files (*)"),
                   [this](const QString &path) { saveCheckTo(path); });
}

bool TranscriptWindow::saveCheckTo(const QString &path)
{
    const QByteArray text = checkText().toUtf8();
    const QString reason = writeWhole(path, [&text](QIODevice &file) { file.write(text); });
    if (reason.isEmpty())
        return true;
    openWarning(this,
                tr("The check file could not be saved to %1: %2. The transcript is still kept here; "
                   "save it elsewhere.")
                    .arg(QDir::toNativeSeparators(path), reason));
    return false;
}

QString TranscriptWindow::checkText() const
{
    QStringList lines{QLatin1String("# ")
                      + tr("Saved from the transcript of Sample Program on %1: each query expects exactly "
                           "the reply it got.")
                            .arg(QDateTime::currentDateTime().toString(Qt::ISODate))};
    QString port;
    for (const ExchangeRecord &record : m_transcript.records()) {
        // Which device the steps after it went to: a check file names none.
        const QString where =
            tr("Serial Port %1 (%2)").arg(QString::number(record.portNumber), record.device.label());
        if (where != port) {
            lines << QLatin1String("# ") + where;
            port = where;
        }
        // A failed exchange got no reply to expect; kept in sight, not as a step.
        if (!record.failure.isEmpty()) {
            lines << QLatin1String("# ")
                    + tr("Left out, it failed: %1 (%2)")
                          .arg(visibletext::command(record.command), record.failureReason);
            continue;
        }
        lines << checkLine(record.command,
                           record.query ? std::optional(QString::fromLatin1(record.received)) : std::nullopt);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
