#include "transcriptwindow.h"

#include "codetint.h"
#include "frameaccessible.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

TranscriptWindow::TranscriptWindow(QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_view(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("Transcript"));
    presentWindowsAsFrames();
    setWindowTitle(tr("Transcript - Sample Program"));
    // Closing the program's window ends the program, even with this one open.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_view->setObjectName(QStringLiteral("TranscriptText"));
    m_view->setAccessibleName(tr("Transcript"));
    m_view->setReadOnly(true);
    // Read-only, but the keyboard moves through it and selects, for Ctrl+C.
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The text only grows and is never edited: no undo history to keep.
    m_view->setUndoRedoEnabled(false);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    new CodeTint(m_view->document(), m_view->palette());

    auto *copy = new QPushButton(tr("&Copy All"), this);
    copy->setObjectName(QStringLiteral("CopyAll"));
    auto *save = new QPushButton(tr("&Save As..."), this);
    save->setObjectName(QStringLiteral("SaveAs"));
    connect(copy, &QPushButton::clicked, this, &TranscriptWindow::copyAll);
    connect(save, &QPushButton::clicked, this, &TranscriptWindow::saveAs);
    // Closed from the keyboard as a dialog is, though it is a window.
    auto *close = new QAction(this);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(buttons);

    const QFontMetrics metrics(m_view->font());
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 90, metrics.lineSpacing() * 30);
}

void TranscriptWindow::add(const ExchangeRecord &record)
{
    const qint64 droppedBefore = m_transcript.dropped();
    m_transcript.add(record);

    QScrollBar *scroll = m_view->verticalScrollBar();
    const bool atNewest = scroll->value() == scroll->maximum();
    QTextCursor cursor(m_view->document());
    cursor.beginEditBlock();
    if (m_transcript.dropped() != droppedBefore) {
        // The old note and the oldest entry make way for the new note.
        cursor.setPosition(int(m_noteLength + m_entryLengths.front()), QTextCursor::KeepAnchor);
        m_entryLengths.pop_front();
        const QString note = m_transcript.droppedNote() + QLatin1String("\n\n");
        cursor.insertText(note);
        m_noteLength = note.size();
    }
    const QString entry = transcriptEntry(record, ByteStyle::Screen) + QLatin1Char('\n');
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(entry);
    m_entryLengths.push_back(entry.size());
    cursor.endEditBlock();
    if (atNewest)
        scroll->setValue(scroll->maximum());
}

void TranscriptWindow::showNewest()
{
    show();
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
    // The dialog asks before it lets an existing file be replaced.
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Transcript"), suggested,
                                                      tr("Text files (*.txt);;All files (*)"));
    if (!path.isEmpty())
        saveTo(path);
}

bool TranscriptWindow::saveTo(const QString &path)
{
    // Written whole or not at all: an old file is replaced only by a complete one.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(m_transcript.fileText().toUtf8()) != -1
        && file.commit()) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    tr("The transcript could not be saved to %1: %2. It is still kept here; "
                       "save it elsewhere.")
                        .arg(QDir::toNativeSeparators(path), file.errorString()),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
    return false;
}
