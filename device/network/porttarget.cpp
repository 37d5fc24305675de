/*
 * Sorts a port argument by its form: a network URL is checked and returned as typed, anything else
 * non-empty is taken as a device path.
 */
#include "porttarget.h"

#include "rfc2217port.h"

#include <QCoreApplication>
#include <QFileInfo>

std::optional<QString> portTarget(const QString &what, QString &error)
{
    if (Rfc2217Port::isNetworkPort(what)) {
        if (Rfc2217Port::address(what))
            return what;
        error = QCoreApplication::translate("PortTarget",
                                            "\"%1\" is not a network port: give it as "
                                            "rfc2217://HOST:PORT (rfc2217://[IPv6]:PORT).")
                    .arg(what);
        return std::nullopt;
    }
    if (what.isEmpty()) {
        error = QCoreApplication::translate("PortTarget", "A port needs a device path or an rfc2217:// URL.");
        return std::nullopt;
    }
    // Existence is not checked; a relative path is resolved against the working directory.
    return QFileInfo(what).absoluteFilePath();
}
