#pragma once

#include "encode.h"
#include "exchangerecorder.h"
#include "line.h"
#include "localline.h"
#include "networkline.h"
#include "porterror.h"
#include "portlisting.h"
#include "portnaming.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// The serial port of one window: what each port number stands for, and the
// line to it (line.h), opened only for the length of one exchange. Every
// failure is thrown as a PortError.
class SerialPort : public QObject
{
    Q_OBJECT

public:
    // `naming` turns a port number into a device path, `network` makes the
    // line to a network port (without it, a network port is refused), `ports`
    // lists the serial ports the system has, `rules` its udev rules; tests
    // point them elsewhere.
    explicit SerialPort(
        PortNaming naming = [](qint16 n) { return serialDevicePath(n); }, NetworkLine network = {},
        PortList ports = systemPorts, RuleList rules = installedUdevRules);
    ~SerialPort() override;

    void setPortNumber(qint16 portNumber);
    // Port `portNumber` stands for `what` from now on: a device path or an
    // rfc2217:// URL, as the operator chose it.
    void standFor(qint16 portNumber, const QString &what);
    // What port `portNumber` stands for now, and what it would by its number.
    QString standsFor(qint16 portNumber) const { return pathOf(portNumber); }
    QString usualPath(qint16 portNumber) const { return m_naming(portNumber); }
    // The serial ports the system has now.
    QList<SystemPort> portsNow() const { return m_ports(); }
    qint16 portNumber() const { return m_portNumber; }
    // The chosen port's device, looked up now.
    PortDevice device() const;
    // What port `portNumber` stands for now, for the operator.
    QString describePort(qint16 portNumber) const;

    // A command's refusal, as this port's failure.
    PortError refused(const CommandRefusal &refusal) const;

    // A port that went by an alias at its last exchange stands for that alias
    // while it is gone, never for what the naming falls back to, until the
    // operator chooses anew what `portNumber` stands for: whatever the naming
    // gives from then on.
    void choosePortAnew(qint16 portNumber);
    // How the operator of this program chooses a port's device anew, told
    // where a port's alias is gone: (port number, what the naming gives now).
    using HowToChooseAnew = std::function<QString(qint16 portNumber, const QString &namedNow)>;
    void setHowToChooseAnew(HowToChooseAnew how) { m_howToChooseAnew = std::move(how); }

    void open();
    void write(const QByteArray &bytes);
    // Every byte received and not yet read, at most the receive buffer; never waits.
    QString readAll();
    // Waits (handling events) until every written byte is on the line, then closes.
    void close();
    // Closes at once, dropping whatever is still queued either way. Never throws.
    void abandon() noexcept;

    bool isOpen() const { return m_line && m_line->isOpen(); }

    // What the exchange under way, or the last one, did on the line.
    ExchangeRecorder &recorder() { return m_recorder; }

private:
    PortError failure(PortError::Kind kind, const QString &reason, const QString &sentence) const;
    QString pathOf(qint16 portNumber) const;
    // What port `portNumber` names now, a network port as it is.
    PortDevice lookUp(qint16 portNumber) const;
    // The alias `portNumber` went by at its last exchange, where the naming
    // gives `now` instead.
    std::optional<PortDevice> keptOver(qint16 portNumber, const PortDevice &now) const;
    QString howToChooseAnew(qint16 portNumber, const PortDevice &now) const;
    std::unique_ptr<Line> networkLine();

    PortNaming m_naming;
    NetworkLine m_network;
    QHash<qint16, QString> m_chosen; // what the operator made a port stand for
    PortList m_ports;
    RuleList m_rules;
    std::map<qint16, PortDevice> m_aliasAtLastExchange;
    HowToChooseAnew m_howToChooseAnew;
    qint16 m_portNumber;
    PortDevice m_device;
    ExchangeRecorder m_recorder;
    HandOvers m_handOvers;
    std::unique_ptr<Line> m_line; // the exchange's
};
