#include "commandentry.h"

#include "entryaccessible.h"
#include "portprofile.h"
#include "visibletext.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTextCharFormat>
#include <QToolTip>
#include <QValidator>

#include <algorithm>

namespace {

// The most characters a command can have: the transmit buffer, less CR LF.
constexpr qsizetype longestCommand = PortProfile::transmitBuffer - 2;

// Refuses an edit after which the entry would stand for a longer command than
// any that can be sent, composed as it would be sent. The entry then takes the
// edit back whole, with its undo history as it was, and never reaches its own
// cap, which would cut a code in two.
class NoLongerThanACommand : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        return visibletext::commandFrom(input).normalized(QString::NormalizationForm_C).size()
                > longestCommand
            ? Invalid
            : Acceptable;
    }
};

} // namespace

CommandEntry::CommandEntry(QWidget *parent) : QLineEdit(parent)
{
    presentWholeText(this);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setValidator(new NoLongerThanACommand(this));
    connect(this, &QLineEdit::inputRejected, this, [this] {
        QApplication::beep();
        QToolTip::showText(
            mapToGlobal(QPoint(0, height())),
            tr("Not taken: a command can have at most %1 characters.").arg(QString::number(longestCommand)),
            this);
    });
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
    if (m_converting)
        return;
    const QString now = text();
    const QString shown = visibletext::command(now);
    if (shown != now) {
        const QScopedValueRollback converting(m_converting, true);
        // The cursor stays after what it was after.
        const int cursor = int(visibletext::command(now.left(cursorPosition())).size());
        if (!convertAsTheSameEdit(now, shown))
            setText(shown);
        setCursorPosition(cursor);
    }
    m_held = text();
    tintCodes();
}

// Takes the edit that brought hidden characters back and makes it again with
// their codes, so that it stays one step to undo. False when it cannot: the text
// was set, not edited, or the edit is not the last step to undo on its own.
bool CommandEntry::convertAsTheSameEdit(const QString &now, const QString &shown)
{
    if (!isUndoAvailable())
        return false;
    // What changed between the text held before and now, widened by a code's
    // length on each side so that a code the edit completed is inside it.
    qsizetype from = 0;
    while (from < m_held.size() && from < now.size() && m_held.at(from) == now.at(from))
        ++from;
    qsizetype after = 0;
    while (after < m_held.size() - from && after < now.size() - from
           && m_held.at(m_held.size() - 1 - after) == now.at(now.size() - 1 - after))
        ++after;
    const qsizetype widen = visibletext::codeLength - 1;
    from = std::max<qsizetype>(from - widen, 0);
    after = std::max<qsizetype>(after - widen, 0);
    undo();
    if (text() != m_held)
        return false;
    setSelection(int(from), int(m_held.size() - after - from));
    insert(visibletext::command(now.mid(from, now.size() - after - from)));
    return text() == shown;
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
        typeIn(event);
    }
}

// Text typed in one key event (a keyboard tool's) that holds a hidden character
// goes in as its codes: one edit, as typing is.
void CommandEntry::typeIn(QKeyEvent *event)
{
    const QString typed = event->text();
    const QString shown = visibletext::command(typed);
    if (shown == typed || !(typed.at(0).isPrint() || typed.at(0).category() == QChar::Other_Format)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent coded(event->type(), event->key(), event->modifiers(), shown, event->isAutoRepeat(),
                    ushort(event->count()));
    QLineEdit::keyPressEvent(&coded);
    event->setAccepted(coded.isAccepted());
}

void CommandEntry::changeEvent(QEvent *event)
{
    // The codes' tint follows the palette, light or dark, as it changes.
    if (event->type() == QEvent::PaletteChange)
        tintCodes();
    QLineEdit::changeEvent(event);
}
