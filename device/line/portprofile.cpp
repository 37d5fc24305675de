#include "portprofile.h"

QString PortProfile::lineSettings()
{
    // The words below name these settings, as does bitsPerByte.
    static_assert(parity == QSerialPort::NoParity && stopBits == QSerialPort::OneStop
                  && handshaking == QSerialPort::HardwareControl);
    return tr("%1 bit/s, %2 data bits, no parity, 1 stop bit, RTS/CTS flow control")
        .arg(QString::number(baudRate), QString::number(dataBits));
}
