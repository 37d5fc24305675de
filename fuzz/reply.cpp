// A reply's bytes, as the reply box shows them: every byte stays distinct from
// every other and comes back from what is shown, and nothing drawn is invisible.
#include "visibletext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = visibletext::reply(reply);

    if (visibletext::replyFrom(shown) != reply) {
        std::fprintf(stderr, "the reply does not come back from what is shown\n");
        std::abort();
    }
    for (const QChar c : shown) {
        if (c != u'\n' && visibletext::isHidden(c.unicode())) {
            std::fprintf(stderr, "U+%04X is shown as itself\n", c.unicode());
            std::abort();
        }
    }
    return 0;
}
