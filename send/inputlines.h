#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <optional>
#include <stdexcept>

// The lines of a file descriptor (standard input), one at a time, without
// their line ends (LF or CR LF). While it waits for the next line the event
// loop runs, so that a signal still ends the program then.
class InputLines
{
    Q_DECLARE_TR_FUNCTIONS(InputLines)

public:
    explicit InputLines(int handle) : m_handle(handle) {}

    // The next line, decoded from UTF-8; empty at the end of the input.
    // Throws ReadFailure when the input cannot be read, or a line is not UTF-8;
    // TooLong as soon as a line is longer than any command can be, without
    // waiting for the rest of it.
    std::optional<QString> next();

    struct ReadFailure : std::runtime_error
    {
        explicit ReadFailure(const QString &reason);
        QString reason;
    };
    struct TooLong : std::runtime_error
    {
        explicit TooLong(const QString &sentence);
        QString sentence;
    };

private:
    void waitForInput();
    QString decoded(const QByteArray &line);
    void refuseIfTooLong(qsizetype bytes) const;

    int m_handle;
    int m_lineNumber = 0;
    QByteArray m_pending;
    bool m_ended = false;
};
