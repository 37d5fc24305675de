#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

// What a process or thread costs, for the tests and the benchmark.
namespace usage {

// CPU time of the calling thread alone: other threads (a simulated device's,
// say) do not count.
std::chrono::nanoseconds threadCpuTime();

// A "kB" field of /proc/<pid>/status (VmRSS, VmHWM, ...); pid 0 is this
// process. -1 when it cannot be read.
qint64 statusKiB(const QByteArray &field, qint64 pid = 0);

// How many file descriptors this process holds.
int openDescriptors();

} // namespace usage
