#pragma once

#include "exchangerecord.h"

#include <QElapsedTimer>
#include <QObject>

class PortError;

// Keeps the record of the port's exchange under way, and hands it on when the
// exchange ends, whether it worked or not. The exchange marks its start and
// end; the port reports what it does in between.
class ExchangeRecorder : public QObject
{
    Q_OBJECT

public:
    void begin(qint16 portNumber, const PortDevice &device, const QString &command, bool query);
    void finish(const PortError *failure = nullptr);

    void wrote(const QByteArray &bytes);
    // The last `count` bytes written never left: the exchange gave up on them.
    void heldBack(qint64 count);
    // The port took in bytes: one clock reading per read of the line.
    void arrived();
    void read(const QByteArray &bytes);
    // Unread bytes the port holds as it closes.
    void closing(qint64 held);

    // The exchange under way, or the last one.
    const ExchangeRecord &last() const { return m_record; }

signals:
    void exchanged(const ExchangeRecord &record);

private:
    std::chrono::microseconds sinceWrite() const;

    ExchangeRecord m_record;
    QElapsedTimer m_sinceWrite;
};
