#pragma once

#include <QRect>

// The window is laid out in twips: 1440 to the inch, 15 to a device-independent
// pixel at 96 dots per inch, so high-DPI screens scale it like everything else.
constexpr int twips(int value)
{
    return value / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
