/*
 * Carries an exchange over a serial line: encode() checks the text, open() takes the locks and the
 * port, write() hands over the bytes and sets a deadline, readAll() collects the reply, and
 * close() waits for the output to drain. Failures surface in two ways: a step that fails throws a
 * PortError made by failure(), while a loss that Qt signals is stored in m_lost by onError() and
 * thrown by the next call that checks it. abandon() is the way out that waits for nothing.
 */
#include "serialport.h"

#include "native.h"
#include "portprofile.h"
#include "wait.h"

#include <QFileInfo>

#include <chrono>
#include <cerrno>

using namespace std::chrono_literals;

namespace {

// The driver says nothing when its own queue empties: a held line is looked at
// this often, and Qt's buffer wakes the wait as soon as it hands bytes over.
constexpr auto drainLook = 10ms;

// "crw-rw---- root:dialout"
QString permissions(const native::NodeAccess &node)
{
    QString bits = QStringLiteral("c");
    // Shifts 6, 3 and 0 pick the owner, group and other bits, and >> binds tighter than &. For
    // mode 0660, shift 6 leaves 6, which gives "rw-", and shift 0 leaves 0, which gives "---".
    for (int shift = 6; shift >= 0; shift -= 3) {
        bits += QLatin1Char(node.mode >> shift & 4 ? 'r' : '-');
        bits += QLatin1Char(node.mode >> shift & 2 ? 'w' : '-');
        bits += QLatin1Char(node.mode >> shift & 1 ? 'x' : '-');
    }
    return QStringLiteral("%1 %2:%3").arg(bits, node.owner, node.group);
}

QString named(const QList<native::Process> &processes)
{
    QStringList names;
    for (const native::Process &process : processes) {
        // Name and number go into one arg() call, so a process name that holds "%2" is not taken
        // for a placeholder.
        names << (process.name.isEmpty()
                      ? QStringLiteral("process %1").arg(process.pid)
                      : QStringLiteral("%1 (process %2)").arg(process.name, QString::number(process.pid)));
    }
    return names.join(QLatin1String(", "));
}

} // namespace

// device() reads m_naming and m_portNumber, so the class must declare both ahead of m_device:
// members are initialised in the order of declaration.
SerialPort::SerialPort(PortNaming naming, PortList ports)
    : m_naming(std::move(naming)),
      m_ports(std::move(ports)),
      m_portNumber(PortProfile::initialPortNumber),
      m_device(device())
{
    // Set while the port is closed; Qt applies these settings with each open.
    m_port.setBaudRate(PortProfile::baudRate);
    m_port.setParity(PortProfile::parity);
    m_port.setDataBits(PortProfile::dataBits);
    m_port.setStopBits(PortProfile::stopBits);
    m_port.setFlowControl(PortProfile::handshaking);
    m_port.setReadBufferSize(PortProfile::receiveBuffer);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPort::onError);
    connect(&m_port, &QSerialPort::readyRead, &m_recorder, &ExchangeRecorder::arrived);
}

// Unlike close(), this neither waits for queued output nor throws.
SerialPort::~SerialPort()
{
    abandon();
}

void SerialPort::setPortNumber(qint16 portNumber)
{
    m_portNumber = portNumber;
    // Resolved after the number is stored, because device() reads m_portNumber.
    m_device = device();
}

PortDevice SerialPort::device() const
{
    return resolveDevice(m_naming(m_portNumber));
}

QString SerialPort::describePort(qint16 portNumber) const
{
    // The leading "::" reaches the free function; the bare name would find this method.
    return ::describePort(resolveDevice(m_naming(portNumber)), m_ports());
}

