#pragma once

#include <QPlainTextEdit>

class QLabel;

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

    // A mark in the box's lower right corner, where the shown text ends, that the
    // reply was cut; the box cannot scroll to the reply's own end.
    void setCutMark(bool cut);
    bool hasCutMark() const;

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void keepTextReadable();
    void colourCutMark();

    QString m_text;
    QLabel *m_cutMark = nullptr;
};
