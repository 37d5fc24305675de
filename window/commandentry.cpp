#include "commandentry.h"

#include <QKeyEvent>

CommandEntry::CommandEntry(QWidget *parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CommandEntry::remember(const QString &command)
{
    if (m_sent.isEmpty() || m_sent.constLast() != command)
        m_sent.append(command);
    m_recalled = m_sent.size();
    m_typing.clear();
}

void CommandEntry::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up && m_recalled > 0) {
        if (m_recalled == m_sent.size())
            m_typing = text();
        setText(m_sent.at(--m_recalled));
    } else if (event->key() == Qt::Key_Down && m_recalled < m_sent.size()) {
        ++m_recalled;
        setText(m_recalled == m_sent.size() ? m_typing : m_sent.at(m_recalled));
    } else {
        QLineEdit::keyPressEvent(event);
    }
}
