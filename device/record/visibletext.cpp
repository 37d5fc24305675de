#include "visibletext.h"

namespace visibletext {

namespace {

// Mathematical angle brackets: outside Latin-1, so no command sent and no
// reply received can hold them, and a code never reads as text.
constexpr char16_t open = u'\u27E8';
constexpr char16_t close = u'\u27E9';

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    // Either case: a code typed by hand is as often "⟨1b⟩" as "⟨1B⟩".
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The hidden character whose code starts at `at`, or -1.
int codeAt(const QString &shown, qsizetype at)
{
    if (at + codeLength > shown.size() || shown.at(at) != open || shown.at(at + 3) != close)
        return -1;
    const int high = hexValue(shown.at(at + 1).unicode());
    const int low = hexValue(shown.at(at + 2).unicode());
    if (high < 0 || low < 0)
        return -1;
    const int c = high * 16 + low;
    return isHidden(char16_t(c)) ? c : -1;
}

} // namespace

bool isCodeAt(const QString &shown, qsizetype at)
{
    return codeAt(shown, at) >= 0;
}

bool isHidden(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xA0 || c == 0xAD;
}

QString code(char16_t c)
{
    constexpr char digits[] = "0123456789ABCDEF";
    const QChar code[] = {QChar(open), QChar(digits[c >> 4 & 0xF]), QChar(digits[c & 0xF]), QChar(close)};
    return QString(code, codeLength);
}

QString command(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A code comes in as it will be shown, in upper case.
        if (const int coded = codeAt(text, i); coded >= 0) {
            shown += code(char16_t(coded));
            i += codeLength - 1;
        } else {
            shown += isHidden(c) ? code(c) : QString(QChar(c));
        }
    }
    return shown;
}

QString commandFrom(const QString &shown)
{
    QString text;
    text.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const int c = codeAt(shown, i);
        if (c < 0) {
            text += shown.at(i);
        } else {
            text += QChar(char16_t(c));
            i += codeLength - 1;
        }
    }
    return text;
}

QString reply(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            shown += u'\n';
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            shown += code(c) + u'\n';
        } else if (isHidden(c)) {
            shown += code(c);
        } else {
            shown += QChar(c);
        }
    }
    return shown;
}

QString replyFrom(const QString &shown)
{
    QString text;
    text.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const int c = codeAt(shown, i);
        if (c >= 0) {
            text += QChar(char16_t(c));
            i += codeLength - 1;
            // The line break that follows a lone CR or LF is part of its showing.
            if ((c == '\r' || c == '\n') && i + 1 < shown.size() && shown.at(i + 1) == u'\n')
                ++i;
        } else if (shown.at(i) == u'\n') {
            text += QLatin1StringView("\r\n");
        } else {
            text += shown.at(i);
        }
    }
    return text;
}

} // namespace visibletext
