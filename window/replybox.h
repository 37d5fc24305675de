#pragma once

#include <QPlainTextEdit>

// Shows a reply without losing a byte of it: text() gives back exactly what was
// set, CR LF included, while the display breaks the line at each CR LF and shows
// every other byte so that no two look alike: control characters by their
// control pictures, bytes without a visible glyph of their own by their code.
class ReplyBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ReplyBox(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};
