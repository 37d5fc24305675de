#include "captionedframe.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

CaptionedFrame::CaptionedFrame(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {}

QRect CaptionedFrame::captionRect() const
{
    const QFontMetrics metrics = fontMetrics();
    const int indent = metrics.averageCharWidth();
    return QRect(indent, 0, metrics.horizontalAdvance(title()), metrics.height());
}

QRect CaptionedFrame::lineRect() const
{
    return rect().adjusted(0, captionRect().center().y(), 0, 0);
}

void CaptionedFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect caption = captionRect();
    // The line stops a little short of the caption on either side.
    const int gap = fontMetrics().averageCharWidth() / 3 + 1;
    painter.setClipRegion(QRegion(rect()) - caption.adjusted(-gap, 0, gap, 0));
    // Drawn here, not by the style: styles put their own line below the caption.
    qDrawShadeRect(&painter, lineRect(), palette(), true, 1);
    painter.setClipping(false);
    style()->drawItemText(&painter, caption, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          title(), QPalette::WindowText);
}
