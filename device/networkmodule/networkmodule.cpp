// The network line as a module: the window programs load it when a network
// port is first used, so that starting them does not load Qt Network.
#include "networkline.h"
#include "rfc2217port.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT Line *makeNetworkLine(qint16 portNumber, const PortDevice &device,
                                               ExchangeRecorder &recorder)
{
    return makeRfc2217Line(portNumber, device, recorder).release();
}

static_assert(std::is_same_v<decltype(makeNetworkLine), MakeNetworkLine>);
