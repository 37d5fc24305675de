#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// An RFC 2217 server serving one device on a free port for as long as it
// lives: Debian's ser2net on 127.0.0.1, or pyserial's example server (which
// listens on every address). Given the suite's modem-line shim, it is preloaded
// into the server, so that a pseudo-terminal has DTR and CTS, and what the
// server does with the line is logged.
class SerialServer
{
public:
    enum class Program { Ser2net, Pyserial };

    struct Setup
    {
        QString accepter = QStringLiteral("telnet(rfc2217)"); // ser2net's; empty: raw TCP
        QString profile = QStringLiteral("115200e71,local");  // ser2net's own, before a client sets the line
        QString modemLines;                                   // the shim, or none
        bool ctsOff = false;
        Program program = Program::Ser2net;
    };

    // What is not installed of a server, for a test to skip with; empty if
    // nothing is missing.
    static QString missing(Program program);

    SerialServer(const QString &device, const Setup &setup);
    ~SerialServer();
    SerialServer(const SerialServer &) = delete;
    SerialServer &operator=(const SerialServer &) = delete;

    // Whether it listens, within a few seconds.
    bool listening() const;
    void stop();

    QString url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }
    // The shim's events, one a line (tests/modemlines.cpp).
    QList<QByteArray> log() const;

    // A TCP port nobody listens on now.
    static quint16 freePort();

private:
    void startSer2net(const QString &device, const Setup &setup);
    QString logPath() const { return m_dir.filePath(QStringLiteral("modemlines.log")); }

    QTemporaryDir m_dir;
    quint16 m_port;
    QProcess m_process;
};
