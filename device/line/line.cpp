/*
 * Builds the errors for a line that drops or stalls during an exchange. Each function pairs a
 * sentence for the operator with a reason and returns the PortError by value; nothing is thrown
 * here, so the caller must throw the result. No state is kept between calls.
 */
#include "line.h"

#include <QLocale>

namespace linefailure {

// `written` matters only for Reach::Server: a lost device gets the same sentence either way, which
// leaves open whether the command went out.
PortError lost(qint16 portNumber, const PortDevice &device, Reach reach, const QString &reason, bool written)
{
    QString sentence;
    if (reach == Reach::Device)
        sentence = PortError::tr("The connection to the device was lost during the exchange.");
    else if (written)
        sentence = PortError::tr("The connection to the server was lost during the exchange.");
    else
        sentence = PortError::tr("The connection to the server was lost before the command was sent. "
                                 "Nothing was sent.");
    return PortError(PortError::Kind::Lost, portNumber, device, reason, sentence);
}

PortError lostWhileWaiting(qint16 portNumber, const PortDevice &device, Reach reach, const QString &reason,
                           const QByteArray &received)
{
    QString sentence;
    if (reach == Reach::Device) {
        sentence = received.isEmpty() ? PortError::tr("The connection to the device was lost while waiting "
                                                      "for its reply, before it sent anything.")
                                      : PortError::tr("The connection to the device was lost while waiting "
                                                      "for its reply; what it sent before that is shown.");
    } else {
        sentence = received.isEmpty() ? PortError::tr("The connection to the server was lost while waiting "
                                                      "for the reply, before the device sent anything.")
                                      : PortError::tr("The connection to the server was lost while waiting "
                                                      "for the reply; what the device sent before that is "
                                                      "shown.");
    }
    // The sentence may promise that the earlier bytes are shown, so they travel with the error.
    // Latin-1 maps each byte to one character, so bytes above 127 are not rejected as they could
    // be in UTF-8.
    return PortError(PortError::Kind::Lost, portNumber, device, reason, sentence)
        .withReceived(QString::fromLatin1(received));
}

PortError ctsHeld(qint16 portNumber, const PortDevice &device, qint64 unsent, qint64 written)
{
    // Grouped as the default locale does it: in US English, 1200 unsent of 4096 reads "1,200 of
    // 4,096 bytes" in both reason and sentence.
    const QString of = QLocale().toString(unsent);
    const QString all = QLocale().toString(written);
    return PortError(
        PortError::Kind::CtsHeld, portNumber, device,
        PortError::tr("%1 of %2 bytes still queued when the time for sending them was up").arg(of, all),
        PortError::tr("%1 of %2 bytes of the command were not sent: the device did not raise "
                      "CTS (clear to send).")
            .arg(of, all));
}

} // namespace linefailure
