#include "visibletext.h"

namespace {

// The C1 controls, the no-break space and the soft hyphen have no picture and
// no visible glyph of their own.
bool shownByCode(char16_t c)
{
    return (c >= 0x80 && c < 0xA0) || c == 0xA0 || c == 0xAD;
}

} // namespace

QString visibleText(const QString &reply)
{
    QString shown;
    shown.reserve(reply.size());
    for (qsizetype i = 0; i < reply.size(); ++i) {
        const char16_t c = reply.at(i).unicode();
        if (c == u'\r' && i + 1 < reply.size() && reply.at(i + 1) == u'\n') {
            shown += u'\n';
            ++i;
        } else if (c < 0x20) {
            shown += QChar(char16_t(0x2400 + c)); // the control pictures: NUL is U+2400
        } else if (c == 0x7F) {
            shown += QChar(char16_t(0x2421));
        } else if (shownByCode(c)) {
            shown += QChar(visibleCodeOpen) + QString::number(c, 16).toUpper() + QChar(visibleCodeClose);
        } else {
            shown += QChar(c);
        }
    }
    return shown;
}
