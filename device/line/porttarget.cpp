/*
 * Sorts what an operator typed into a network port or a local device path, and words the reason
 * when it is neither. QUrl decides whether a network URL is valid; a plain text split beside it
 * recovers the host and port as typed, for error messages and display, where QUrl has changed or
 * refused them.
 */
#include "porttarget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

struct Authority
{
    QString host;
    QString port; // the digits after the host's colon, as typed
};

// HOST:PORT of rfc2217://HOST:PORT/, [IPv6]:PORT too, with nothing decoded.
Authority authorityOf(const QString &url)
{
    const qsizetype start = url.indexOf(QLatin1String("//"));
    if (start < 0)
        return {};
    QString authority = url.mid(start + 2);
    // Cuts at whichever of the three ends comes first, since each pass shortens what the next one
    // searches.
    for (const QChar end : {u'/', u'?', u'#'})
        authority.truncate(authority.indexOf(end) < 0 ? authority.size() : authority.indexOf(end));
    // An IPv6 address has colons of its own, so the port is looked for only behind the closing
    // bracket: "[::1]:4000" gives "::1" and "4000".
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return {};
        const QString rest = authority.mid(close + 1);
        return {authority.mid(1, close - 1), rest.startsWith(u':') ? rest.mid(1) : QString()};
    }
    const qsizetype colon = authority.lastIndexOf(u':');
    return colon < 0 ? Authority{authority, {}} : Authority{authority.left(colon), authority.mid(colon + 1)};
}

} // namespace

bool isNetworkPort(const QString &what)
{
    return what.startsWith(QLatin1String("rfc2217:"), Qt::CaseInsensitive);
}

std::optional<NetworkAddress> networkAddress(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // -1 when the URL has no port, so the test for less than 1 below refuses a missing port as
    // well as port 0.
    const int port = parsed.port();
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("rfc2217") || parsed.host().isEmpty()
        || port < 1 || !parsed.userInfo().isEmpty() || (!parsed.path().isEmpty() && parsed.path() != u'/')
        || parsed.hasQuery() || parsed.hasFragment())
        return std::nullopt;
    return NetworkAddress{parsed.host(), quint16(port)};
}

std::optional<QString> portTarget(const QString &what, QString &error)
{
    if (isNetworkPort(what)) {
        if (networkAddress(what))
            return what;
        // A number QUrl refuses is out of range; anything else is not a port number.
        const QString port = authorityOf(what).port;
        // The digits are checked apart from the conversion, which also fails on overflow: 70000
        // and a number too long for 64 bits are both out of range, while "abc" or an empty port
        // gets the general message.
        const bool digits = !port.isEmpty()
            && std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool fits = false;
        const qulonglong number = port.toULongLong(&fits);
        if (digits && (!fits || number < 1 || number > 65535)) {
            error = QCoreApplication::translate("PortTarget",
                                                "The port number %1 of \"%2\" is out of range: a network "
                                                "port's number is 1 to 65535.")
                        .arg(port, what);
            return std::nullopt;
        }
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
    // Made absolute against the current directory without following links, so an alias such as
    // /dev/com2 stays an alias. Whether the device exists is not checked here.
    return QFileInfo(what).absoluteFilePath();
}

QString typedHost(const QString &url)
{
    return authorityOf(url).host;
}
