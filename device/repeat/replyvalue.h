#pragma once

#include <QString>

// The number a reply holds: the first number that stands as a word of its
// own, at the start, after a blank or after "=", ":", "(" or "[", and ends
// there or where its unit begins. "THERMO-1 22.5 C" is 22.5 with "C" (the 1
// belongs to the name), "POS=-1.5E-3" is -0.0015, "T:+7 C" is 7 with "C",
// "12.5mm/s" is 12.5 with "mm/s". Decimals with a point, as devices send them
// whatever the operator's language: "3,5 bar" holds no number, nor does
// "1.2.3". The unit is the word right after the number when it begins with a
// letter or a symbol ("°C", "%").
struct ReplyValue
{
    enum Found {
        Number,
        NoNumber,
        OutOfRange, // a number, but beyond what a double holds ("1e999")
    };

    Found found = NoNumber;
    double value = 0;
    QString unit;
};

ReplyValue replyValue(const QString &reply);
