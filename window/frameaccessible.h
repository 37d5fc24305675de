#pragma once

// A window made of a plain QWidget is a client area to Qt's accessibility,
// which AT-SPI calls a filler: a screen reader then announces its title alone,
// not as a window. Installed, every such window of the program's own is
// presented as a frame.
void presentWindowsAsFrames();
