#pragma once

#include <QString>

// How the window shows a character that would draw nothing, or look like
// another: the C0 controls, DEL, the C1 controls, the no-break space and the
// soft hyphen. Each is shown by its code in brackets no command or reply can
// hold ("⟨1B⟩" for ESC), the same in the entry and in the reply box, and each
// shown text turns back into the very characters it was made from. Pure text
// functions, free of widgets.
namespace visibletext {

// True for a character shown by its code; every other character (and byte)
// is printable and stands for itself.
bool isHidden(char16_t c);

// "⟨1B⟩" for 0x1B.
QString code(char16_t c);
constexpr qsizetype codeLength = 4;
// True where `shown` holds, from `at` on, the code of a hidden character.
bool isCodeAt(const QString &shown, qsizetype at);

// A command as the entry holds it: every hidden character by its code, CR and
// LF included, on one line; a code given in lower case ("⟨1b⟩") in upper case.
QString command(const QString &text);
// The characters a command held in the entry stands for: each code back to its
// character. Text that only looks like a code (a broken one, or one of a
// character shown as itself) stays as it is.
QString commandFrom(const QString &shown);

// A reply as the box shows it: CR LF breaks the line; a CR or an LF alone is
// shown by its code and also breaks the line; every other hidden character by
// its code.
QString reply(const QString &text);
// The reply a shown text was made from.
QString replyFrom(const QString &shown);

} // namespace visibletext
