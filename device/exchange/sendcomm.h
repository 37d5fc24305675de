#pragma once

#include "serialport.h"

#include <QString>

// One exchange with the device on port `comno`: writes `comm` and CR LF; for a
// query ("?:", "I:", "Q:") waits 0.1 s and puts what arrived into `comm`.
// On return `data` equals `comm`. Throws PortError; the port is closed either way.
void SendComm(SerialPort &port, const qint16 &comno, QString &comm, QString &data);

// Whether `comm` begins with a query prefix, compared exactly.
bool isQuery(const QString &comm);
