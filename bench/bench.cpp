// Measures the exchange and the program against simulated devices and prints
// one line per figure, "name: value unit": medians of at least 50 runs, each
// followed by its maximum. Run it on an X server (setup.sh bench uses Xvfb).
#include "beat.h"
#include "rfc2217port.h"
#include "sampleform.h"
#include "sendcomm.h"
#include "serialserver.h"
#include "simulateddevice.h"
#include "thermometer.h"
#include "transcriptwindow.h"
#include "usage.h"
#include "wait.h"
#include "watchview.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLibrary>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr int runs = 60;
constexpr float pause = 0.1f;

// The CPU time of the thread that runs the exchange: the simulated device's
// own thread, whose work a real device spares the program, is not counted.
double cpuSeconds()
{
    return std::chrono::duration<double>(usage::threadCpuTime()).count();
}

double seconds(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

void print(const char *name, std::vector<double> values, const char *unit)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    const char *space = *unit ? " " : "";
    std::printf("%s: %.3f%s%s\n%s_max: %.3f%s%s\n", name, median, space, unit, name, values.back(), space,
                unit);
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
}

// The pause as a busy loop over the pending events, for comparison with the
// program's own, which sleeps between them.
void busyWait(float wt)
{
    QElapsedTimer clock;
    clock.start();
    while (seconds(clock) < wt)
        QCoreApplication::processEvents();
}

// During `pauseOnce`, a timer due every 5 ms and an event posted at each tick:
// how late each comes, in ms.
void eventLatency(const std::function<void()> &pauseOnce, std::vector<double> &timerLate,
                  std::vector<double> &postedWait)
{
    QElapsedTimer clock;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        const double now = seconds(clock);
        timerLate.push_back(std::max(0.0, (now - ticks * 0.005) * 1e3));
        QMetaObject::invokeMethod(
            &ticker, [&postedWait, &clock, now] { postedWait.push_back((seconds(clock) - now) * 1e3); },
            Qt::QueuedConnection);
    });
    clock.start();
    ticker.start(5);
    pauseOnce();
}

void measureExchanges()
{
    SimulatedDevice device;
    device.setResponder([](const QByteArray &line) {
        return isQuery(QString::fromLatin1(line)) ? SimulatedDevice::Reply("OK\r\n").pacedAt9600()
                                                  : SimulatedDevice::Reply();
    });
    SerialPort port([path = device.path()](qint16) { return path; });

    std::vector<double> queryWall;
    std::vector<double> commandWall;
    double queryCpu = 0, queryTotal = 0, busyCpu = 0, busyTotal = 0;
    for (int i = 0; i < runs; ++i) {
        QString comm = QStringLiteral("Q:POS");
        QString data;
        QElapsedTimer clock;
        double cpu = cpuSeconds();
        clock.start();
        SendComm(port, 1, comm, data);
        queryWall.push_back(seconds(clock) * 1e3);
        queryTotal += seconds(clock);
        queryCpu += cpuSeconds() - cpu;

        cpu = cpuSeconds();
        clock.start();
        busyWait(pause);
        busyTotal += seconds(clock);
        busyCpu += cpuSeconds() - cpu;
    }
    for (int i = 0; i < runs * 4; ++i) {
        QString comm = QStringLiteral("MOVE 1");
        QString data;
        QElapsedTimer clock;
        clock.start();
        SendComm(port, 1, comm, data);
        commandWall.push_back(seconds(clock) * 1e3);
    }
    print("query_wall_ms", queryWall, "ms");
    std::vector<double> ratio;
    ratio.reserve(queryWall.size());
    for (const double ms : queryWall)
        ratio.push_back(ms / (double(pause) * 1e3));
    print("query_wall_ratio", ratio, "");
    print("query_cpu_percent", 100 * queryCpu / queryTotal, "%");
    print("busyloop_cpu_percent", 100 * busyCpu / busyTotal, "%");
    print("command_wall_ms", commandWall, "ms");
}

