/*
 * Redirects the process's native user settings and prepares a file dialog before it is shown.
 */
#include "filedialog.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QSettings>

void forgetDialogHistory()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

void keepFreeOfLoops(QFileDialog &dialog)
{
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    // Set before the search below: DontUseNativeDialog has Qt build the views that findChildren()
    // must find.
    dialog.setOptions(dialog.options() | QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    for (QAbstractItemView *view : dialog.findChildren<QAbstractItemView *>())
        view->setContextMenuPolicy(Qt::NoContextMenu);
}
