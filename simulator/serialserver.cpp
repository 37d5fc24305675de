#include "serialserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

namespace {

// Debian's python3-serial ships it with its documentation.
const QString pyserialServer = QStringLiteral("/usr/share/doc/python3-serial/examples/rfc2217_server.py");
// Debian's own Python, which has python3-serial, whatever else comes first in PATH.
const QString python = QStringLiteral("/usr/bin/python3");

QString ser2netProgram()
{
    // Debian puts it in /usr/sbin, which a user's PATH may leave out.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    return program.isEmpty()
        ? QStandardPaths::findExecutable(QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin")})
        : program;
}

} // namespace

SerialServer::SerialServer(const QString &device, const Setup &setup) : m_port(freePort())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!setup.modemLines.isEmpty()) {
        environment.insert(QStringLiteral("LD_PRELOAD"), setup.modemLines);
        environment.insert(QStringLiteral("MODEMLINES_PATHS"), device);
        environment.insert(QStringLiteral("MODEMLINES_LOG"), logPath());
        if (setup.ctsOff)
            environment.insert(QStringLiteral("MODEMLINES_CTS_OFF"), device);
    }
    m_process.setProcessEnvironment(environment);
    // What it says goes to a file: in a container ser2net complains of mDNS.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.out")));
    if (setup.program == Program::Pyserial)
        m_process.start(python, {pyserialServer, QStringLiteral("-p"), QString::number(m_port), device});
    else
        startSer2net(device, setup);
    m_process.waitForStarted();
}

void SerialServer::startSer2net(const QString &device, const Setup &setup)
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
    m_process.start(ser2netProgram(),
                    {QStringLiteral("-d"), QStringLiteral("-n"), QStringLiteral("-c"), file.fileName()});
}

QString SerialServer::missing(Program program)
{
    if (program == Program::Ser2net)
        return ser2netProgram().isEmpty() ? QStringLiteral("ser2net") : QString();
    return QFile::exists(pyserialServer) && QFile::exists(python)
        ? QString()
        : QStringLiteral("python3-serial (%1)").arg(pyserialServer);
}

SerialServer::~SerialServer()
{
    stop();
}

bool SerialServer::listening() const
{
    // The kernel's table gives ports as four upper-case hex digits: 8080 is sought as ":1F90 ",
    // where the colon and the space pin both ends.
    const QByteArray local = QStringLiteral(":%1 ").arg(m_port, 4, 16, QLatin1Char('0')).toUpper().toLatin1();
    for (QDeadlineTimer deadline(std::chrono::seconds(5)); !deadline.hasExpired(); QThread::msleep(10)) {
        QFile tcp(QStringLiteral("/proc/net/tcp"));
        if (!tcp.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : tcp.readAll().split('\n')) {
            // The local address and port, the remote one, the state (0A: listening).
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && (fields[1] + ' ').endsWith(local) && fields[3] == "0A")
                return true;
        }
    }
    return false;
}

void SerialServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

QList<QByteArray> SerialServer::log() const
{
    QFile file(logPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
}

quint16 SerialServer::freePort()
{
    // Below Linux's ephemeral range (32768 up), which the kernel hands out to
    // every connection the suite's other tests make meanwhile: one of those
    // could take a port picked from it before the server binds it.
    for (;;) {
        const auto port = quint16(QRandomGenerator::global()->bounded(20000, 32768));
        QTcpServer server;
        if (server.listen(QHostAddress::LocalHost, port))
            return port;
    }
}