// A command on a line whose device holds CTS off: the wait for the bytes to
// leave, up to its bound, and this thread's CPU time over it.
void measureHeldLine()
{
    SimulatedDevice device;
    device.holdBack();
    SerialPort port([path = device.path()](qint16) { return path; });
    std::chrono::nanoseconds cpu{};
    double wall = 0;
    for (int i = 0; i < 5; ++i) {
        QString comm = QStringLiteral("MOVE 1");
        QString data;
        QElapsedTimer clock;
        const auto before = usage::threadCpuTime();
        clock.start();
        try {
            SendComm(port, 1, comm, data);
        } catch (const PortError &) {
            // Expected: the line stayed held.
        }
        wall += seconds(clock);
        cpu += usage::threadCpuTime() - before;
    }
    print("cts_wait_cpu_percent", 100 * std::chrono::duration<double>(cpu).count() / wall, "%");
}

// How long DTR stays up after the device's first open, through the modem
// lines the seam gives a pseudo-terminal: one command, in a child process of
// this program with the seam preloaded, each run.
void measureDtr()
{
    std::vector<double> up;
    for (int i = 0; i < runs; ++i) {
        SimulatedDevice device;
        QTemporaryDir scratch;
        const QString log = scratch.filePath(QStringLiteral("lines.log"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MODEMLINES));
        environment.insert(QStringLiteral("MODEMLINES_PATHS"), device.path());
        environment.insert(QStringLiteral("MODEMLINES_LOG"), log);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("exchange"), device.path()});
        child.waitForFinished();
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QRegularExpression event(QStringLiteral("^(open|lines) (\\d+) DTR=(\\d).* ns=(\\d+)$"));
        qint64 opened = -1;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QRegularExpressionMatch m = event.match(QString::fromLatin1(line));
            if (!m.hasMatch())
                continue;
            if (opened < 0 && m.captured(1) == QLatin1String("open"))
                opened = m.captured(4).toLongLong();
            else if (opened >= 0 && m.captured(1) == QLatin1String("lines")
                     && m.captured(3) == QLatin1String("0")) {
                up.push_back(double(m.captured(4).toLongLong() - opened) / 1e6);
                break;
            }
        }
    }
    if (up.empty())
        std::printf("dtr_up_after_first_open_ms: not measured (the seam recorded nothing)\n");
    else
        print("dtr_up_after_first_open_ms", up, "ms");
}

void measurePause()
{
    std::vector<double> overshoot;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        Wait(pause);
        overshoot.push_back((seconds(clock) - double(pause)) * 1e3);
    }
    print("pause_overshoot_ms", overshoot, "ms");

    std::vector<double> late, posted, busyLate, busyPosted;
    for (int i = 0; i < runs; ++i) {
        eventLatency([] { Wait(pause); }, late, posted);
        eventLatency([] { busyWait(pause); }, busyLate, busyPosted);
    }
    print("event_latency_ms", late, "ms");
    print("posted_event_latency_ms", posted, "ms");
    print("busyloop_event_latency_ms", busyLate, "ms");
    print("busyloop_posted_event_latency_ms", busyPosted, "ms");
}

// From the start of `program` to its window being mapped on the X server, in
// ms, and its peak resident memory once it is up, in MiB; empty if no window
// appeared.
std::optional<std::pair<double, double>> startOnce(xcb_connection_t *x, const QString &program)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, QStringList());
    bool mapped = false;
    while (!mapped && clock.elapsed() < 10'000) {
        pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
        ::poll(&fd, 1, 100);
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            mapped = mapped || (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
            free(event);
        }
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // Let it settle, then read its high-water mark.
    QThread::msleep(200);
    const qint64 peakKiB = usage::statusKiB("VmHWM", process.processId());
    process.terminate();
    process.waitForFinished();
    if (!mapped)
        return std::nullopt;
    return std::pair(ms, double(peakKiB) / 1024.0);
}

// The real program's start-up and its peak resident memory once it is up, and
// the start-up of a bare Qt window holding the same widgets, run by turns.
void measureStartup()
{
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::printf("startup_ms: not measured (no X server)\n");
        xcb_disconnect(x);
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    std::vector<double> startup, peakRss, bare, ratio;
    for (int i = 0; i < runs; ++i) {
        const auto program = startOnce(x, QStringLiteral(SAMPLE_PROGRAM));
        const auto yardstick = startOnce(x, QStringLiteral(BARE_WINDOW));
        if (!program || !yardstick) {
            std::printf("startup_ms: not measured (a window never appeared)\n");
            xcb_disconnect(x);
            return;
        }
        startup.push_back(program->first);
        peakRss.push_back(program->second);
        bare.push_back(yardstick->first);
        ratio.push_back(program->first / yardstick->first);
    }
    xcb_disconnect(x);
    print("startup_ms", startup, "ms");
    print("bare_window_startup_ms", bare, "ms");
    print("startup_ratio", ratio, "");
    print("peak_rss_mib", peakRss, "MiB");
}

