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

    void remember(const QString &command);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_sent;
    qsizetype m_recalled = 0; // m_sent.size(): the line being typed
    QString m_typing;
};
