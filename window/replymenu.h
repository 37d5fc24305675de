#pragma once

#include "transcriptwindow.h"

#include <QObject>

#include <memory>

class ExchangeRecorder;
class QAction;
class ReplyBox;

// The reply box's menu: its copy actions, window shortcuts too, since the box
// takes no focus; and the transcript window it opens, of every exchange
// `recorder` records.
class ReplyMenu : public QObject
{
    Q_OBJECT

public:
    ReplyMenu(QWidget &window, ReplyBox &box, ExchangeRecorder &recorder);

private:
    void open(const QPoint &where);

    QWidget &m_window;
    ReplyBox &m_box;
    std::unique_ptr<TranscriptWindow> m_transcript; // a window of its own
    QAction *m_copyReply;
    QAction *m_copyReplyHex;
};
