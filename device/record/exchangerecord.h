#pragma once

#include "portnaming.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <chrono>
#include <optional>

// What one exchange did, kept for the operator's transcript: what went out,
// what came back and when, whether the reply was cut, and how it failed.
struct ExchangeRecord
{
    QDateTime started; // local time
    qint16 portNumber = 0;
    PortDevice device;
    QString command; // as given, without CR LF
    QByteArray sent; // left for the device, CR LF included; empty when refused
    // The rest of the command's bytes, written to the port but held back (CTS
    // stayed off) until the exchange gave up on them.
    QByteArray notSent;
    bool query = false;

    // A query's reply, exactly, and when it came, counted from the write.
    QByteArray received;
    std::optional<std::chrono::microseconds> firstArrival;
    std::optional<std::chrono::microseconds> lastArrival;
    std::optional<std::chrono::microseconds> read; // when the reply was taken

    // Bytes the port held unread at the close (the driver's and Qt's), which the
    // close dropped.
    qint64 heldAtClose = 0;
    // A byte came within two character times of the read: the device was
    // still sending when the pause ended.
    bool stillArriving = false;

    // Why the exchange was refused or failed, as its dialog said; empty when it worked.
    QString failure;
    QString failureReason;

    // The command's bytes went to the port; false when it was refused or the
    // port did not open.
    bool written() const { return !sent.isEmpty() || !notSent.isEmpty(); }
    // The reply filled the receive buffer and the device had sent more.
    bool bufferCut() const;
    bool cut() const { return bufferCut() || stillArriving; }

    Q_DECLARE_TR_FUNCTIONS(ExchangeRecord)
};

// How a record shows bytes. On screen every byte looks as the reply box shows
// it, except that CR LF is no line break; in a file every byte that is not
// printable Latin-1, and '<', is written as its code, "<0D><0A>", so that each
// byte can be read back.
enum class ByteStyle { Screen, File };

QString visibleBytes(const QByteArray &bytes, ByteStyle style);

// "31 32 2E 35 0D 0A"
QString hexBytes(const QByteArray &bytes);

// How a style writes numbers: on screen as the operator's locale does; in a
// file or a script's line alike on every machine, as its times and codes are.
QLocale localeOf(ByteStyle style);

// "14 bytes, first after 12.0 ms, last after 48.0 ms", for the reply box's
// tool tip; for a command, that no reply is read.
QString replySummary(const ExchangeRecord &record, const QLocale &locale = QLocale());

// Why the reply was cut, one sentence; empty when it was not.
QString cutReason(const ExchangeRecord &record, const QLocale &locale = QLocale());

// What the reply box tells of the exchange beyond the reply: its size, timing
// and any cut; or that there was no exchange, or how it failed, and why.
QString outcomeSummary(const ExchangeRecord &record);

// The record as the transcript shows it: a few lines, each ending in a line feed.
QString transcriptEntry(const ExchangeRecord &record, ByteStyle style);

// The record on one line, for a script: its fields (time, port, device, bytes
// sent, bytes received and their timing, the cut, the failure) apart by tabs,
// the bytes as a file has them; ends in a line feed.
QString transcriptLine(const ExchangeRecord &record);
