#pragma once

#include "beat.h"
#include "watchview.h"

#include <QObject>

#include <chrono>
#include <memory>

class SerialPort;
class QWidget;

// The watch of a query: its window, loaded from its module when first opened,
// the query and the port it repeats on, and the beat of its repeats. The
// program's window runs each repeat as an exchange when `due` comes and hands
// its record back.
class Watching : public QObject
{
    Q_OBJECT

public:
    Watching(SerialPort &port, QWidget *owner);
    ~Watching() override;

    // A watch of `command` (shown as `typed`) on port `portNumber`, replacing
    // the last one. What is not a query is refused, saying why, before
    // anything is sent: a watch would send it again and again.
    void open(const QString &typed, const QString &command, qint16 portNumber);
    void stop();
    // The watch window closes with the program's.
    void close();

    const QString &command() const { return m_command; }
    qint16 portNumber() const { return m_portNumber; }
    // While any exchange runs, a due repeat waits.
    void setBusy(bool busy) { m_beat.setBusy(busy); }
    // A repeat has ended: its row, and the heading follows the device it went to.
    void add(const ExchangeRecord &record);

signals:
    void due();

private:
    bool load();
    void start(std::chrono::milliseconds interval);
    QString heading() const;

    SerialPort &m_port;
    QWidget *m_owner;
    Beat m_beat;
    std::unique_ptr<WatchView> m_view; // a window of its own
    QString m_typed;
    QString m_command;
    qint16 m_portNumber = 0;
    QString m_device; // what the port stood for at the last repeat, or at the open
};
