// The reply box's menu and the transcript it opens.
#include "replymenu.h"

#include "exchangerecorder.h"
#include "replybox.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

ReplyMenu::ReplyMenu(QWidget &window, ReplyBox &box, ExchangeRecorder &recorder)
    : m_window(window),
      m_box(box),
      m_transcript(std::make_unique<TranscriptWindow>()),
      m_copyReply(new QAction(tr("&Copy Reply"), &window)),
      m_copyReplyHex(new QAction(tr("Copy Reply as &Hex"), &window))
{
    connect(&recorder, &ExchangeRecorder::exchanged, m_transcript.get(), &TranscriptWindow::add);

    auto *show = new QAction(tr("Show &Transcript"), &window);
    show->setObjectName(QStringLiteral("ShowTranscript"));
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(show, &QAction::triggered, m_transcript.get(), &TranscriptWindow::showNewest);
    window.addAction(show);

    // Each copies what the box shows when it is chosen, whenever the menu was opened.
    m_copyReply->setObjectName(QStringLiteral("CopyReply"));
    m_copyReply->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(m_copyReply, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(m_box.text()); });
    m_copyReplyHex->setObjectName(QStringLiteral("CopyReplyHex"));
    m_copyReplyHex->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    connect(m_copyReplyHex, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(hexBytes(m_box.text().toLatin1())); });
    window.addActions({m_copyReply, m_copyReplyHex});
    const auto replyShown = [this] {
        const bool some = !m_box.text().isEmpty();
        m_copyReply->setEnabled(some);
        m_copyReplyHex->setEnabled(some);
    };
    connect(&box, &QPlainTextEdit::textChanged, this, replyShown);
    replyShown();

    // The box takes no input, so its clicks reach the window: the menu opens
    // from there, at the box's place.
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&window, &QWidget::customContextMenuRequested, this, &ReplyMenu::open);
}

void ReplyMenu::open(const QPoint &where)
{
    if (!m_box.geometry().contains(where))
        return;
    auto *menu = new QMenu(&m_window);
    menu->setObjectName(QStringLiteral("ReplyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions({m_copyReply, m_copyReplyHex});
    menu->addSeparator();
    menu->addAction(m_window.findChild<QAction *>(QStringLiteral("ShowTranscript")));
    menu->addAction(m_window.findChild<QAction *>(QStringLiteral("WatchQuery")));
    menu->addAction(m_window.findChild<QAction *>(QStringLiteral("Check")));
    // Not exec(): a loop of its own would hold a query's pause, and its port,
    // for as long as the menu stayed open.
    menu->popup(m_window.mapToGlobal(where));
}
