#pragma once

#include "porterror.h"

#include <QString>

// The program's exit status for a failed exchange, one per kind of failure,
// from <sysexits.h>, so that a script can tell them apart.
int exitStatus(PortError::Kind kind);

// The statuses and what each means, for --help.
QString exitStatusTable();
