#pragma once

#include <QString>

// A reply as the operator sees it, every byte visible: CR LF breaks the line,
// control characters show as their control pictures, and bytes without a
// visible glyph of their own as their code between these brackets.
QString visibleText(const QString &reply);

// Brackets no reply can hold (it is 8-bit text), so a code never reads as text.
constexpr char16_t visibleCodeOpen = u'\u27E8';
constexpr char16_t visibleCodeClose = u'\u27E9';