// One whole run of sample-program-send with `arguments`, its output dropped:
// wall time in ms and peak resident memory in MiB; empty if it failed (and
// `mustWork`) or did not end by itself.
std::optional<std::pair<double, double>> sendOnce(const QStringList &arguments, bool mustWork = true)
{
    QByteArrayList bytes{QByteArrayLiteral(SAMPLE_PROGRAM_SEND)};
    for (const QString &argument : arguments)
        bytes << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!mustWork)
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int refused = posix_spawn(&pid, argv.front(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    rusage used{};
    if (refused != 0 || ::wait4(pid, &status, 0, &used) != pid)
        return std::nullopt;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!WIFEXITED(status) || (mustWork && WEXITSTATUS(status) != 0))
        return std::nullopt;
    return std::pair(ms, double(used.ru_maxrss) / 1024.0);
}

// sample-program-send as a script runs it, a whole process each time: a command,
// a query, and its start-up alone (--version, no port opened).
void measureSendProgram()
{
    SimulatedDevice device;
    device.setResponder([](const QByteArray &line) {
        return isQuery(QString::fromLatin1(line)) ? SimulatedDevice::Reply("OK\r\n").pacedAt9600()
                                                  : SimulatedDevice::Reply();
    });
    const QString path = device.path();
    struct Case
    {
        const char *name;
        QStringList arguments;
    };
    const Case cases[] = {
        {"send_startup_ms", {QStringLiteral("--version")}},
        {"send_command_wall_ms", {QStringLiteral("--device"), path, QStringLiteral("MOVE 1")}},
        {"send_query_wall_ms", {QStringLiteral("--device"), path, QStringLiteral("Q:POS")}},
    };
    std::vector<double> peak;
    for (const Case &each : cases) {
        std::vector<double> wall;
        for (int i = 0; i < runs; ++i) {
            const auto once = sendOnce(each.arguments);
            if (!once) {
                std::printf("%s: not measured (sample-program-send failed)\n", each.name);
                return;
            }
            wall.push_back(once->first);
            peak.push_back(once->second);
        }
        print(each.name, wall, "ms");
        if (each.arguments.last() == QLatin1String("Q:POS")) {
            for (double &ms : wall)
                ms /= double(pause) * 1e3;
            print("send_query_wall_ratio", wall, "");
        }
    }
    print("send_peak_rss_mib", peak, "MiB");
}

