/*
 * Works out why a serial port could not be opened and puts it into a PortError: a kind, the
 * system's reason and a sentence telling the user what to do. diagnose() first asks which open
 * failed: a refusal at one of the FirstOpen steps goes to ofRefusal(), which chooses by step and
 * errno, and anything else to ofQtOpen(), which chooses by Qt's error. These hand over to methods
 * that look at the system as it is now (node permissions, lock file, processes), which may have
 * changed since the failure. aliasGone() stands apart, for a port whose remembered device has
 * vanished.
 */
#include "diagnosis.h"

#include "lockfile.h"
#include "portlisting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

namespace {

using Kind = PortError::Kind;

// A word as a POSIX shell takes it literally.
QString shellQuoted(const QString &word)
{
    // None of these characters means anything to a shell inside a word. An empty word does not
    // match and becomes '', which keeps it an argument of its own.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // Nothing can be escaped within single quotes, so each one closes the quoting, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// "crw-rw---- root:dialout"
QString permissions(const native::NodeAccess &node)
{
    // The type letter is fixed, not taken from the mode: the text is meant for character devices.
    QString bits = QStringLiteral("c");
    // Three bits each for owner, group and others, at shifts 6, 3 and 0. Mode 0660 gives 6, 6 and
    // 0, so "rw-rw----".
    for (int shift = 6; shift >= 0; shift -= 3) {
        bits += QLatin1Char(node.mode >> shift & 4 ? 'r' : '-');
        bits += QLatin1Char(node.mode >> shift & 2 ? 'w' : '-');
        bits += QLatin1Char(node.mode >> shift & 1 ? 'x' : '-');
    }
    return QStringLiteral("%1 %2:%3").arg(bits, node.owner, node.group);
}

// Holds one failed open and what is known of the system's ports and rules, so that the methods
// need only the reason passed along. They change nothing here, and each ends in a finished
// PortError or hands over to one that does.
class Diagnosis
{
    Q_DECLARE_TR_FUNCTIONS(Diagnosis)

public:
    Diagnosis(const FailedOpen &failure, const QList<SystemPort> &ports, const QList<UdevRule> &rules)
        : m_failure(failure),
          m_ports(ports),
          m_rules(rules),
          m_target(failure.device.target)
    {}

    PortError ofRefusal(const native::FirstOpen::Refusal &refusal) const;
    PortError ofQtOpen() const;

private:
    // Fills in the port number and device, which are the same for each outcome. `details` is the
    // block of text that goes with the sentence, such as a port listing or a udev rule.
    PortError fail(Kind kind, const QString &reason, const QString &sentence,
                   const QString &details = {}) const
    {
        return PortError(kind, m_failure.portNumber, m_failure.device, reason, sentence, details);
    }
    QString listing() const { return portListing(m_ports, m_failure.portNumber, m_target, m_rules); }
    // The system's entry for the device that failed, if it lists one.
    std::optional<SystemPort> listed() const
    {
        // Compared with the target, the node behind an alias, since that is what failed to open.
        const auto found = std::find_if(m_ports.begin(), m_ports.end(),
                                        [this](const SystemPort &port) { return port.path == m_target; });
        return found != m_ports.end() ? std::optional<SystemPort>(*found) : std::nullopt;
    }
    // A port whose alias a udev rule makes, and which is not there (yet).
    std::optional<PortError> aliasMissing(Kind kind, const QString &reason) const;
    PortError notFound(const QString &reason) const;
    PortError noHardware(const QString &reason) const;
    PortError notSerial(const QString &reason) const
    {
        return fail(Kind::NotSerial, reason, tr("This device is not a serial port."));
    }
    PortError permission(const QString &reason) const;
    // Held by another program: through an advisory lock, or open in exclusive mode.
    PortError inUse(const QString &reason, bool advisoryLock) const;
    // Open in exclusive mode: a Qt program names itself in its lock file.
    PortError heldOpen(const QString &reason) const;
    PortError leftExclusive(const QString &reason) const;
    PortError lockFile(const QString &reason) const;
    PortError usedBy(const LockFile &lock, const QString &reason) const;

    // References to diagnose()'s arguments: an object of this class must not be kept beyond that
    // call.
    const FailedOpen &m_failure;
    const QList<SystemPort> &m_ports;
    const QList<UdevRule> &m_rules;
    QString m_target;
};

QString named(const QList<native::Process> &processes)
{
    QStringList names;
    for (const native::Process &process : processes) {
        // A process whose name is unknown is given by its number alone, "process 812". The name
        // and number go into arg() together, so a percent sign in a name is left as it is.
        names << (process.name.isEmpty()
                      ? Diagnosis::tr("process %1").arg(process.pid)
                      : Diagnosis::tr("%1 (process %2)").arg(process.name, QString::number(process.pid)));
    }
    return names.join(QLatin1String(", "));
}

PortError Diagnosis::ofRefusal(const native::FirstOpen::Refusal &refusal) const
{
    using Step = native::FirstOpen::Step;
    const QString reason = qt_error_string(refusal.error);
    // The step decides first, because the same errno means different things at different steps;
    // the errno then chooses within the step.
    switch (refusal.step) {
    case Step::Open:
        switch (refusal.error) {
        case ENOENT:
        case ENOTDIR:
            return notFound(reason);
        case EISDIR:
            return notSerial(reason);
        case EACCES:
        case EPERM:
            return permission(reason);
        // Linux answers an open this way when the terminal is in exclusive mode, so it is treated
        // like a refusal at the Exclusive step below.
        case EBUSY:
            return heldOpen(reason);
        case ENXIO:
        case ENODEV:
            return noHardware(reason);
        case EIO:
            // Linux has a /dev/ttyS* for every UART it might have; those without
            // one answer an open this way.
            if (QFileInfo(m_target).fileName().startsWith(QLatin1String("ttyS")))
                return noHardware(reason);
            return fail(Kind::NotAnswering, reason,
                        tr("The device is not answering, or it was "
                           "disconnected. Check that it is plugged in and "
                           "switched on, then send again."));
        default:
            return fail(Kind::NotSerial, reason, tr("The system would not open this device."));
        }
    case Step::Exclusive:
        return heldOpen(reason);
    // Handing the errno on as a failed open reuses the cases above, including the ttyS test for
    // EIO. This goes one level deep, as the new refusal's step is Open.
    case Step::LowerDtr:
        // A /dev/ttyS* the driver registered without a UART may open and
        // then fail at its modem lines: the same errno, the same story.
        if (refusal.error == EIO || refusal.error == ENXIO || refusal.error == ENODEV)
            return ofRefusal({Step::Open, refusal.error});
        return fail(Kind::NotSerial, reason, tr("The serial port refused to lower DTR."));
    case Step::Terminal:
        return notSerial(reason);
    case Step::Lock:
        // The one errno that means somebody else holds the lock; with any other the locking itself
        // failed, and there is no holder to look for.
        if (refusal.error == EWOULDBLOCK)
            return inUse(reason, true);
        return fail(Kind::LockFile, reason,
                    tr("The system would not lock the port for this "
                       "program."));
    }
    return fail(Kind::NotSerial, reason, {}); // not reached
}

PortError Diagnosis::ofQtOpen() const
{
    // The exchange's own descriptor had the device open and its flock taken, so
    // the system lets this user open it and no terminal program holds it. What
    // Qt's open does beyond that is its lock file and exclusive mode: a
    // PermissionError now is one of those two (lockFile() tells which). Any
    // other kind means the device changed in between.
    const QString &reason = m_failure.qtReason;
    // Only Qt's kind of error and its text are at hand here, no errno, so the choice is coarser
    // than in ofRefusal().
    switch (m_failure.qtError) {
    case QSerialPort::PermissionError:
        return lockFile(reason);
    case QSerialPort::DeviceNotFoundError:
        return notFound(reason);
    default:
        return fail(Kind::NotSerial, reason, tr("The serial port could not be set up for the exchange."));
    }
}

std::optional<PortError> Diagnosis::aliasMissing(Kind kind, const QString &reason) const
{
    const qint16 number = m_failure.portNumber;
    // Without a port number there is no name to look for, and a device reached through an alias
    // already has its own. Nothing returned means that the caller goes on with its general
    // explanation.
    if (number < 1 || m_failure.device.isAlias())
        return std::nullopt;
    // Port 3 is looked up as "com3" among the names the rules make.
    const QString name = QStringLiteral("com%1").arg(number);
    const auto rule = ruleMaking(m_rules, name);
    if (!rule)
        return std::nullopt;
    // The alias is placed in the directory of the device's path: for /dev/ttyS2 and port 3 that is
    // /dev/com3.
    const QString alias = QFileInfo(m_failure.device.path).dir().filePath(name);
    return fail(kind, reason,
                Diagnosis::tr("The udev rule in %1 makes %2 this port, and %2 does not "
                              "exist now: the adapter is unplugged, or it has just been "
                              "plugged in and udev has yet to make the name. Plug it in, "
                              "or wait a moment, then send again.")
                    .arg(rule->file, alias),
                listing());
}

PortError Diagnosis::notFound(const QString &reason) const
{
    // Asked first because it says most: a rule for this port number exists, so the user learns
    // which adapter name is absent rather than just that a path is.
    if (auto missing = aliasMissing(Kind::NotFound, reason))
        return *missing;
    const PortDevice &device = m_failure.device;
    QString sentence;
    // From the most specific to the general: an alias pointing at nothing, a port the system lists
    // without a node for it, and a path that is simply unknown.
    if (device.isAlias()) {
        sentence = tr("%1 leads to %2, which does not exist now.").arg(device.path, m_target);
    } else if (listed()) {
        sentence = tr("The system has a serial port %1, but its device "
                      "node does not exist here (a container or a private "
                      "/dev shows only some devices).")
                       .arg(m_target);
    } else {
        sentence = tr("%1 does not exist on this computer.").arg(m_target);
    }
    return fail(Kind::NotFound, reason, sentence, listing());
}

PortError Diagnosis::noHardware(const QString &reason) const
{
    // The built-in port in the alias's place: what is missing is the alias.
    if (auto missing = aliasMissing(Kind::NotFound, reason))
        return *missing;
    return fail(Kind::NoHardware, reason,
                tr("No serial port hardware answers at %1: the system "
                   "has the name, but no device behind it.")
                    .arg(m_target),
                listing());
}

PortError Diagnosis::permission(const QString &reason) const
{
    // Gives nothing when the node cannot be examined; then there is no owner, group or mode to
    // base advice on.
    const auto node = native::nodeAccess(m_target);
    const auto denied = [&](const QString &sentence) {
        return fail(Kind::PermissionDenied, reason, sentence);
    };
    if (!node) {
        return denied(tr("Your user may not reach %1. The administrator "
                         "must change that.")
                          .arg(m_target));
    }
    // Reading and writing are both needed, so both bits must be set: mode 0640 leaves 040 under
    // the mask 060, and the group counts as not allowed.
    const bool groupMay = (node->mode & 060) == 060;
    const bool othersMay = (node->mode & 006) == 006;
    const bool ownerMay = (node->mode & 0600) == 0600;
    const QString rule = tr("(for example a udev rule with GROUP=\"dialout\", MODE=\"0660\")");
    // The owner is left out because the system applies the owner's bits to the owner, whatever the
    // group may do; joining the group would not help.
    if (groupMay && !node->inGroup && !node->isOwner) {
        // The user is entered in the group but the running session does not have it: a session
        // gets its groups at login, so joining again would change nothing.
        if (node->listedInGroup) {
            return denied(tr("Your user is in the group \"%1\", which may "
                             "use this port (%2), but this session started "
                             "before you joined it. Log out and log in "
                             "again.")
                              .arg(node->group, permissions(*node)));
        }
        // The names are quoted only where they are part of the command to be typed; in the
        // sentence the group stands as it is.
        return denied(
            tr("Only members of the group \"%1\" may use this "
               "port (%2). Join it (sudo adduser %3 %4), then "
               "log out and log in again.")
                .arg(node->group, permissions(*node), shellQuoted(node->user), shellQuoted(node->group)));
    }
    // Membership cannot help here. With 0600 the sentence names the owner; with 0000 not even the
    // owner's bits allow it, and the administrator is left.
    if (!groupMay && !othersMay) {
        const QString who = ownerMay ? tr("only its owner, %1, may").arg(node->owner)
                                     : tr("nobody but the administrator may");
        return denied(tr("Neither the device's group nor other users may "
                         "use it (%1): %2. The administrator must change "
                         "that %3.")
                          .arg(permissions(*node), who, rule));
    }
    // What remains fits none of the cases above, such as an owner under mode 0060: the group may,
    // but the owner's own bits refuse.
    return denied(tr("The device's permissions (%1) do not let your user "
                     "read and write it. The administrator must change "
                     "them %2.")
                      .arg(permissions(*node), rule));
}

PortError Diagnosis::inUse(const QString &reason, bool advisoryLock) const
{
    // The two ways of holding a port leave different traces: a program with the device open need
    // not have locked it, so the list is taken from the kind of hold that caused the refusal.
    const QList<native::Process> holders =
        advisoryLock ? native::advisoryLockersOf(m_target) : native::openersOf(m_target);
    const auto modemManager = std::find_if(holders.begin(), holders.end(), [](const native::Process &p) {
        return p.name == QLatin1String("ModemManager");
    });
    // Goes before the general answer even if other programs are in the list, because the advice
    // differs: waiting is usually enough, and a udev rule prevents a repeat.
    if (modemManager != holders.end()) {
        // It probes every new serial device for a modem, holding it for seconds.
        const SystemPort port = listed().value_or(SystemPort{m_target, {}, {}, {}, 0, 0, {}});
        // The sentence ends in a colon and the rule follows as details, on a line of its own that
        // can be copied.
        return fail(Kind::InUse, reason,
                    tr("ModemManager (process %1), which looks for modems "
                       "on serial devices, has this port. It usually lets "
                       "go of a new device within seconds: send again "
                       "then. To keep it away from this device, put this "
                       "line into %2, then run \"sudo udevadm control "
                       "--reload && sudo udevadm trigger\":")
                        .arg(QString::number(modemManager->pid), udevRulesFile()),
                    QStringLiteral("    ") + modemManagerRule(port));
    }
    // The list may be empty although the port is held; the sentence then does without a name.
    const QString who =
        holders.isEmpty() ? tr("Another program") : tr("Another program, %1,").arg(named(holders));
    const QString how = advisoryLock ? tr("holds the lock that terminal programs take on a port")
                                     : tr("has this serial port open");
    return fail(Kind::InUse, reason, tr("%1 %2. Close the port there, then send again.").arg(who, how));
}

PortError Diagnosis::heldOpen(const QString &reason) const
{
    // The lock file is asked first since it names the holder directly. It counts only if it was
    // understood and its process still runs: a file left behind says nothing about who has the
    // port open now.
    const LockFile lock = lockFileOf(m_target);
    if (lock.understood && lock.holderAlive)
        return usedBy(lock, reason);
    // A pseudo-terminal keeps the exclusive mode of a program killed while it
    // had it open (SIGKILL) for as long as its other end is open: to any user
    // but root it is then held by nobody.
    if (native::openersOf(m_target).isEmpty() && native::isPseudoTerminal(m_target))
        return leftExclusive(reason);
    return inUse(reason, false);
}

PortError Diagnosis::leftExclusive(const QString &reason) const
{
    // The program at the other end is the one whose restart ends the exclusive mode, so it is
    // named when it can be found.
    const QList<native::Process> masters = native::pseudoTerminalMastersOf(m_target);
    const QString restart = masters.isEmpty()
        ? tr("restart the program at its other end, which provides it")
        : tr("restart the program at its other end, %1, which provides it").arg(named(masters));
    return fail(Kind::InUse, reason,
                tr("No program this user may look into has %1 open, yet the system refuses to open "
                   "it: the pseudo-terminal is in exclusive mode, most likely left so by a program "
                   "that had it open and was killed. It stays so for as long as its other end is "
                   "open: %2, then send again.")
                    .arg(m_target, restart));
}

PortError Diagnosis::lockFile(const QString &reason) const
{
    // The tests below build on each other and their order matters: a path, then a file there, then
    // one that can be read, then one that is understood. Only then does holderAlive say anything.
    const LockFile lock = lockFileOf(m_target);
    if (lock.path.isEmpty()) {
        return fail(Kind::LockFile, reason,
                    tr("No lock directory may be written (tried %1), so the "
                       "port cannot be locked for this program. The "
                       "administrator must make /run/lock writable for "
                       "every user (mode 1777).")
                        .arg(lock.directoriesTried.join(QLatin1String(", "))));
    }
    if (!lock.exists) {
        // Qt's open also sets exclusive mode, and fails (as a PermissionError
        // too) where another program took it after the first descriptor opened.
        if (!native::openersOf(m_target).isEmpty())
            return inUse(reason, false);
        return fail(Kind::LockFile, reason,
                    tr("The lock file %1 could not be made, so the port "
                       "cannot be locked for this program. The "
                       "administrator must let every user create files "
                       "in %2.")
                        .arg(lock.path, QFileInfo(lock.path).path()));
    }
    if (!lock.readable) {
        return fail(Kind::LockFile, reason,
                    tr("The lock file %1, of the user %2, keeps the port "
                       "locked, and your user may not read it to tell "
                       "which program holds the port. Ask %2 or the "
                       "administrator.")
                        .arg(lock.path, lock.owner));
    }
    if (!lock.understood) {
        // Another kind of lock file (another program's own format): whether its
        // holder still runs cannot be told, so nothing may be said to remove it.
        return fail(Kind::LockFile, reason,
                    tr("The lock file %1, of the user %2, keeps the port "
                       "locked, and it is not in the form this program "
                       "reads, so it cannot tell which program holds the "
                       "port or whether that program still runs. Close "
                       "the port in any other program that may use it, "
                       "then send again; if none does, ask %2 or the "
                       "administrator to remove the file.")
                        .arg(lock.path, lock.owner));
    }
    // Advising removal is possible here because the file was understood and the process it names
    // has ended. The path is quoted for the command alone.
    if (!lock.holderAlive) {
        return fail(Kind::LockFile, reason,
                    tr("A lock file left behind by a program that has "
                       "ended, %1, keeps the port locked, and your user "
                       "may not remove it. Nothing is using the port: "
                       "remove the file (sudo rm %2), then send again.")
                        .arg(lock.path, shellQuoted(lock.path)));
    }
    return usedBy(lock, reason);
}

PortError Diagnosis::usedBy(const LockFile &lock, const QString &reason) const
{
    // The holder comes from the lock file, not from a search of processes, and is put into a
    // one-entry list so that named() words it as elsewhere, by number alone if the name is empty.
    return fail(Kind::InUse, reason,
                tr("Another program, %1, is using this serial port (its "
                   "lock file is %2). Close the port there, then send "
                   "again.")
                    .arg(named({native::Process{lock.pid, lock.holderName}}), lock.path));
}

} // namespace

PortError diagnose(const FailedOpen &failure, const QList<SystemPort> &ports, const QList<UdevRule> &rules)
{
    const Diagnosis diagnosis(failure, ports, rules);
    // The errno is attached here once for all of ofRefusal()'s outcomes, so its many branches need
    // not do it.
    if (failure.refusal)
        return diagnosis.ofRefusal(*failure.refusal).withSystemError(failure.refusal->error);
    return diagnosis.ofQtOpen();
}

PortError aliasGone(qint16 portNumber, const PortDevice &stoodFor, const QString &howToChooseAnew)
{
    QString sentence = Diagnosis::tr("At its last exchange this port stood for %1, and "
                                     "%2 is gone now: is the adapter unplugged? Nothing "
                                     "was sent. Plug it back in: the port uses it again "
                                     "as soon as %2 is back.")
                           .arg(stoodFor.label(), stoodFor.path);
    // An empty text means there is no other choice to offer, and the sentence ends with the advice
    // to plug the device back in.
    if (!howToChooseAnew.isEmpty())
        sentence += QLatin1Char(' ') + howToChooseAnew;
    // No failed call is passed in, so ENOENT is supplied here, as text and as number, and the
    // error looks like that of a device not found on opening.
    return PortError(Kind::NotFound, portNumber, stoodFor, qt_error_string(ENOENT), sentence)
        .withSystemError(ENOENT);
}