// Returns one byte for each character or throws, before anything reaches the port. It goes by code
// points, not UTF-16 units, so a character beyond U+FFFF is named whole in the message.
QByteArray SerialPort::encode(const QString &text) const
{
    for (const char32_t c : text.toUcs4()) {
        if (c > 0xFF) {
            const QString character = QString::fromUcs4(&c, 1);
            // Padded to four hex digits: the euro sign gives "U+20AC".
            const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
            throw failure(PortError::Kind::NotLatin1,
                          QStringLiteral("%1 is outside Latin-1 (ISO 8859-1)").arg(code),
                          QStringLiteral("The command holds the character \"%1\" (%2), which the "
                                         "line cannot carry. Nothing was sent.")
                              .arg(character, code));
        }
    }
    // Every character has passed the loop and is a single UTF-16 unit, so size() is also the
    // number of bytes to send.
    if (text.size() > PortProfile::transmitBuffer) {
        throw failure(PortError::Kind::TooLong,
                      QStringLiteral("%1 bytes with CR LF, the transmit buffer holds %2")
                          .arg(QString::number(text.size()),
                               QString::number(PortProfile::transmitBuffer)),
                      QStringLiteral("The command is too long to send. Nothing was sent."));
    }
    return text.toLatin1();
}

void SerialPort::open()
{
    // abandon() leaves m_lost set, so until this reset write(), readAll() and close() keep
    // throwing an earlier loss.
    m_lost.reset();
    m_beforeLoss.clear();
    // An alias is opened as the device it leads to, so that the lock file and
    // the exclusive use are the ones every other program takes on that device.
    m_device = device();
    // Terminal programs lock a port with flock: never share a line with one.
    // Taken before the port's own open, which would already change the line's
    // settings and, refused, discard what that program has not read.
    m_advisory.emplace(m_device.target);
    // Anything but zero is a system error number, which qt_error_string() puts into words.
    if (const int refused = m_advisory->refusal()) {
        m_advisory.reset();
        throw inUseFailure(qt_error_string(refused), true);
    }
    m_port.setPortName(m_device.target);
    // openFailure() reads the error and its text from m_port, so no other call on the port may
    // come between.
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_advisory.reset();
        throw openFailure();
    }

    // Linux raised DTR with the open; lower it at once. A pseudo-terminal has no
    // modem lines and refuses: harmless there.
    if (!m_port.setDataTerminalReady(PortProfile::dtrEnable)
        && m_port.error() != QSerialPort::UnsupportedOperationError) {
        // Copied before abandon(), whose own calls on the port can replace the error text.
        const QString reason = m_port.errorString();
        abandon();
        throw failure(PortError::Kind::NotSerial, reason,
                      QStringLiteral("The serial port refused to lower DTR."));
    }
    // A refusal tolerated above leaves its error set, and it must not pass for one of this
    // exchange.
    m_port.clearError();

    // Nothing received before this exchange may show up in its reply.
    if (!m_port.clear(QSerialPort::Input)) {
        const QString reason = m_port.errorString();
        abandon();
        throw failure(PortError::Kind::NotSerial, reason,
                      QStringLiteral("The serial port could not discard old input."));
    }
}

void SerialPort::write(const QByteArray &bytes)
{
    throwIfLost();
    m_port.write(bytes);
    // Hand the bytes to the driver now: Qt's own buffer is thrown away by a close.
    m_port.flush();
    m_recorder.wrote(bytes);
    m_written = bytes.size();
    // The time the bytes need on the line, plus a second of grace. At 10 bits a byte and 9600
    // baud, for example, 96 bytes take 96 x 10 x 1000000 / 9600 = 100000 microseconds, so the
    // deadline falls 1.1 s from now. close() measures its wait against it.
    const auto wireTime = std::chrono::microseconds(
        bytes.size() * PortProfile::bitsPerByte * 1'000'000LL / PortProfile::baudRate);
    m_drainDeadline = QDeadlineTimer(wireTime + 1s, Qt::PreciseTimer);
    // Asked again because the write or the flush may have met the loss and reported it through
    // onError().
    throwIfLost();
}

