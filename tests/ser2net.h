#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

// Debian's ser2net on 127.0.0.1, serving one device on a free port for as long
// as it lives. With modem lines, the suite's shim is preloaded into it, so that
// the device's pseudo-terminal has DTR and CTS, and what ser2net does with the
// line is logged.
class Ser2net
{
public:
    struct Setup
    {
        QString accepter = QStringLiteral("telnet(rfc2217)"); // empty: raw TCP
        QString profile = QStringLiteral("115200e71,local");  // the server's own, before a client sets it
        bool modemLines = true;
        bool ctsOff = false;
    };

    Ser2net(const QString &device, const Setup &setup) : m_port(freePort())
    {
        const QString yaml = QStringLiteral("connection: &port\n"
                                            "  accepter: %1tcp,127.0.0.1,%2\n"
                                            "  connector: serialdev,%3,%4\n")
                                 .arg(setup.accepter.isEmpty() ? QString() : setup.accepter + u',',
                                      QString::number(m_port), device, setup.profile);
        QFile file(m_dir.filePath(QStringLiteral("ser2net.yaml")));
        if (!file.open(QIODevice::WriteOnly) || file.write(yaml.toUtf8()) != yaml.size())
            return;
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (setup.modemLines) {
            environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MODEMLINES));
            environment.insert(QStringLiteral("MODEMLINES_PATHS"), device);
            environment.insert(QStringLiteral("MODEMLINES_LOG"), logPath());
            if (setup.ctsOff)
                environment.insert(QStringLiteral("MODEMLINES_CTS_OFF"), device);
        }
        m_process.setProcessEnvironment(environment);
        // What it says goes to a file: in a container it complains of mDNS.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("ser2net.out")));
        m_process.start(QStringLiteral("ser2net"),
                        {QStringLiteral("-d"), QStringLiteral("-n"), QStringLiteral("-c"), file.fileName()});
        m_process.waitForStarted();
    }
    ~Ser2net() { stop(); }
    Ser2net(const Ser2net &) = delete;
    Ser2net &operator=(const Ser2net &) = delete;

    // Whether it listens, within a few seconds.
    bool listening() const
    {
        const QString local = QStringLiteral(":%1 ").arg(m_port, 4, 16, QLatin1Char('0')).toUpper();
        for (QDeadlineTimer deadline(std::chrono::seconds(5)); !deadline.hasExpired(); QTest::qWait(10)) {
            QFile tcp(QStringLiteral("/proc/net/tcp"));
            if (!tcp.open(QIODevice::ReadOnly))
                return false;
            for (const QByteArray &line : tcp.readAll().split('\n')) {
                const QList<QByteArray> fields = line.simplified().split(' ');
                // Local address and port, then the remote one, then the state (0A: listening).
                if (fields.size() > 3 && (fields[1] + ' ').endsWith(local.toLatin1()) && fields[3] == "0A")
                    return true;
            }
        }
        return false;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QString url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }
    // The shim's events, one a line (tests/modemlines.cpp).
    QList<QByteArray> log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
    }

    // A TCP port nobody listens on now.
    static quint16 freePort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("modemlines.log")); }

    QTemporaryDir m_dir;
    quint16 m_port;
    QProcess m_process;
};
