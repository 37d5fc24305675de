#pragma once

#include <QCoreApplication>
#include <QSerialPort>
#include <QString>

// The fixed line settings of every exchange: the one place that holds them.
// Nothing changes them at run time; only the port number changes between exchanges.
struct PortProfile
{
    // "9600,n,8,1"
    static constexpr qint32 baudRate = 9600;
    static constexpr QSerialPort::Parity parity = QSerialPort::NoParity;
    static constexpr QSerialPort::DataBits dataBits = QSerialPort::Data8;
    static constexpr QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    // Start bit, data bits, stop bit: what one byte costs on the wire.
    static constexpr int bitsPerByte = 1 + dataBits + 1;

    // Bytes leave only while the device holds CTS on; RTS is left to the handshake.
    static constexpr QSerialPort::FlowControl handshaking = QSerialPort::HardwareControl;
    static constexpr bool dtrEnable = false;

    // A read takes the whole receive buffer.
    static constexpr qint64 receiveBuffer = 1024;
    static constexpr qint64 transmitBuffer = 512;

    // Always replaced by the chosen port before an open.
    static constexpr qint16 initialPortNumber = 1;

    // "9600 bit/s, 8 data bits, no parity, 1 stop bit, RTS/CTS flow control"
    static QString lineSettings();
    // Each setting alone, as a failure to set it names it: "9600 bit/s",
    // "8 data bits", "no parity", "1 stop bit", "RTS/CTS flow control", "DTR off".
    static QString speedName();
    static QString dataBitsName();
    static QString parityName();
    static QString stopBitsName();
    static QString handshakingName();
    static QString dtrName();

    Q_DECLARE_TR_FUNCTIONS(PortProfile)
};
