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
    // Throws ReadFailure when the input cannot be read, or a line is not UTF-8.
    std::optional<QString> next();

    struct ReadFailure : std::runtime_error
    {
        explicit ReadFailure(const QString &reason);
        QString reason;
    };

private:
    void waitForInput();
    QString decoded(const QByteArray &line);

    int m_handle;
    int m_lineNumber = 0;
    QByteArray m_pending;
    bool m_ended = false;
};
