/*
 * Words the fixed line settings for the operator, in translatable text. Where a setting is spelled
 * out rather than inserted as a number, a static_assert ties the wording to the constant, so
 * changing the constant stops the build until the text follows.
 */
#include "portprofile.h"

QString PortProfile::lineSettings()
{
    // The words below name these settings, as does bitsPerByte.
    static_assert(parity == QSerialPort::NoParity && stopBits == QSerialPort::OneStop
                  && handshaking == QSerialPort::HardwareControl);
    return tr("%1 bit/s, %2 data bits, no parity, 1 stop bit, RTS/CTS flow control")
        .arg(QString::number(baudRate), QString::number(dataBits));
}

QString PortProfile::speedName()
{
    return tr("%1 bit/s").arg(baudRate);
}

QString PortProfile::dataBitsName()
{
    // The enum's value is the count itself, so Data8 prints as 8.
    return tr("%1 data bits").arg(int(dataBits));
}

QString PortProfile::parityName()
{
    static_assert(parity == QSerialPort::NoParity);
    return tr("no parity");
}

QString PortProfile::stopBitsName()
{
    static_assert(stopBits == QSerialPort::OneStop);
    return tr("1 stop bit");
}

QString PortProfile::handshakingName()
{
    static_assert(handshaking == QSerialPort::HardwareControl);
    return tr("RTS/CTS flow control");
}

QString PortProfile::dtrName()
{
    return dtrEnable ? tr("DTR on") : tr("DTR off");
}
