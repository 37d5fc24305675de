#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

// Where the program's modules are looked for: beside the program in the build
// tree, then where the installed tree puts them, found from the program
// wherever the tree was installed.
QStringList moduleFolders();

// A module's entry point, or why there is none. A module once loaded stays
// loaded for the program's life.
struct ModuleEntry
{
    QFunctionPointer entry = nullptr;
    QString path;   // the module's file, or where it was looked for last
    QString reason; // why it could not be loaded
};
ModuleEntry loadModule(const QString &file, const char *entry, const QStringList &folders = moduleFolders());
