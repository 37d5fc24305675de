#pragma once

#include <QString>

// How the window shows 8-bit text (one character a byte) so that no two bytes
// look alike: control characters and DEL by their control pictures, bytes
// without a visible glyph of their own by their code in brackets no such text
// can hold, ⟨85⟩.
namespace visibletext {

constexpr char16_t codeOpen = u'\u27E8';
constexpr char16_t codeClose = u'\u27E9';

enum class CrLf { LineBreak, Shown };

// `crLf` says whether CR LF breaks the line or shows as its two pictures.
QString shown(const QString &text, CrLf crLf);

} // namespace visibletext
