/*
 * Gets network lines from a function that a module exports: the first call that needs a line loads
 * the module, and later calls go straight to the function kept from it.
 */
#include "networkfrommodule.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

NetworkLine networkLineFromModule(const QStringList &folders)
{
    // Shared by every copy of the function, so that the module is looked for
    // until it is loaded, and then no more.
    auto make = std::make_shared<MakeNetworkLine *>(nullptr);
    return [make, folders](qint16 portNumber, const PortDevice &device, ExchangeRecorder &recorder) {
        if (!*make) {
            const ModuleEntry module =
                loadModule(QStringLiteral("sample-program-network.so"), makeNetworkLineName, folders);
            // The throw leaves `*make` null, so the next call searches the folders again and can
            // succeed once the module is there.
            if (!module.entry) {
                throw PortError(PortError::Kind::NoNetworkLine, portNumber, device, module.reason,
                                QCoreApplication::translate("NetworkModule",
                                                            "The network port cannot be used: the module %1 "
                                                            "could not be loaded. Nothing was sent.")
                                    .arg(QDir::toNativeSeparators(module.path)));
            }
            *make = reinterpret_cast<MakeNetworkLine *>(module.entry);
        }
        // Whoever called owns the line made here.
        return std::unique_ptr<Line>((*make)(portNumber, device, recorder));
    };
}
