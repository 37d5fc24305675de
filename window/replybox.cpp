#include "replybox.h"

#include <QTextCursor>

namespace {

// Brackets no reply can hold (it is 8-bit text), so a code never reads as text.
constexpr char16_t codeOpen = u'\u27E8';
constexpr char16_t codeClose = u'\u27E9';

// The C1 controls, the no-break space and the soft hyphen have no picture and
// no visible glyph of their own.
bool shownByCode(char16_t c)
{
    return (c >= 0x80 && c < 0xA0) || c == 0xA0 || c == 0xAD;
}

} // namespace

ReplyBox::ReplyBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The box is disabled so that it takes no input, but its text is for reading:
    // the disabled text keeps the colour of enabled text.
    QPalette readable = palette();
    readable.setColor(QPalette::Disabled, QPalette::Text, readable.color(QPalette::Active, QPalette::Text));
    setPalette(readable);
}

void ReplyBox::setText(const QString &text)
{
    m_text = text;
    const QString shown = displayed(text);
    setPlainText(shown);
    // Codes in a colour and on a tint of their own, so that they never look like text.
    const QColor link = palette().color(QPalette::Active, QPalette::Link);
    QColor tint = link;
    tint.setAlphaF(0.15f);
    QTextCharFormat code;
    code.setForeground(link);
    code.setBackground(tint);
    QTextCursor cursor(document());
    cursor.beginEditBlock(); // laid out once, not once per code
    for (qsizetype open = shown.indexOf(codeOpen); open >= 0; open = shown.indexOf(codeOpen, open + 1)) {
        cursor.setPosition(int(open));
        cursor.setPosition(int(shown.indexOf(codeClose, open) + 1), QTextCursor::KeepAnchor);
        cursor.setCharFormat(code);
    }
    cursor.endEditBlock();
}

QString ReplyBox::displayed(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            shown += u'\n';
            ++i;
        } else if (c < 0x20) {
            shown += QChar(char16_t(0x2400 + c)); // the control pictures: NUL is U+2400
        } else if (c == 0x7F) {
            shown += QChar(char16_t(0x2421));
        } else if (shownByCode(c)) {
            shown += QChar(codeOpen) + QString::number(c, 16).toUpper() + QChar(codeClose);
        } else {
            shown += QChar(c);
        }
    }
    return shown;
}
