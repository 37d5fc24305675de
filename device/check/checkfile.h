#pragma once

#include "expectation.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <variant>
#include <vector>

// One exchange of a check: the command, what its reply must be, and what the
// operator calls it.
struct CheckStep
{
    int line = 0; // in the file, from 1
    QString command;
    Expectation expected;
    QString description;
};

// A mistake in a check file, where it stands: line and column from 1, the
// column counted in characters.
struct CheckFileError
{
    int line = 0;
    int column = 0;
    QString reason;
};

// A check file's text read whole: its steps in order, or every mistake in it.
// Nothing of a file with a mistake is to be sent.
struct CheckFile
{
    Q_DECLARE_TR_FUNCTIONS(CheckFile)

public:
    std::vector<CheckStep> steps;
    std::vector<CheckFileError> errors;

    // The most a check file may hold: a check is a person's list of commands,
    // and a device file or a log named by mistake must not be read for ever.
    static constexpr qint64 maxBytes = qint64(1) << 20;

    static CheckFile parse(const QByteArray &bytes);
    // The file at `path`; one whose reading failed has that as its one error,
    // at line 0.
    static CheckFile read(const QString &path);

    // "FILE:LINE:COLUMN: reason" a line each, as compilers write theirs, so
    // that an editor goes to each.
    QString errorReport(const QString &path) const;
};
