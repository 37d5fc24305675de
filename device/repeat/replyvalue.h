#pragma once

#include <QString>

#include <optional>

// The first number in a reply, with the word after it as its unit: "23.4 C"
// is 23.4 and "C", "POS=-1.5E-3" is -0.0015 and no unit. A sign counts only
// where it stands apart from a word: "THERMO-1" holds 1, not -1. Decimals
// with a point, as devices send them whatever the operator's language.
struct ReplyValue
{
    double value = 0;
    QString unit;
};

std::optional<ReplyValue> replyValue(const QString &reply);
