#pragma once

class QLineEdit;

// The command entry as a screen reader sees it: what Qt gives a line edit,
// but with its text as one run of attributes. Qt 6.4 gives each character a
// run that ends where it starts; Orca 43 joins them into one that ends before
// the last character, and speaks the line without it ("Q:PO" for Q:POS).
// Installed once per program, for `entry` and the entries made later.
void presentWholeText(QLineEdit *entry);
