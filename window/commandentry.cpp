#include "commandentry.h"

#include "visibletext.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCharFormat>

CommandEntry::CommandEntry(QWidget *parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Pasted, dropped, typed or set: every way in changes the text.
    connect(this, &QLineEdit::textChanged, this, &CommandEntry::showHidden);
    // The tint's places count from the cursor.
    connect(this, &QLineEdit::cursorPositionChanged, this, &CommandEntry::tintCodes);
    // An edit makes the text the line being typed again, so Down cannot lose it.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_typing = text(); // as shown, whatever came in
        m_recalled = typingLine();
    });
}

QString CommandEntry::command() const
{
    return visibletext::commandFrom(text());
}

void CommandEntry::showHidden()
{
    const QString now = text();
    const QString shown = visibletext::command(now);
    if (shown == now) {
        tintCodes();
        return;
    }
    // The cursor stays after what it was after.
    const int cursor = int(visibletext::command(now.left(cursorPosition())).size());
    setText(shown);
    setCursorPosition(cursor);
}

// Codes on a tint, as in the reply box, so that they never look like text. A
// line edit takes formats only as an input method's, placed from the cursor.
void CommandEntry::tintCodes()
{
    QColor tint = palette().color(QPalette::Active, QPalette::Link);
    tint.setAlphaF(0.25f);
    QTextCharFormat code;
    code.setBackground(tint);
    QList<QInputMethodEvent::Attribute> formats;
    const QString shown = text();
    for (qsizetype at = 0; at < shown.size(); ++at) {
        if (visibletext::isCodeAt(shown, at))
            formats.append({QInputMethodEvent::TextFormat, int(at) - cursorPosition(),
                            int(visibletext::codeLength), code});
    }
    QInputMethodEvent event(QString(), formats);
    inputMethodEvent(&event);
}

// Backspace or Delete next to a code removes the whole code: it stands for one
// character, and a broken one could not be sent.
bool CommandEntry::removedCode(const QKeyEvent &key)
{
    const bool back = key.key() == Qt::Key_Backspace;
    if ((!back && key.key() != Qt::Key_Delete) || key.modifiers() != Qt::NoModifier || hasSelectedText())
        return false;
    const int at = back ? cursorPosition() - int(visibletext::codeLength) : cursorPosition();
    if (at < 0 || !visibletext::isCodeAt(text(), at))
        return false;
    setSelection(at, int(visibletext::codeLength));
    del();
    return true;
}

// Where the line being typed stands: after the commands sent, or on the last
// one when it holds the same text, so that Up never shows what is already there.
qsizetype CommandEntry::typingLine() const
{
    return !m_sent.isEmpty() && m_sent.constLast() == m_typing ? m_sent.size() - 1 : m_sent.size();
}

void CommandEntry::remember(const QString &shown)
{
    if (!shown.isEmpty() && (m_sent.isEmpty() || m_sent.constLast() != shown))
        m_sent.append(shown);
    m_typing = shown;
    m_recalled = typingLine();
}

void CommandEntry::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up) {
        if (m_recalled == typingLine()) {
            m_typing = text(); // it may have been set without an edit
            m_recalled = typingLine();
        }
        if (m_recalled > 0)
            setText(m_sent.at(--m_recalled));
    } else if (event->key() == Qt::Key_Down) {
        if (m_recalled < typingLine()) {
            ++m_recalled;
            setText(m_recalled == m_sent.size() ? m_typing : m_sent.at(m_recalled));
        }
    } else if (!removedCode(*event)) {
        QLineEdit::keyPressEvent(event);
    }
}

void CommandEntry::changeEvent(QEvent *event)
{
    // The codes' tint follows the palette, light or dark, as it changes.
    if (event->type() == QEvent::PaletteChange)
        tintCodes();
    QLineEdit::changeEvent(event);
}
