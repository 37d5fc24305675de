#pragma once

#include <QLineEdit>
#include <QStringList>

// The one-line command box: plain 8-bit text (no input method), and Up and Down
// recall the commands sent since the window opened. Nothing is stored.
// A character that would draw nothing or look like another (a pasted control
// character, say) is held by its visible code, as visibletext::command() shows
// it, however it came in; command() gives the characters those codes stand for.
class CommandEntry : public QLineEdit
{
    Q_OBJECT

public:
    explicit CommandEntry(QWidget *parent = nullptr);

    // What the entry's text stands for: its codes back as their characters.
    QString command() const;

    // The entry keeps `shown`, its text, after it is sent.
    void remember(const QString &shown);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showHidden();
    bool convertAsTheSameEdit(const QString &now, const QString &shown);
    void tintCodes();
    bool removedCode(const QKeyEvent &key);
    void typeIn(QKeyEvent *event);
    qsizetype typingLine() const;

    QStringList m_sent;       // no empty ones, no two equal ones in a row
    QString m_typing;         // the line being typed, put aside while recalling
    qsizetype m_recalled = 0; // an index into m_sent, or typingLine()
    QString m_held;           // the text before the latest change
    bool m_converting = false;
};
