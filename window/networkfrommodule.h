#pragma once

#include "module.h"
#include "networkline.h"

// The window programs' network line: made by the network module, loaded when
// a network port is first used (never for a serial port), so that start-up does
// not load Qt Network. A module missing or broken is the exchange's failure,
// naming the module and why it could not be loaded.
NetworkLine networkLineFromModule(const QStringList &folders = moduleFolders());
