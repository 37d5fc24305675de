#pragma once

#include <QMessageBox>

// A warning over `parent`, in plain text the operator may copy a path or a
// rule line out of. Shown without a loop of its own, which would hold the
// caller, and with it an exchange's pause, until it closed. Header-only, so
// that the watch window's module can show it without linking the window.
inline QMessageBox *openWarning(QWidget *parent, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, parent->windowTitle(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->open();
    return box;
}
