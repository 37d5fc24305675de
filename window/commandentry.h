#pragma once

#include <QLineEdit>
#include <QStringList>

// The one-line command box: plain 8-bit text (no input method), and Up and Down
// recall the commands sent since the window opened. Nothing is stored.
class CommandEntry : public QLineEdit
{
    Q_OBJECT

public:
    explicit CommandEntry(QWidget *parent = nullptr);

    // The entry keeps `command` after it is sent.
    void remember(const QString &command);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    qsizetype typingLine() const;

    QStringList m_sent;      // no empty ones, no two equal ones in a row
    QString m_typing;        // the line being typed, put aside while recalling
    qsizetype m_recalled = 0; // an index into m_sent, or typingLine()
};
