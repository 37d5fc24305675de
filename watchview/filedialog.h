#pragma once

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>

#include <filesystem>
#include <functional>

// How every window of the program opens and saves a file: chosen in Qt's own
// dialog, which runs no loop of its own and keeps no settings, and written
// whole or not at all. Header-only, so that the watch window's module does the
// same without linking the window.

// Qt's file dialog keeps its history in the user's QtProject.conf, read when a
// dialog is made and written when it closes; the program keeps nothing, so
// those settings go where nothing is read or written. Before a dialog is made.
inline void forgetDialogHistory()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

// Sets up `dialog` to run no event loop of its own, which would hold a query's
// pause, and its port, until it closed: Qt's own dialog, never the desktop's
// (which keeps a history of its own), read-only (no folder to make, rename or
// delete, each asked in a loop of its own), its lists without their menus,
// deleted once closed. Shown with open(), never exec().
inline void keepFreeOfLoops(QFileDialog &dialog)
{
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    dialog.setOptions(dialog.options() | QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    for (QAbstractItemView *view : dialog.findChildren<QAbstractItemView *>())
        view->setContextMenuPolicy(Qt::NoContextMenu);
}

// Qt's own file dialog, never the desktop's (which keeps a history of its own),
// asking itself before it lets a file be replaced: Qt's question would run a
// loop of its own, which would hold a query's pause that it ran in.
class SaveDialog : public QFileDialog
{
public:
    SaveDialog(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)
        : QFileDialog(parent, caption, suggested, filter)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setOption(QFileDialog::DontConfirmOverwrite);
        keepFreeOfLoops(*this);
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        const QFileInfo file(chosen.value(0));
        if (m_replacing || !file.exists() || file.isDir()) {
            QFileDialog::accept();
            return;
        }
        auto *ask = new QMessageBox(
            QMessageBox::Warning, windowTitle(),
            QCoreApplication::translate("SaveFile", "%1 already exists. Do you want to replace it?")
                .arg(file.fileName()),
            QMessageBox::Yes | QMessageBox::No, this);
        ask->setAttribute(Qt::WA_DeleteOnClose);
        ask->setTextFormat(Qt::PlainText);
        ask->setDefaultButton(QMessageBox::No);
        connect(ask, &QMessageBox::finished, this, [this, ask] {
            if (ask->clickedButton() != ask->button(QMessageBox::Yes))
                return;
            m_replacing = true;
            accept();
        });
        ask->open();
    }

private:
    bool m_replacing = false;
};

// Opens the dialog over `parent`; `save` gets the path chosen, once it closes.
inline void openSaveDialog(QWidget *parent, const QString &caption, const QString &suggested,
                           const QString &filter, const std::function<void(const QString &)> &save)
{
    forgetDialogHistory();
    auto *dialog = new SaveDialog(parent, caption, suggested, filter);
    QObject::connect(dialog, &QFileDialog::fileSelected, parent, save);
    // Not exec(): that loop would hold a query's pause that the dialog's
    // button was clicked in, and its port, until the dialog closed.
    dialog->open();
}

// What the path names when it is no file to write over, or an empty text.
inline QString notAFile(const QString &path)
{
    std::error_code error;
    switch (std::filesystem::status(QFile::encodeName(path).toStdString(), error).type()) {
    case std::filesystem::file_type::fifo:
        return QCoreApplication::translate("SaveFile", "a named pipe (FIFO)");
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        return QCoreApplication::translate("SaveFile", "a device");
    case std::filesystem::file_type::socket:
        return QCoreApplication::translate("SaveFile", "a socket");
    default:
        return {};
    }
}

// Writes a file whole or not at all: an old file is replaced only by a
// complete one. Anything else would be replaced by a file, or hold the window
// until something read it. Hands back why it could not, or an empty text.
inline QString writeWhole(const QString &path, const std::function<void(QIODevice &)> &write)
{
    const QString other = notAFile(path);
    if (!other.isEmpty())
        return QCoreApplication::translate("SaveFile", "it is %1, not a file").arg(other);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        write(file);
        if (file.commit())
            return {};
    }
    return file.errorString();
}