QString SerialPort::readAll()
{
    // Take in what reached the driver since the event loop last looked.
    if (!m_lost)
        m_port.waitForReadyRead(0);
    // The look at the driver just above can itself bring up the loss. onError() has then already
    // emptied the port's buffer into m_beforeLoss, so the partial reply comes from there and
    // travels inside the error.
    if (m_lost) {
        const QString received = QString::fromLatin1(m_beforeLoss);
        const QString lost = *m_lost;
        abandon();
        throw failure(PortError::Kind::Lost, lost,
                      received.isEmpty()
                          ? QStringLiteral("The connection to the device was lost while waiting "
                                           "for its reply, before it sent anything.")
                          : QStringLiteral("The connection to the device was lost while waiting "
                                           "for its reply; what it sent before that is shown."))
            .withReceived(received);
    }
    const QByteArray received = m_port.readAll();
    m_recorder.read(received);
    return QString::fromLatin1(received);
}

void SerialPort::close()
{
    throwIfLost();
    // After an abandon() without a loss there is nothing left to drain or release.
    if (!m_port.isOpen())
        return;
    // The deadline was set by write() and is not restarted here: time spent waiting for the reply
    // counts towards it. If the output drained meanwhile, the loop is not entered.
    while (unsentBytes() > 0) {
        if (m_drainDeadline.hasExpired()) {
            // Counted before abandon(), which discards the queue and closes the handle the count
            // is read from.
            const qint64 unsent = unsentBytes();
            abandon();
            throw failure(PortError::Kind::CtsHeld,
                          QStringLiteral("%1 of %2 bytes still queued when the time for "
                                         "sending them was up")
                              .arg(QString::number(unsent), QString::number(m_written)),
                          QStringLiteral("%1 of %2 bytes of the command were not sent: the "
                                         "device did not raise CTS (clear to send).")
                              .arg(QString::number(unsent), QString::number(m_written)));
        }
        // Waits for the shorter of the two: with 3 ms left before the deadline, 3 ms and not 10.
        processEventsFor(std::min<std::chrono::nanoseconds>(
            std::chrono::nanoseconds(m_drainDeadline.remainingTimeNSecs()), drainLook));
        // The wait handles events, so onError() and the abandon() it queues may have run inside
        // it. Checked before the loop asks unsentBytes() about a port that is closed by now.
        throwIfLost();
    }
    // Bytes received and not read are dropped with the close.
    m_recorder.closing(m_port.bytesAvailable() + native::inputQueueBytes(m_port.handle()));
    // Only after the recorder has been given the count of waiting bytes, which this would bring
    // down to zero.
    m_port.clear(QSerialPort::Input);
    m_port.close();
    // Released after the port is closed, so that a program that honours the lock cannot get in
    // while the line is still in use here.
    m_advisory.reset();
}

// May run twice for one loss, from the call that throws and from the one onError() queued: the
// second finds the port closed and the lock gone. It keeps m_lost and m_beforeLoss, which the
// error messages still need.
void SerialPort::abandon() noexcept
{
    if (m_port.isOpen()) {
        // Discarding the output first keeps the close from waiting on a held line.
        m_port.clear(QSerialPort::AllDirections);
        m_port.close();
    }
    m_advisory.reset();
}

// Builds the error with the current port number and device but leaves the throwing to the caller,
// so that readAll() can add the received text first.
PortError SerialPort::failure(PortError::Kind kind, const QString &reason,
                              const QString &sentence, const QString &details) const
{
    return PortError(kind, m_portNumber, m_device, reason, sentence, details);
}