// The same through Debian's ser2net on loopback over RFC 2217: whole exchanges
// (connect, line settings, write, pause, read, close), and sample-program-send
// processes.
void measureNetwork()
{
    SimulatedDevice device;
    device.setResponder([](const QByteArray &line) {
        return isQuery(QString::fromLatin1(line)) ? SimulatedDevice::Reply("OK\r\n").pacedAt9600()
                                                  : SimulatedDevice::Reply();
    });
    SerialServer::Setup setup;
    setup.modemLines = QStringLiteral(MODEMLINES);
    const SerialServer server(device.path(), setup);
    if (!server.listening()) {
        std::printf("network_query_wall_ms: not measured (ser2net did not start)\n");
        return;
    }
    SerialPort port([url = server.url()](qint16) { return url; }, makeRfc2217Line);
    std::vector<double> queryWall;
    std::vector<double> commandWall;
    for (int i = 0; i < runs; ++i) {
        for (const QString &command : {QStringLiteral("Q:POS"), QStringLiteral("MOVE 1")}) {
            QString comm = command;
            QString data;
            QElapsedTimer clock;
            clock.start();
            try {
                SendComm(port, 1, comm, data);
            } catch (const PortError &error) {
                std::printf("network_query_wall_ms: not measured (%s)\n", error.what());
                return;
            }
            (isQuery(command) ? queryWall : commandWall).push_back(seconds(clock) * 1e3);
        }
    }
    print("network_query_wall_ms", queryWall, "ms");
    std::vector<double> ratio = queryWall;
    for (double &ms : ratio)
        ms /= double(pause) * 1e3;
    print("network_query_wall_ratio", ratio, "");
    print("network_command_wall_ms", commandWall, "ms");

    // The same against an idle server: each exchange starts once ser2net has
    // closed the device of the one before, which it does before it answers
    // the next connection (about 10 ms, its own).
    const auto closes = [&server] {
        const QList<QByteArray> log = server.log();
        return std::count_if(log.begin(), log.end(),
                             [](const QByteArray &line) { return line.startsWith("close "); });
    };
    const auto opens = [&server] {
        const QList<QByteArray> log = server.log();
        return std::count_if(log.begin(), log.end(),
                             [](const QByteArray &line) { return line.startsWith("open "); });
    };
    std::vector<double> idleQueryWall;
    std::vector<double> idleCommandWall;
    for (int i = 0; i < runs; ++i) {
        for (const QString &command : {QStringLiteral("Q:POS"), QStringLiteral("MOVE 1")}) {
            for (QDeadlineTimer idle(std::chrono::seconds(2)); closes() < opens() && !idle.hasExpired();)
                QThread::msleep(1);
            QString comm = command;
            QString data;
            QElapsedTimer clock;
            clock.start();
            try {
                SendComm(port, 1, comm, data);
            } catch (const PortError &error) {
                std::printf("network_idle_query_wall_ms: not measured (%s)\n", error.what());
                return;
            }
            (isQuery(command) ? idleQueryWall : idleCommandWall).push_back(seconds(clock) * 1e3);
        }
    }
    std::vector<double> idleRatio = idleQueryWall;
    for (double &ms : idleRatio)
        ms /= double(pause) * 1e3;
    print("network_idle_query_wall_ratio", idleRatio, "");
    print("network_idle_command_wall_ms", idleCommandWall, "ms");

    std::vector<double> peak;
    for (const QString &command : {QStringLiteral("Q:POS"), QStringLiteral("MOVE 1")}) {
        std::vector<double> wall;
        const char *name = isQuery(command) ? "send_network_query_wall_ms" : "send_network_command_wall_ms";
        for (int i = 0; i < runs; ++i) {
            const auto once = sendOnce({QStringLiteral("--device"), server.url(), command});
            if (!once) {
                std::printf("%s: not measured (sample-program-send failed)\n", name);
                return;
            }
            wall.push_back(once->first);
            peak.push_back(once->second);
        }
        print(name, wall, "ms");
    }
    print("send_network_peak_rss_mib", peak, "MiB");
}

// A server that takes COM-PORT-OPTION and then sends without end: data, or
// (`subnegotiation`) one subnegotiation that never ends. On a thread of its
// own, for as long as it lives; one client at a time.
class FloodingServer
{
public:
    explicit FloodingServer(bool subnegotiation) : m_subnegotiation(subnegotiation)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FloodingServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    FloodingServer(const FloodingServer &) = delete;
    FloodingServer &operator=(const FloodingServer &) = delete;

    QString url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_port); }
    bool listening() const { return m_port != 0; }

private:
    void serve()
    {
        while (!m_stop) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client == -1)
                return;
            const char doComPort[] = {char(255), char(253), 44};
            ::send(client, doComPort, sizeof doComPort, MSG_NOSIGNAL);
            if (m_subnegotiation) {
                const char open[] = {char(255), char(250), 44, char(101)};
                ::send(client, open, sizeof open, MSG_NOSIGNAL);
            }
            const std::vector<char> chunk(std::size_t(64) * 1024, 'x');
            while (!m_stop && ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {}
            ::close(client);
        }
    }

    bool m_subnegotiation;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// sample-program-send's peak memory against servers that flood it, to set
// beside send_peak_rss_mib: each run ends when the exchange's deadline does.
void measureFlood()
{
    for (const bool subnegotiation : {false, true}) {
        const FloodingServer server(subnegotiation);
        const char *name =
            subnegotiation ? "send_network_endless_subnegotiation_rss_mib" : "send_network_flood_rss_mib";
        const auto once =
            sendOnce({QStringLiteral("--device"), server.url(), QStringLiteral("MOVE 1")}, false);
        if (!once) {
            std::printf("%s: not measured (sample-program-send did not end)\n", name);
            continue;
        }
        print(name, once->second, "MiB");
    }
}

