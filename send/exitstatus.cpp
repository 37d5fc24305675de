/*
 * Turns the reason an exchange failed into a process exit status, and prints the statuses as a
 * table for the help text. The two functions share no data: the switch picks the number and the
 * table describes it in words, so a kind moved to another status needs its wording moved in the
 * table as well. Several kinds share a status where a script would react alike.
 */
#include "exitstatus.h"

#include <QCoreApplication>

#include <csignal>

#include <sysexits.h>

int exitStatus(PortError::Kind kind)
{
    // No default: a new kind of failure does not compile unnoticed.
    switch (kind) {
    // These three lie in the command itself, so sending the same text again fails the same way.
    case PortError::Kind::LineBreak:
    case PortError::Kind::TooLong:
    case PortError::Kind::NotLatin1:
        return EX_DATAERR;
    case PortError::Kind::NotFound:
        return EX_NOINPUT;
    case PortError::Kind::HostNotFound:
        return EX_NOHOST;
    // The network counterpart of the group further down for ports without working hardware; both
    // end in EX_UNAVAILABLE, and the table describes them in one row.
    case PortError::Kind::NoServer:
    case PortError::Kind::Refused:
        return EX_UNAVAILABLE;
    // Delays of a network port's server or of the name lookup: a later try may work, which is what
    // EX_TEMPFAIL tells a script.
    case PortError::Kind::NoAnswer:
    case PortError::Kind::NotReady:
    case PortError::Kind::LookupTimedOut:
        return EX_TEMPFAIL;
    case PortError::Kind::NotRfc2217:
    case PortError::Kind::NotAcknowledged:
        return EX_PROTOCOL;
    case PortError::Kind::NoHardware:
    case PortError::Kind::NotAnswering:
    case PortError::Kind::NotSerial:
        return EX_UNAVAILABLE;
    case PortError::Kind::Lost:
    case PortError::Kind::CtsHeld:
    case PortError::Kind::NotConfirmed:
        return EX_IOERR;
    // Also EX_TEMPFAIL, since the port can become free once the other holder is done.
    case PortError::Kind::InUse:
    case PortError::Kind::LockFile:
        return EX_TEMPFAIL;
    case PortError::Kind::PermissionDenied:
        return EX_NOPERM;
    case PortError::Kind::NoNetworkLine: // this program makes its network lines itself
        return EX_SOFTWARE;
    }
    // Reached when the value matches no enumerator, as after a cast from an integer. It stands
    // after the switch because a default label would silence the compiler's warning about an
    // enumerator without a case.
    return EX_SOFTWARE;
}

QString exitStatusTable()
{
    // Pads the status to three columns so the meanings line up: "0" takes as much room as "143".
    // The translation happens here, at run time; QT_TRANSLATE_NOOP in the rows below merely marks
    // the texts for extraction, so its context must stay "ExitStatus" like this one.
    const auto line = [](const QString &status, const char *meaning) {
        return QStringLiteral("  %1  %2\n")
            .arg(status.leftJustified(3), QCoreApplication::translate("ExitStatus", meaning));
    };
    const auto number = [](int status) { return QString::number(status); };
    // The rows ascend by number, from 0 and 1 through the sysexits range to 128 + SIGTERM, which
    // is 128 + 15 = 143. A new row belongs at its number's place.
    return QCoreApplication::translate("ExitStatus", "Exit status:\n")
        + line(number(EX_OK), QT_TRANSLATE_NOOP("ExitStatus", "every exchange worked"))
        + line(number(1),
               QT_TRANSLATE_NOOP("ExitStatus", "with --check: a reply was not what the check expects"))
        + line(number(EX_USAGE), QT_TRANSLATE_NOOP("ExitStatus", "the command line is wrong"))
        + line(number(EX_DATAERR),
               QT_TRANSLATE_NOOP("ExitStatus",
                                 "a command was refused: a line break, a "
                                 "character outside Latin-1, or too long; or the check file has mistakes"))
        + line(number(EX_NOINPUT),
               QT_TRANSLATE_NOOP("ExitStatus", "no such port; or the check file cannot be read"))
        + line(number(EX_NOHOST), QT_TRANSLATE_NOOP("ExitStatus", "a network port's host name was not found"))
        + line(number(EX_UNAVAILABLE),
               QT_TRANSLATE_NOOP("ExitStatus",
                                 "no serial hardware behind the port, the device "
                                 "did not answer the open, or it is not a serial "
                                 "port; nothing listening at a network port, or "
                                 "its server closed the connection"))
        + line(number(EX_CANTCREAT), QT_TRANSLATE_NOOP("ExitStatus", "the check file could not be written"))
        + line(number(EX_IOERR),
               QT_TRANSLATE_NOOP("ExitStatus",
                                 "the line was lost, or the device held "
                                 "CTS off, or a network port's server did not "
                                 "confirm the command; or standard input could not "
                                 "be read, or standard output written"))
        + line(number(EX_TEMPFAIL),
               QT_TRANSLATE_NOOP("ExitStatus",
                                 "another program has the port, or a "
                                 "lock file is in the way; a network port's "
                                 "server did not answer, or was not ready, or its "
                                 "host name could not be looked up in time"))
        + line(number(EX_PROTOCOL),
               QT_TRANSLATE_NOOP("ExitStatus",
                                 "a network port's server does not speak RFC "
                                 "2217, or did not take a line setting"))
        + line(number(EX_NOPERM), QT_TRANSLATE_NOOP("ExitStatus", "permission denied"))
        + line(number(128 + SIGTERM),
               QT_TRANSLATE_NOOP("ExitStatus",
                                 "ended by SIGTERM, or 128 and another signal's number "
                                 "(SIGINT 130, SIGHUP 129, SIGPIPE 141), the port "
                                 "closed first"));
}
