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

    // The box takes no input, so its clicks reach the window: the menu opens
    // from there, at the box's place.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &SampleForm::RecievingData_ContextMenu);
}

void SampleForm::RecievingData_ContextMenu(const QPoint &where)
{
    if (!RecievingData->geometry().contains(where))
        return;
    const QByteArray reply = RecievingData->text().toLatin1();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ReplyMenu"));
    QAction *copy = menu.addAction(tr("&Copy Reply"), this, [reply] {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(reply));
    });
    QAction *hex = menu.addAction(tr("Copy Reply as &Hex"), this,
                                  [reply] { QGuiApplication::clipboard()->setText(hexBytes(reply)); });
    copy->setEnabled(!reply.isEmpty());
    hex->setEnabled(!reply.isEmpty());
    menu.addSeparator();
    menu.addAction(findChild<QAction *>(QStringLiteral("ShowTranscript")));
    menu.addAction(findChild<QAction *>(QStringLiteral("WatchQuery")));
    menu.exec(mapToGlobal(where));
}
