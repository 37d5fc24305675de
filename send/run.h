#pragma once

#include "options.h"

class InputLines;
class SerialPort;

// Runs the commands of `options` on `port`, one exchange each and in order,
// taking the lines of `input` for each "-". Replies go to standard output, a
// failure to standard error, and the first failure ends the run. Returns the
// program's exit status. With --every the commands go again in rounds on a
// steady beat.
int runExchanges(SerialPort &port, const SendOptions &options, InputLines &input);
