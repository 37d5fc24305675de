#pragma once

#include <QGroupBox>

// A frame whose top line runs through the middle of its caption, the caption
// standing in a gap of the line, whatever the style: the port buttons' places
// count on the line being that high.
class CaptionedFrame : public QGroupBox
{
    Q_OBJECT

public:
    explicit CaptionedFrame(const QString &caption, QWidget *parent = nullptr);

    // Where the caption is drawn, and the rectangle whose edges are the lines.
    QRect captionRect() const;
    QRect lineRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
