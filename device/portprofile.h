#pragma once

#include <QSerialPort>

// The fixed line settings of every exchange: the one place that holds them.
// Nothing changes them at run time; only the port number changes between exchanges.
struct PortProfile
{
    // "9600,n,8,1"
    static constexpr qint32 baudRate = 9600;
    static constexpr QSerialPort::Parity parity = QSerialPort::NoParity;
    static constexpr QSerialPort::DataBits dataBits = QSerialPort::Data8;
    static constexpr QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    // Start bit, 8 data bits, stop bit: what one byte costs on the wire.
    static constexpr int bitsPerByte = 10;

    // Bytes leave only while the device holds CTS on; RTS is left to the handshake.
    static constexpr QSerialPort::FlowControl handshaking = QSerialPort::HardwareControl;
    static constexpr bool dtrEnable = false;
    static constexpr bool rtsEnable = false;

    static constexpr qint64 receiveBuffer = 1024;
    static constexpr qint64 transmitBuffer = 512;

    // A read takes the whole receive buffer, and the receive side is read only on
    // demand (no thresholds, no notifications).
    static constexpr int inputLength = 0;
    static constexpr int receiveThreshold = 0;
    static constexpr int sendThreshold = 0;

    // NUL arrives like any other byte; with parity off the replacement never shows.
    static constexpr bool discardNull = false;
    static constexpr char parityReplacement = '?';

    // No time-out is raised on the modem lines.
    static constexpr int carrierTimeoutMs = 0;
    static constexpr int ctsTimeoutMs = 0;
    static constexpr int dsrTimeoutMs = 0;

    // Always replaced by the chosen port before an open.
    static constexpr qint16 initialPortNumber = 1;
};
