// A command as the entry holds it, and the bytes it sends: the entry never
// holds a hidden character, what it holds is what it stands for, and the line
// carries exactly what the entry shows (composed) or nothing at all.
#include "encode.h"
#include "visibletext.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &shown)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, qPrintable(shown));
    std::abort();
}

bool holdsAbove(const QString &text, char32_t limit)
{
    const QList<uint> characters = text.toUcs4();
    return std::any_of(characters.begin(), characters.end(), [limit](uint c) { return c > limit; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Whatever is pasted: any text at all.
    const QString pasted = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = visibletext::command(pasted);
    for (const QChar c : shown)
        if (visibletext::isHidden(c.unicode()))
            fail("a hidden character in the entry", shown);
    const QString command = visibletext::commandFrom(shown);
    if (visibletext::command(command) != shown)
        fail("the entry's text does not stand for itself", shown);

    const QString composed = command.normalized(QString::NormalizationForm_C);
    const std::variant<QByteArray, CommandRefusal> encoded = encode(command);
    if (const auto *line = std::get_if<QByteArray>(&encoded)) {
        if (!line->endsWith("\r\n"))
            fail("no CR LF at the end", shown);
        const QByteArray body = line->chopped(2);
        if (body.contains('\r') || body.contains('\n'))
            fail("a line break inside the line", shown);
        if (visibletext::command(QString::fromLatin1(body)) != shown.normalized(QString::NormalizationForm_C))
            fail("the line differs from what the entry shows", shown);
        return 0;
    }
    const bool breaks = command.contains(u'\r') || command.contains(u'\n');
    switch (std::get<CommandRefusal>(encoded).kind) {
    case PortError::Kind::LineBreak:
        if (!breaks)
            fail("refused for a line break it does not hold", shown);
        break;
    case PortError::Kind::NotLatin1:
        if (breaks || !holdsAbove(composed, 0xFF))
            fail("refused as not Latin-1", shown);
        break;
    case PortError::Kind::TooLong:
        if (breaks || holdsAbove(composed, 0xFF) || composed.size() + 2 <= 512)
            fail("refused as too long", shown);
        break;
    default:
        fail("refused for another reason", shown);
    }
    return 0;
}