// The window with its transcript open, through 10,000 queries of 1024-byte
// replies, as the operator sends them: Enter to the reply shown, early and
// late, and the resident memory the transcript adds. Runs in a process of its
// own, with a window.
int transcriptRun(int argc, char *argv[])
{
    QApplication app(argc, argv);
    constexpr int exchanges = 10'000;
    constexpr int sampled = 200; // the first and the last, each
    SimulatedDevice device;
    QByteArray reply(1024, 'x');
    for (int k = 0; k < reply.size(); ++k)
        reply[k] = char(k % 9 == 0 ? k % 32 : 'a' + k % 26); // a code now and then
    device.setResponder([reply](const QByteArray &) { return SimulatedDevice::Reply(reply); });
    SampleForm form([path = device.path()](qint16) { return path; });
    form.show();
    auto *entry = form.findChild<QLineEdit *>(QStringLiteral("SendingCommand"));
    form.findChild<QAction *>(QStringLiteral("ShowTranscript"))->trigger();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    const double startMiB = double(usage::statusKiB("VmRSS")) / 1024.0;

    std::vector<double> early, late;
    for (int i = 0; i < exchanges; ++i) {
        entry->setText(QStringLiteral("Q:DUMP %1").arg(i));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(entry, &enter);
        QCoreApplication::processEvents(); // drawn
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (i < sampled)
            early.push_back(ms);
        else if (i >= exchanges - sampled)
            late.push_back(ms);
    }
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    print("transcript_enter_to_shown_early_ms", early, "ms");
    print("transcript_enter_to_shown_late_ms", late, "ms");
    print("transcript_rss_start_mib", startMiB, "MiB");
    print("transcript_rss_growth_mib", double(usage::statusKiB("VmRSS")) / 1024.0 - startMiB, "MiB");
    return 0;
}

void measureTranscript()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    std::fflush(stdout);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("transcript")});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        std::printf("transcript_rss_growth_mib: not measured (the window's run failed)\n");
}

} // namespace

