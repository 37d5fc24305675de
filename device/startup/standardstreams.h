#pragma once

// Which of standard input and output the program was started without (`<&-`,
// `>&-`).
struct ClosedStreams
{
    bool input = false;
    bool output = false;
};

// Opens /dev/null on each of standard input, output and error that is closed, so that no descriptor the
// program opens later (a signal descriptor, the serial device) takes its number
// and gets what was meant for that stream. Call it first in main().
ClosedStreams reopenClosedStreams();
