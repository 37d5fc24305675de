#include "replybox.h"

ReplyBox::ReplyBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void ReplyBox::setText(const QString &text)
{
    m_text = text;
    setPlainText(displayed(text));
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
        } else if (c >= 0x80 && c < 0xA0) {
            shown += QChar(char16_t(0xFFFD)); // C1 controls have no pictures of their own
        } else {
            shown += QChar(c);
        }
    }
    return shown;
}
