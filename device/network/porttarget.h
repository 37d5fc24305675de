#pragma once

#include <QString>

#include <optional>

// What an operator names a port by on a command line: a device path, made
// absolute, or a network port as rfc2217://HOST:PORT. None, and the reason in
// `error`, for anything else.
std::optional<QString> portTarget(const QString &what, QString &error);
