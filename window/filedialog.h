#pragma once

class QFileDialog;

// Qt's file dialog keeps its history in the user's QtProject.conf, read when a
// dialog is made and written when it closes; the program keeps nothing, so
// those settings go where nothing is read or written. Before a dialog is made.
void forgetDialogHistory();

// Sets up `dialog` to run no event loop of its own, which would hold a query's
// pause, and its port, until it closed: Qt's own dialog, never the desktop's
// (which keeps a history of its own), read-only (no folder to make, rename or
// delete, each asked in a loop of its own), its lists without their menus,
// deleted once closed. Shown with open(), never exec().
void keepFreeOfLoops(QFileDialog &dialog);
