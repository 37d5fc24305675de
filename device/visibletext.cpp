#include "visibletext.h"

namespace visibletext {

namespace {

// The C1 controls, the no-break space and the soft hyphen have no picture and
// no visible glyph of their own.
bool shownByCode(char16_t c)
{
    return (c >= 0x80 && c < 0xA0) || c == 0xA0 || c == 0xAD;
}

} // namespace

QString shown(const QString &text, CrLf crLf)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (crLf == CrLf::LineBreak && c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            shown += u'\n';
            ++i;
        } else if (c < 0x20) {
            shown += QChar(char16_t(0x2400 + c)); // the control pictures: NUL is U+2400
        } else if (c == 0x7F) {
            shown += QChar(char16_t(0x2421));
        } else if (shownByCode(c)) {
            shown += QChar(codeOpen) + QString::number(c, 16).toUpper() + QChar(codeClose);
        } else {
            shown += QChar(c);
        }
    }
    return shown;
}

} // namespace visibletext
