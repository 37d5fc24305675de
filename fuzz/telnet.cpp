// What a server sends, through the Telnet reader: in any segments it holds no
// more than its bounds, and data in its wire form comes back as it was.
// The first byte chooses text mode and where the rest is cut into segments.
#include "telnet.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool binary = (data[0] & 1) != 0;
    const qsizetype cut = qsizetype(data[0] >> 1) + 1;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);

    telnet::Reader reader;
    reader.setBinary(binary);
    qsizetype dataOut = 0;
    for (qsizetype at = 0; at < bytes.size(); at += cut) {
        const telnet::Parsed parsed = reader.read(bytes.sliced(at, std::min(cut, bytes.size() - at)));
        dataOut += parsed.data.size();
        for (const telnet::Event &event : parsed.events) {
            if (event.body.size() > telnet::subnegotiationLimit)
                fail("a subnegotiation beyond the limit was kept");
        }
    }
    if (dataOut > bytes.size())
        fail("more data came out than went in");

    telnet::Reader back;
    back.setBinary(binary);
    const telnet::Parsed parsed = back.read(telnet::encode(bytes, binary));
    if (parsed.data != bytes || !parsed.events.empty())
        fail("data in its wire form does not read back as it was");
    return 0;
}