// A watch at 0.2 s of a query, 100 repeats: how late each starts against its
// beat, and the CPU time of the program's thread between the repeats, over
// the time between them.
void measureWatch()
{
    SimulatedDevice device;
    device.setResponder(thermometer());
    SerialPort port([path = device.path()](qint16) { return path; });
    Beat beat;
    std::vector<double> late;
    std::chrono::nanoseconds idleCpu{};
    std::chrono::nanoseconds idleWall{};
    auto lastCpu = usage::threadCpuTime();
    auto lastEnd = std::chrono::steady_clock::now();
    QObject::connect(&beat, &Beat::due, &beat, [&](qint64, Beat::Clock::duration lateBy) {
        idleCpu += usage::threadCpuTime() - lastCpu;
        idleWall += std::chrono::steady_clock::now() - lastEnd;
        late.push_back(std::chrono::duration<double, std::milli>(lateBy).count());
        beat.setBusy(true);
        QString comm = QStringLiteral("Q:TEMP");
        QString data;
        SendComm(port, 1, comm, data);
        beat.setBusy(false);
        lastCpu = usage::threadCpuTime();
        lastEnd = std::chrono::steady_clock::now();
    });
    beat.start(std::chrono::milliseconds(200));
    while (late.size() < 100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    beat.stop();
    print("watch_beat_late_ms", late, "ms");
    print("watch_idle_cpu_percent",
          100 * std::chrono::duration<double>(idleCpu).count()
              / std::chrono::duration<double>(idleWall).count(),
          "%");
}

// The watch window's module in a process of its own, with what a watch feeds
// in the program: its window shown, and the transcript each repeat also goes
// into. The watch's bound of 100,000 repeats are added as the program adds
// them: the resident memory before and after, and per repeat; and how long
// the watch's add of one and the redraw after it take, over the thousand up
// to the 10,000th and the last thousand, the view of 5 minutes full in both
// (else the window is drawn every hundredth, to keep the run short).
int watchMemory(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLibrary module(QStringLiteral(WATCH_MODULE));
    const auto create = reinterpret_cast<CreateWatchView *>(module.resolve(createWatchViewName));
    if (!create) {
        std::printf("watch_rss_mib: not measured (%s)\n", qPrintable(module.errorString()));
        return 1;
    }
    const std::unique_ptr<WatchView> view(create({[](std::chrono::milliseconds) {}, [] {}}));
    TranscriptWindow transcript; // hidden, as until the operator opens it
    view->watch(QStringLiteral("Q:TEMP"), QStringLiteral("Serial Port 1 (/dev/ttyS0)"));
    view->window()->show();
    QCoreApplication::processEvents();
    const double before = double(usage::statusKiB("VmRSS")) / 1024.0;
    ExchangeRecord record;
    record.portNumber = 1;
    record.device = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS0")};
    record.command = QStringLiteral("Q:TEMP");
    record.sent = "Q:TEMP\r\n";
    record.query = true;
    record.firstArrival = std::chrono::microseconds(12'000);
    record.lastArrival = std::chrono::microseconds(18'000);
    record.read = std::chrono::microseconds(100'100);
    constexpr int repeats = 100'000;
    constexpr int timed = 1'000;
    std::vector<double> at10k;
    std::vector<double> at100k;
    const QDateTime start = QDateTime::currentDateTime();
    for (int n = 0; n < repeats; ++n) {
        record.started = start.addMSecs(200 * qint64(n));
        record.received =
            QByteArray::number(25 - 5 * std::exp(-n / 50.0) + 0.01 * (n % 7), 'f', 2) + " C\r\n";
        const bool timing = (n >= 10'000 - timed && n < 10'000) || n >= repeats - timed;
        transcript.add(record);
        QElapsedTimer clock;
        clock.start();
        view->add(record);
        if (timing || n % 100 == 0)
            QCoreApplication::processEvents();
        if (timing)
            (n < 10'000 ? at10k : at100k).push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    QCoreApplication::processEvents();
    const double after = double(usage::statusKiB("VmRSS")) / 1024.0;
    std::printf(
        "watch_rss_mib: %.3f MiB\nwatch_rss_growth_mib: %.3f MiB\nwatch_rss_per_repeat_kib: %.3f KiB\n",
        after, after - before, (after - before) * 1024 / repeats);
    print("watch_add_10k_ms", at10k, "ms");
    print("watch_add_100k_ms", at100k, "ms");
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "transcript") == 0)
        return transcriptRun(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "watch-memory") == 0)
        return watchMemory(argc, argv);
    QCoreApplication app(argc, argv);
    // One command on PATH, for measureDtr.
    if (argc == 3 && app.arguments().at(1) == QLatin1String("exchange")) {
        SerialPort port([path = app.arguments().at(2)](qint16) { return path; });
        QString comm = QStringLiteral("MOVE 1");
        QString data;
        SendComm(port, 1, comm, data);
        return 0;
    }
    // The watch's memory with a window: in a process of its own.
    const auto measureWatchMemory = [] {
        std::fflush(stdout);
        QProcess memory;
        memory.setProcessChannelMode(QProcess::ForwardedChannels);
        memory.start(QCoreApplication::applicationFilePath(), {QStringLiteral("watch-memory")});
        memory.waitForFinished(-1);
    };
    const std::vector<std::pair<QString, std::function<void()>>> measures{
        {QStringLiteral("exchanges"), measureExchanges},
        {QStringLiteral("send"), measureSendProgram},
        {QStringLiteral("network"),
         [] {
             measureNetwork();
             measureFlood();
         }},
        {QStringLiteral("held"), measureHeldLine},
        {QStringLiteral("dtr"), measureDtr},
        {QStringLiteral("pause"), measurePause},
        {QStringLiteral("startup"), measureStartup},
        {QStringLiteral("transcript"), measureTranscript},
        {QStringLiteral("watch"), measureWatch},
        {QStringLiteral("watch-rss"), measureWatchMemory},
    };
    // The measures named on the command line, or all of them.
    const QStringList named = app.arguments().mid(1);
    for (const QString &name : named) {
        if (std::none_of(measures.begin(), measures.end(),
                         [&name](const auto &m) { return m.first == name; })) {
            QStringList all;
            for (const auto &measure : measures)
                all << measure.first;
            std::fprintf(stderr, "sample-program-bench: no measure \"%s\"; there are: %s\n", qPrintable(name),
                         qPrintable(all.join(QLatin1Char(' '))));
            return 64;
        }
    }
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    for (const auto &[name, measure] : measures) {
        if (named.isEmpty() || named.contains(name))
            measure();
    }
    return 0;
}
