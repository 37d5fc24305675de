#pragma once

class QFileDialog;

// Sets up `dialog` to run no event loop of its own, which would hold a query's
// pause, and its port, until it closed: Qt's own dialog, never the desktop's
// (which keeps a history of its own), read-only (no folder to make, rename or
// delete, each asked in a loop of its own), its lists without their menus,
// deleted once closed. Qt's history of the dialog goes where nothing is
// written: the program keeps nothing. Shown with open(), never exec().
void keepFreeOfLoops(QFileDialog &dialog);
