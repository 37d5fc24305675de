#pragma once

#include <QString>

#include <optional>

// Whether `what` names a port on a device server (rfc2217:...) rather than a
// device of this system: a look at its scheme alone, valid or not.
bool isNetworkPort(const QString &what);

struct NetworkAddress
{
    QString host;
    quint16 port = 0;
};
// The host and port of an rfc2217:// URL; none for anything else, or for a
// URL with more in it (a user, a path, a query).
std::optional<NetworkAddress> networkAddress(const QString &url);

// What an operator names a port by on a command line: a device path, made
// absolute, or a network port as rfc2217://HOST:PORT. None, and the reason in
// `error`, for anything else.
std::optional<QString> portTarget(const QString &what, QString &error);

// The host of an rfc2217:// URL as the operator typed it ("bücher.example"),
// for every text that names it: the URL's parsed host is the form the name is
// looked up by ("xn--bcher-kva.example"). An IPv6 address comes without its
// brackets, as the parsed host does.
QString typedHost(const QString &url);
