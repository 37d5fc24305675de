#pragma once

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>

#include <optional>

// What a query's reply must be for its step of a check to hold.
struct Expectation
{
    Q_DECLARE_TR_FUNCTIONS(Expectation)

public:
    enum class Kind {
        Any,     // the exchange must work, the reply is not looked at
        Exact,   // byte for byte
        Pattern, // a regular expression the whole reply matches
        Number,  // its first number (the watch's rule) within a range, in a unit
    };
    Kind kind = Kind::Any;
    QString text; // the exact reply, or the pattern as written in the file
    QRegularExpression pattern;
    double low = 0;
    double high = 0;
    QString lowText; // the range's ends as written: "20" stays "20", not "20.0"
    QString highText;
    QString unit; // empty: any unit, or none

    // Why `reply` is not what is expected, in a sentence; nothing when it is.
    std::optional<QString> mismatch(const QString &reply) const;
    // As a check file writes it: = "OK⟨0D⟩⟨0A⟩", ~ "POS -?\d+.*", = 20 .. 30 C.
    QString notation() const;
};

// A text in double quotes as the check file writes it: every hidden character
// by its code, a double quote doubled.
QString quoted(const QString &text);