// Narrows the cause step by step: Qt's error code, then the system error behind it, then the state
// of the lock file. The order matters, because PermissionError covers a refused access, a busy
// device and a failed lock alike, and the lock file is only worth a look once the first two are
// ruled out.
PortError SerialPort::openFailure() const
{
    using Kind = PortError::Kind;
    const QString reason = m_port.errorString();
    const QString target = m_device.target;
    // Goes along as details only where the port was not found, to show which ports there are.
    const QString listing = portListing(m_ports(), m_portNumber);

    if (m_port.error() == QSerialPort::DeviceNotFoundError) {
        return failure(Kind::NotFound, reason,
                       m_device.isAlias()
                           ? QStringLiteral("%1 leads to %2, which does not exist now.")
                                 .arg(m_device.path, target)
                           : QStringLiteral("%1 does not exist on this computer.").arg(target),
                       listing);
    }
    // QSerialPort does not hand out the errno, so the system error is recognised by its text.
    if (native::isSystemError(reason, EIO)) {
        // Linux has a /dev/ttyS* for every UART it might have; those without
        // one answer an open this way.
        if (QFileInfo(target).fileName().startsWith(QLatin1String("ttyS"))) {
            return failure(Kind::NotFound, reason,
                           QStringLiteral("This computer has no serial port hardware behind %1.")
                               .arg(target),
                           listing);
        }
        return failure(Kind::Lost, reason,
                       QStringLiteral("The device is not answering, or it was disconnected. "
                                      "Check that it is plugged in and switched on, then send "
                                      "again."));
    }
    // Past this point only PermissionError is left.
    if (m_port.error() != QSerialPort::PermissionError)
        return failure(Kind::NotSerial, reason,
                       QStringLiteral("This device is not a serial port."));

    if (native::isSystemError(reason, EACCES))
        return permissionFailure(reason);
    if (native::isSystemError(reason, EBUSY))
        return inUseFailure(reason, false);

    // Qt SerialPort refused before the open, over its lock file.
    const native::LockFile lock = native::lockFileOf(target);
    // Each test rests on those before it: a directory that can be written, a file that exists, a
    // file that can be read, a holder that is alive. Only after all four do pid and holderName
    // stand for a running program.
    if (lock.path.isEmpty()) {
        return failure(Kind::LockFile, reason,
                       QStringLiteral("No lock directory may be written (tried %1), so the port "
                                      "cannot be locked for this program. The administrator "
                                      "must make /run/lock writable for every user (mode 1777).")
                           .arg(lock.directoriesTried.join(QLatin1String(", "))));
    }
    if (!lock.exists) {
        return failure(Kind::LockFile, reason,
                       QStringLiteral("The lock file %1 could not be made, so the port cannot be "
                                      "locked for this program. The administrator must let every "
                                      "user create files in %2.")
                           .arg(lock.path, QFileInfo(lock.path).path()));
    }
    if (!lock.readable) {
        return failure(Kind::LockFile, reason,
                       QStringLiteral("The lock file %1, of the user %2, keeps the port locked, "
                                      "and your user may not read it to tell which program holds "
                                      "the port. Ask %2 or the administrator.")
                           .arg(lock.path, lock.owner));
    }
    // The file was readable, so the holder is known to have ended, not merely unknown.
    if (!lock.holderAlive) {
        return failure(Kind::LockFile, reason,
                       QStringLiteral("A lock file left behind by a program that has ended, %1, "
                                      "keeps the port locked, and your user may not remove it. "
                                      "Nothing is using the port: remove the file (sudo rm '%1'), "
                                      "then send again.")
                           .arg(lock.path));
    }
    return failure(Kind::InUse, reason,
                   QStringLiteral("Another program, %1, is using this serial port (its lock file "
                                  "is %2). Close the port there, then send again.")
                       .arg(named({native::Process{lock.pid, lock.holderName}}), lock.path));
}

