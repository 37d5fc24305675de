// The reply box's menu and the transcript it opens.
#include "replybox.h"
#include "sampleform.h"
#include "transcriptwindow.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>

void SampleForm::setUpReplyMenu()
{
    m_transcript = std::make_unique<TranscriptWindow>();
    connect(&MMC2.recorder(), &ExchangeRecorder::exchanged, m_transcript.get(), &TranscriptWindow::add);

    auto *show = new QAction(tr("Show &Transcript"), this);
    show->setObjectName(QStringLiteral("ShowTranscript"));
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(show, &QAction::triggered, m_transcript.get(), &TranscriptWindow::showNewest);
    addAction(show);

    // Window shortcuts too: the box takes no focus, and the keyboard alone
    // reaches the reply this way. Each copies what the box shows when it is
    // chosen, whenever the menu was opened.
    m_copyReply = new QAction(tr("&Copy Reply"), this);
    m_copyReply->setObjectName(QStringLiteral("CopyReply"));
    m_copyReply->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(m_copyReply, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(RecievingData->text()); });
    m_copyReplyHex = new QAction(tr("Copy Reply as &Hex"), this);
    m_copyReplyHex->setObjectName(QStringLiteral("CopyReplyHex"));
    m_copyReplyHex->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    connect(m_copyReplyHex, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(hexBytes(RecievingData->text().toLatin1())); });
    addActions({m_copyReply, m_copyReplyHex});
    const auto replyShown = [this] {
        const bool some = !RecievingData->text().isEmpty();
        m_copyReply->setEnabled(some);
        m_copyReplyHex->setEnabled(some);
    };
    connect(RecievingData, &QPlainTextEdit::textChanged, this, replyShown);
    replyShown();

    // The box takes no input, so its clicks reach the window: the menu opens
    // from there, at the box's place.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &SampleForm::RecievingData_ContextMenu);
}

void SampleForm::RecievingData_ContextMenu(const QPoint &where)
{
    if (!RecievingData->geometry().contains(where))
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ReplyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions({m_copyReply, m_copyReplyHex});
    menu->addSeparator();
    menu->addAction(findChild<QAction *>(QStringLiteral("ShowTranscript")));
    menu->addAction(findChild<QAction *>(QStringLiteral("WatchQuery")));
    menu->addAction(findChild<QAction *>(QStringLiteral("Check")));
    // Not exec(): a loop of its own would hold a query's pause, and its port,
    // for as long as the menu stayed open.
    menu->popup(mapToGlobal(where));
}
