#include "replybox.h"

#include "codetint.h"
#include "plaintooltip.h"
#include "visibletext.h"

#include <QEvent>
#include <QLabel>

ReplyBox::ReplyBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    keepTextReadable();
    new CodeTint(this);
}

// The box is disabled so that it takes no input, but its text is for reading:
// the disabled text keeps the colour of enabled text, whatever the palette.
void ReplyBox::keepTextReadable()
{
    const QColor text = palette().color(QPalette::Active, QPalette::Text);
    if (palette().color(QPalette::Disabled, QPalette::Text) == text)
        return;
    // That colour alone: every other one still follows the window's palette.
    QPalette readable = palette();
    readable.setResolveMask(0);
    readable.setColor(QPalette::Disabled, QPalette::Text, text);
    setPalette(readable);
}

bool ReplyBox::event(QEvent *event)
{
    return showPlainToolTip(this, event) || QPlainTextEdit::event(event);
}

// The viewport's tool tip event reaches the box past event().
bool ReplyBox::viewportEvent(QEvent *event)
{
    return showPlainToolTip(this, event) || QPlainTextEdit::viewportEvent(event);
}

void ReplyBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        keepTextReadable();
        if (m_cutMark)
            colourCutMark();
    }
    QPlainTextEdit::changeEvent(event);
}

void ReplyBox::setText(const QString &text)
{
    m_text = text;
    setPlainText(visibletext::reply(text));
}

void ReplyBox::setCutMark(bool cut)
{
    if (!m_cutMark) {
        m_cutMark = new QLabel(QString(u'\u27E8') + tr("cut") + QChar(u'\u27E9'), this);
        m_cutMark->setObjectName(QStringLiteral("CutMark"));
        colourCutMark();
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

// Looking like a code, over any text below it: the text's colour on the codes'
// tint over the box's own background.
void ReplyBox::colourCutMark()
{
    const QColor base = palette().color(QPalette::Active, QPalette::Base);
    const QColor tint = CodeTint::tint(palette());
    const QColor behind = QColor::fromRgbF(base.redF() + (tint.redF() - base.redF()) * tint.alphaF(),
                                           base.greenF() + (tint.greenF() - base.greenF()) * tint.alphaF(),
                                           base.blueF() + (tint.blueF() - base.blueF()) * tint.alphaF());
    QPalette looks = m_cutMark->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        looks.setColor(group, QPalette::WindowText, palette().color(QPalette::Active, QPalette::Text));
        looks.setColor(group, QPalette::Window, behind);
    }
    m_cutMark->setPalette(looks);
}
