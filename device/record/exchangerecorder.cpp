#include "exchangerecorder.h"

#include "porterror.h"
#include "portprofile.h"

#include <algorithm>

namespace {

// A line still busy when the reply is read has carried a byte this recently.
constexpr std::chrono::microseconds busyLine(2LL * PortProfile::bitsPerByte * 1'000'000
                                             / PortProfile::baudRate);

} // namespace

void ExchangeRecorder::begin(qint16 portNumber, const PortDevice &device, const QString &command, bool query)
{
    m_record = ExchangeRecord();
    m_record.started = QDateTime::currentDateTime();
    m_record.portNumber = portNumber;
    m_record.device = device;
    m_record.command = command;
    m_record.query = query;
    m_sinceWrite.invalidate();
}

void ExchangeRecorder::finish(const PortError *failure)
{
    if (failure) {
        m_record.device = PortDevice{failure->devicePath(), failure->targetPath()};
        m_record.failure = failure->sentence();
        m_record.failureReason = failure->reason();
        if (!m_record.read)
            m_record.received = failure->received().toLatin1();
    }
    emit exchanged(m_record);
}

void ExchangeRecorder::wrote(const QByteArray &bytes)
{
    m_record.sent = QByteArray(bytes.constData(), bytes.size());
    m_sinceWrite.start();
}

void ExchangeRecorder::heldBack(qint64 count)
{
    const qsizetype left = m_record.sent.size() - qsizetype(std::min<qint64>(count, m_record.sent.size()));
    m_record.notSent = m_record.sent.mid(left);
    m_record.sent.truncate(left);
}

void ExchangeRecorder::arrived()
{
    // Only a query's reply is timed, and only until it is taken.
    if (!m_record.query || !m_sinceWrite.isValid() || m_record.read)
        return;
    const auto now = sinceWrite();
    if (!m_record.firstArrival)
        m_record.firstArrival = now;
    m_record.lastArrival = now;
}

void ExchangeRecorder::read(const QByteArray &bytes)
{
    const auto now = sinceWrite();
    m_record.read = now;
    // A copy of its own, no larger than the reply: the port's read leaves room
    // for far more, which every record kept would hold on to.
    m_record.received = QByteArray(bytes.constData(), bytes.size());
    m_record.stillArriving = m_record.lastArrival && now - *m_record.lastArrival <= busyLine;
}

void ExchangeRecorder::closing(qint64 held)
{
    m_record.heldAtClose = held;
}

std::chrono::microseconds ExchangeRecorder::sinceWrite() const
{
    return std::chrono::microseconds(m_sinceWrite.nsecsElapsed() / 1000);
}