// Chooses the advice by whom the mode lets in: join the group, log in again, or have the
// administrator change the device. It only explains a refusal that has already happened and tries
// no access itself.
PortError SerialPort::permissionFailure(const QString &reason) const
{
    const auto node = native::nodeAccess(m_device.target);
    const auto fail = [&](const QString &sentence) {
        return failure(PortError::Kind::PermissionDenied, reason, sentence);
    };
    // Without the node's data there is no mode, owner or group to reason from.
    if (!node) {
        return fail(QStringLiteral("Your user may not reach %1. The administrator must change "
                                   "that.").arg(m_device.target));
    }
    // Both bits are needed, since the port is opened for reading and writing: 0640 & 060 is 040,
    // so that group may not use it.
    const bool groupMay = (node->mode & 060) == 060;
    const bool othersMay = (node->mode & 006) == 006;
    const bool ownerMay = (node->mode & 0600) == 0600;
    const QString rule = QStringLiteral("(for example a udev rule with GROUP=\"dialout\", "
                                        "MODE=\"0660\")");
    // An owner is left out because the system judges the owner by the owner bits alone; joining
    // the group would not help.
    if (groupMay && !node->inGroup && !node->isOwner) {
        // A session keeps the groups it had at login, so a membership added since is listed but
        // not yet in force.
        if (node->listedInGroup) {
            return fail(QStringLiteral("Your user is in the group \"%1\", which may use this port "
                                       "(%2), but this session started before you joined it. Log "
                                       "out and log in again.")
                            .arg(node->group, permissions(*node)));
        }
        return fail(QStringLiteral("Only members of the group \"%1\" may use this port (%2). Join "
                                   "it (sudo adduser %3 %1), then log out and log in again.")
                        .arg(node->group, permissions(*node), node->user));
    }
    // Mode 0600 ends here with the owner named, mode 0000 with the administrator.
    if (!groupMay && !othersMay) {
        const QString who = ownerMay ? QStringLiteral("only its owner, %1, may").arg(node->owner)
                                     : QStringLiteral("nobody but the administrator may");
        return fail(QStringLiteral("Neither the device's group nor other users may use it (%1): "
                                   "%2. The administrator must change that %3.")
                        .arg(permissions(*node), who, rule));
    }
    // What remains, such as the owner of a device with mode 0460: the group may use it, but the
    // owner bits allow reading only.
    return fail(QStringLiteral("The device's permissions (%1) do not let your user read and write "
                               "it. The administrator must change them %2.")
                    .arg(permissions(*node), rule));
}

PortError SerialPort::inUseFailure(const QString &reason, bool advisoryLock) const
{
    const QString target = m_device.target;
    // The holders are looked up to match the refusal: those with the advisory lock, or those with
    // the device open.
    const QList<native::Process> holders =
        advisoryLock ? native::advisoryLockersOf(target) : native::openersOf(target);
    // When no holder can be found, the sentence still works without a name.
    const QString who = holders.isEmpty() ? QStringLiteral("Another program")
                                          : QStringLiteral("Another program, %1,").arg(named(holders));
    const QString how = advisoryLock
                            ? QStringLiteral("holds the lock that terminal programs take on a port")
                            : QStringLiteral("has this serial port open");
    return failure(PortError::Kind::InUse, reason,
                   QStringLiteral("%1 %2. Close the port there, then send again.").arg(who, how));
}

void SerialPort::onError(QSerialPort::SerialPortError error)
{
    // The first loss is the one kept: a later error must not overwrite its reason or the reply
    // saved with it. Errors of a port that is not open are dealt with by open() itself.
    if (m_lost || !m_port.isOpen())
        return;
    if (error != QSerialPort::ReadError && error != QSerialPort::WriteError
        && error != QSerialPort::ResourceError)
        return;
    // Asked now, while the handle is still open; the abandon() queued below closes it.
    const bool hungUp = native::hungUp(m_port.handle());
    // A driver buffer that is full for now (EAGAIN) arrives as ResourceError too;
    // the line is still there and the bounded drain deals with it.
    if (error == QSerialPort::ResourceError && !hungUp)
        return;
    // After a hang-up Qt's error text carries a stale errno; say what happened.
    m_lost = hungUp ? QStringLiteral("the line was hung up") : m_port.errorString();
    // What arrived before the loss is the reply so far; the close would drop it.
    m_beforeLoss = m_port.readAll();
    // Qt repeats this error on every pass of the event loop until the port is
    // closed; close on the next pass, outside Qt's own notifier.
    QMetaObject::invokeMethod(
        this, [this] { if (m_lost) abandon(); }, Qt::QueuedConnection);
}

void SerialPort::throwIfLost()
{
    if (!m_lost)
        return;
    // The port may already be closed by the queued call; m_lost survives either way and supplies
    // the reason below.
    abandon();
    throw failure(PortError::Kind::Lost, *m_lost,
                  QStringLiteral("The connection to the device was lost during the exchange."));
}

// Counts Qt's buffer and the driver's queue together, because bytes pass from one to the other and
// either alone can be empty while output remains. The port must be open, since the driver is asked
// through its handle.
qint64 SerialPort::unsentBytes() const
{
    return m_port.bytesToWrite() + native::outputQueueBytes(m_port.handle());
}
