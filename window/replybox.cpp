#include "replybox.h"

#include "visibletext.h"

#include <QLabel>
#include <QTextCursor>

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
    const QString shown = visibletext::reply(text);
    setPlainText(shown);
    // Codes on a tint of their own, so that they never look like text, and in
    // the text's colour, as readable on a dark palette as on a light one.
    QColor tint = palette().color(QPalette::Active, QPalette::Link);
    tint.setAlphaF(0.25f);
    QTextCharFormat code;
    code.setForeground(palette().color(QPalette::Active, QPalette::Text));
    code.setBackground(tint);
    QTextCursor cursor(document());
    cursor.beginEditBlock(); // laid out once, not once per code
    for (qsizetype at = 0; at < shown.size(); ++at) {
        if (visibletext::isCodeAt(shown, at)) {
            cursor.setPosition(int(at));
            cursor.setPosition(int(at + visibletext::codeLength), QTextCursor::KeepAnchor);
            cursor.setCharFormat(code);
        }
    }
    cursor.endEditBlock();
}

void ReplyBox::setCutMark(bool cut)
{
    if (!m_cutMark) {
        m_cutMark = new QLabel(QString(u'\u27E8') + tr("cut") + QChar(u'\u27E9'), this);
        m_cutMark->setObjectName(QStringLiteral("CutMark"));
        // In the codes' colour, on the box's own background over any text below it.
        QPalette looks = m_cutMark->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            looks.setColor(group, QPalette::WindowText, palette().color(QPalette::Active, QPalette::Link));
            looks.setColor(group, QPalette::Window, palette().color(QPalette::Active, QPalette::Base));
        }
        m_cutMark->setPalette(looks);
        m_cutMark->setAutoFillBackground(true);
        m_cutMark->adjustSize();
    }
    const QRect inside = contentsRect();
    m_cutMark->move(inside.right() + 1 - m_cutMark->width(), inside.bottom() + 1 - m_cutMark->height());
    m_cutMark->setVisible(cut);
}

bool ReplyBox::hasCutMark() const
{
    return m_cutMark && !m_cutMark->isHidden();
}
