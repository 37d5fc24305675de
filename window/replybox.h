#pragma once

#include <QPlainTextEdit>

// Shows a reply without losing a byte of it: text() gives back exactly what was
// set, CR LF included, while the display shows it as visibletext::reply() does,
// each code on a tint of its own.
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
