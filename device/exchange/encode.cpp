#include "encode.h"

#include "portprofile.h"

#include <QLocale>

std::variant<QByteArray, CommandRefusal> encode(const QString &command)
{
    // The device ends a command at a line break: the rest would run as a second
    // command nobody saw.
    const bool cr = command.contains(u'\r');
    const bool lf = command.contains(u'\n');
    if (cr || lf) {
        const QString held = cr && lf ? CommandRefusal::tr("CR (0x0D) and LF (0x0A)")
            : cr                      ? CommandRefusal::tr("CR (0x0D)")
                                      : CommandRefusal::tr("LF (0x0A)");
        return CommandRefusal{
            PortError::Kind::LineBreak, CommandRefusal::tr("the command holds %1").arg(held),
            CommandRefusal::tr("The command holds a line break, which would split it into two commands "
                               "at the device. Nothing was sent.")};
    }
    // Composed first: a letter and its accent typed or pasted apart is still one
    // Latin-1 character ("e" and U+0301 is 0xE9).
    const QString text = command.normalized(QString::NormalizationForm_C) + QLatin1StringView("\r\n");
    for (const char32_t c : text.toUcs4()) {
        if (c > 0xFF) {
            const QString character = QString::fromUcs4(&c, 1);
            const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
            return CommandRefusal{
                PortError::Kind::NotLatin1,
                CommandRefusal::tr("%1 is outside Latin-1 (ISO 8859-1)").arg(code),
                CommandRefusal::tr("The command holds the character \"%1\" (%2), which the line cannot "
                                   "carry. Nothing was sent.")
                    .arg(character, code)};
        }
    }
    if (text.size() > PortProfile::transmitBuffer) {
        return CommandRefusal{
            PortError::Kind::TooLong,
            CommandRefusal::tr("%1 bytes with CR LF, the transmit buffer holds %2")
                .arg(QLocale().toString(text.size()), QLocale().toString(PortProfile::transmitBuffer)),
            CommandRefusal::tr("The command is too long to send. Nothing was sent.")};
    }
    return text.toLatin1();
}
