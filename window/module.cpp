#include "module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <cerrno>
#include <optional>

QStringList moduleFolders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.path(), QDir::cleanPath(program.filePath(QStringLiteral(MODULES_FROM_PROGRAM)))};
}

ModuleEntry loadModule(const QString &file, const char *entry, const QStringList &folders)
{
    std::optional<ModuleEntry> broken; // the first one found that could not be loaded
    QString path;
    for (const QString &folder : folders) {
        path = QDir(folder).filePath(file);
        if (!QFileInfo::exists(path))
            continue;
        // Not unloaded when `module` goes: what its entry made outlives it.
        QLibrary module(path);
        if (const QFunctionPointer resolved = module.resolve(entry))
            return {resolved, path, {}};
        if (!broken)
            broken = ModuleEntry{nullptr, path, module.errorString()};
    }
    return broken.value_or(ModuleEntry{nullptr, path, qt_error_string(ENOENT)});
}
