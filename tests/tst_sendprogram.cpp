// sample-program-send, the real program, against a simulated device: what it
// sends, what it writes on standard output and standard error, and its status.
#include "fixture.h"
#include "lockfile.h"
#include "native.h"
#include "runprogram.h"
#include "sendcomm.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The device: "Q:BYTES" gets every kind of byte, "Q:SILENT" nothing, "Q:VANISH"
// a part and then the line goes; every other query "<line> ok" CR LF. A command
// gets no answer: the program sends the next one at once, and an answer that
// came only then would belong to that exchange, as it would on a real line.
SimulatedDevice::Reply answer(const QByteArray &line)
{
    // Latin-1 maps each byte to one character, so isQuery sees the line exactly as it came, bytes
    // above 0x7F included.
    if (!isQuery(QString::fromLatin1(line)))
        return SimulatedDevice::Reply();
    // The length 5 is given because the reply holds a NUL: built from the literal alone, the array
    // would end after "A".
    if (line == "Q:BYTES")
        return SimulatedDevice::Reply(QByteArray("A\x00\xff\r\n", 5));
    if (line == "Q:SILENT")
        return SimulatedDevice::Reply();
    // "part" has no line end, so what the program has in hand when the line goes is an unfinished
    // reply.
    if (line == "Q:VANISH")
        return SimulatedDevice::Reply("part").thenVanish(20ms);
    return echoOk(line);
}

// `{device}` in an argument stands for the simulated device's path.
QStringList withDevice(QStringList arguments, const QString &path)
{
    // The list is a by-value copy, so the fetched row stays as it was. failures() puts its
    // expected texts through here as well as its arguments, because some of them name the device.
    arguments.replaceInStrings(QStringLiteral("{device}"), path);
    return arguments;
}

// A prefix turns the program into an argument of another one: with {"setpriv", ...} the process
// started is setpriv, which gets the program's path and arguments after its own. The status in the
// result is then that of the prefix program, unless it replaces itself with the program by exec.
Ran run(const QStringList &arguments, const QByteArray &input = {}, const QStringList &prefix = {})
{
    return runToEnd(prefix + QStringList{QStringLiteral(SENDPROGRAM)} + arguments, input);
}

} // namespace

// Qt Test calls each private slot as a test; where a slot of the same name ending in _data stands
// beside it, that one fills a table first and the test runs once for each row. The tests share no
// state: those that need a device make their own, so they can run singly or in another order.
class SendProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void exchanges_data();
    void exchanges();
    void transcriptHasALineForEachExchange();
    void standardInputThatIsNotTextStopsTheRest();
    void lineTooLongIsRefusedBeforeItEnds();
    void failures_data();
    void failures();
    void failureIsToldInTheWindowsWords_data();
    void failureIsToldInTheWindowsWords();
    void goneAliasEndsTheRun();
    void asAnotherUser_data();
    void asAnotherUser();
    void commandLine_data();
    void commandLine();
    void speaksTheSystemsLanguage_data();
    void speaksTheSystemsLanguage();
    void signalClosesThePort_data();
    void signalClosesThePort();
    void exchangeCutByASignalIsInTheTranscript_data();
    void exchangeCutByASignalIsInTheTranscript();
    void readerThatGoesAwayIsMetOnceThePortIsClosed();
    void closedStreams_data();
    void closedStreams();
    void closedStreamsAreNeverTheLine();
    void everyRepeatsOnASteadyBeat();
    void everyEndsAtAFailureUnlessToldToGoOn_data();
    void everyEndsAtAFailureUnlessToldToGoOn();
    void signalEndsTheRounds();
};

// In these rows `input` is fed to standard input, `received` is all the device must get and `out`
// is standard output to the byte. The row with the longest command counts like this: e and its
// combining accent take 3 bytes, 510 of them 1530, and the CR makes 1531. Composed, each pair is
// the one Latin-1 byte 0xE9, so 510 bytes and CR LF fill the 512 of the transmit buffer exactly.
void SendProgramTest::exchanges_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("a query: its reply byte for byte, NUL and 0xFF included")
        << QStringList{"Q:BYTES"} << QByteArray() << QByteArray("Q:BYTES\r\n")
        << QByteArray("A\x00\xff\r\n", 5);
    QTest::newRow("a command: sent with CR LF, nothing written")
        << QStringList{"MOVE 1"} << QByteArray() << QByteArray("MOVE 1\r\n") << QByteArray();
    QTest::newRow("a query to a silent device: nothing written")
        << QStringList{"Q:SILENT"} << QByteArray() << QByteArray("Q:SILENT\r\n") << QByteArray();
    QTest::newRow("several commands, in order, each its own exchange")
        << QStringList{"Q:1", "SET 2", "I:3", "?:4"} << QByteArray()
        << QByteArray("Q:1\r\nSET 2\r\nI:3\r\n?:4\r\n") << QByteArray("Q:1 ok\r\nI:3 ok\r\n?:4 ok\r\n");
    // "-" is replaced by the input's lines where it stands, between Q:0 and Q:5. The four lines
    // are "Q:1", "SET 2", an empty one and "I:4"; the empty one still goes out, as a bare CR LF,
    // and the last counts although no line end follows it.
    QTest::newRow("standard input between commands: LF, CR LF, an empty line, no last line end")
        << QStringList{"Q:0", "-", "Q:5"} << QByteArray("Q:1\nSET 2\r\n\nI:4")
        << QByteArray("Q:0\r\nQ:1\r\nSET 2\r\n\r\nI:4\r\nQ:5\r\n")
        << QByteArray("Q:0 ok\r\nQ:1 ok\r\nI:4 ok\r\nQ:5 ok\r\n");
    // 1531 bytes: the most a line that can be sent may take.
    QTest::newRow("standard input: the longest command, each letter and its accent apart, CR LF")
        << QStringList{"-"} << QByteArray("e\xCC\x81").repeated(510) + "\r\n"
        << QByteArray(510, '\xE9') + "\r\n"
        << QByteArray();
    QTest::newRow("a command beginning with a dash, after --")
        << QStringList{"--", "-5", "Q:-"} << QByteArray() << QByteArray("-5\r\nQ:-\r\n")
        << QByteArray("Q:- ok\r\n");
    // The literals are split after \xB0 because C is a hexadecimal digit: written together, \xB0C
    // would be read as one escape.
    QTest::newRow("Latin-1 characters go out as one byte each")
        << QStringList{QStringLiteral("Q:25 \u00B0C")} << QByteArray()
        << QByteArray("Q:25 \xB0"
                      "C\r\n")
        << QByteArray("Q:25 \xB0"
                      "C ok\r\n");
    // The reply to Q:BYTES shows NUL as a code in brackets and 0xFF as its Latin-1 letter; its CR
    // LF becomes one newline and --visible adds another. Q:SILENT adds just that newline, which
    // makes three in a row, and SET 1, being no query, adds none. The output is UTF-8, while the
    // device still gets U+0085 as the single byte 0x85.
    QTest::newRow("--visible: every byte visible, a newline after each reply")
        << QStringList{"--visible", "Q:BYTES", "Q:SILENT", "SET 1", QStringLiteral("Q:\u0085")}
        << QByteArray() << QByteArray("Q:BYTES\r\nQ:SILENT\r\nSET 1\r\nQ:\x85\r\n")
        << QStringLiteral("A\u27E800\u27E9\u00FF\n\n\nQ:\u27E885\u27E9 ok\n\n").toUtf8();
}

void SendProgramTest::exchanges()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, out);
    SimulatedDevice device;
    device.setResponder(answer);

    const Ran done = run(QStringList{QStringLiteral("--device"), device.path()} + arguments, input);

    QVERIFY2(done.how == QProcess::NormalExit && done.status == 0, done.said());
    // Compared as raw bytes, since decoding the reply to Q:BYTES as text could hide a changed
    // 0xFF.
    QCOMPARE(done.out, out);
    QCOMPARE(done.err, QByteArray());
    // Retried instead of compared once: a command gets no answer, so the end of the program does
    // not prove that the device has already read its last bytes.
    QTRY_COMPARE(device.received(), received);
}

// --transcript: one line an exchange, in order, a refused one included, every
// byte written so that it can be read back.
void SendProgramTest::transcriptHasALineForEachExchange()
{
    SimulatedDevice device;
    device.setResponder(answer);

    // The three commands are a query with awkward bytes, a command holding the "<" that the
    // transcript uses for its own codes, and one with a character outside Latin-1, which is
    // refused.
    const Ran done = run({QStringLiteral("--device"), device.path(), QStringLiteral("--transcript"),
                          QStringLiteral("Q:BYTES"), QStringLiteral("SET <1>"), QStringLiteral("Q:\u20AC")},
                         {});

    // 65 comes from the third command alone; the two before it have been carried out by then.
    QVERIFY2(done.how == QProcess::NormalExit && done.status == 65, done.said());
    const QStringList lines = QString::fromUtf8(done.out).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4); // three, and nothing after the last line end
    QCOMPARE(lines.last(), QString());
    // Date, time and milliseconds, anchored at both ends so that the first field can hold nothing
    // else. Just the shape is checked, as the moment differs from run to run.
    const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
    QList<QStringList> fields;
    for (const QString &line : lines.first(3)) {
        fields << line.split(QLatin1Char('\t'));
        QVERIFY2(time.match(fields.last().first()).hasMatch(), qPrintable(line));
    }
    // Fields 1 and 2 are the same on each line. With --device there is no port number to give, so
    // "port -" stands in its place.
    const QStringList where{QStringLiteral("port -"), device.path()};
    const QStringList query = where
        + QStringList{QStringLiteral("sent Q:BYTES<0D><0A>"), QStringLiteral("received A<00>\u00FF<0D><0A>")};
    // The fields, parted by tabs, are 0 the time, 1 the port, 2 the device, 3 what was sent, 4
    // what was received and 5 the size and timing. The slice mid(1, 4) leaves out the first and
    // last, which change with the clock.
    QCOMPARE(fields[0].mid(1, 4), query);
    // The 5 bytes are A, NUL, 0xFF, CR and LF. The text is compared up to "after" because the time
    // that follows varies.
    QVERIFY2(fields[0].value(5).startsWith(QStringLiteral("5 bytes, first after ")), qPrintable(lines[0]));
    // "<" is written as <3C>, so that a "<" in the transcript is a code's beginning and never the
    // device's own character; ">" needs no such care. The slice here runs to the end of the line,
    // which proves that a command has no field for a reply.
    const QStringList command = where + QStringList{QStringLiteral("sent SET <3C>1><0D><0A>")};
    QCOMPARE(fields[1].mid(1), command);
    // A refused command was never turned into bytes, so it shows no <0D><0A>, and its bad
    // character appears by code point instead of by byte value.
    const QStringList refused = where + QStringList{QStringLiteral("not sent Q:<U+20AC>")};
    QCOMPARE(fields[2].mid(1, 3), refused);
    QVERIFY2(fields[2].value(4).startsWith(QStringLiteral("failed: The command holds the character")),
             qPrintable(lines[2]));
    QTRY_COMPARE(device.received(), QByteArray("Q:BYTES\r\nSET <1>\r\n"));
}

// A byte that is not UTF-8 would reach the device as U+FFFD, a character the
// input never held: the line is refused as what it is.
void SendProgramTest::standardInputThatIsNotTextStopsTheRest()
{
    SimulatedDevice device;
    device.setResponder(answer);

    const Ran done = run({QStringLiteral("--device"), device.path(), QStringLiteral("-")},
                         QByteArray("Q:1\nQ:a\xE9\nQ:3\n"));

    // 74, the status for failed input or output, and not the 65 of a refused command: the input
    // could not be read as text, so there was no command to refuse.
    QVERIFY2(done.how == QProcess::NormalExit && done.status == 74, done.said());
    QCOMPARE(done.out, QByteArray("Q:1 ok\r\n"));
    QCOMPARE(QString::fromUtf8(done.err),
             QStringLiteral("sample-program-send: cannot read standard input: line 2 is not UTF-8 text\n"));
    // One look is enough here: the reply to Q:1 has been printed, so the device had that line, and
    // Q:3 must not follow it.
    QCOMPARE(device.received(), QByteArray("Q:1\r\n"));
}

// A line longer than any command can be is refused once that many bytes are
// in, not when it ends: here it never does, and its writer keeps the pipe open.
void SendProgramTest::lineTooLongIsRefusedBeforeItEnds()
{
    SimulatedDevice device;
    device.setResponder(answer);
    QProcess program;
    program.start(QStringLiteral(SENDPROGRAM),
                  {QStringLiteral("--device"), device.path(), QStringLiteral("-")});
    QVERIFY(program.waitForStarted());
    // The input is one good line and then 65536 bytes with no newline, far beyond the 1531 that
    // the longest command can take. The write channel is deliberately left open: a program that
    // waited for the end of the line would wait for ever.
    program.write("Q:1\n" + QByteArray(1 << 16, 'x'));

    // QProcess keeps the written bytes in a buffer and passes them on while it waits here. The
    // limit of 10 s turns a program that is still reading into a failed test.
    QVERIFY2(program.waitForFinished(10'000), "still reading the line");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // 65, as for other commands that are refused, even though the end of this one was never seen.
    QCOMPARE(program.exitCode(), 65);
    QCOMPARE(program.readAllStandardOutput(), QByteArray("Q:1 ok\r\n"));
    // The whole text is compared, because it must tell which line of the input was too long and
    // give both limits: 1531 bytes as read and 512 as sent.
    QCOMPARE(
        QString::fromUtf8(program.readAllStandardError()),
        QStringLiteral("sample-program-send: The command on line 2 of standard input is too long to send: "
                       "it is longer than 1531 bytes, and the transmit buffer holds 512 with CR LF. "
                       "Nothing of it was sent.\n"));
    QCOMPARE(device.received(), QByteArray("Q:1\r\n"));
}

void SendProgramTest::failures_data()
{
    // "held": the line holds CTS off; "taken": another program has the port.
    QTest::addColumn<QString>("line");
    // "{device}" in a row's arguments and in its expected texts is replaced by failures(), since
    // the path is known only once the device has been made.
    QTest::addColumn<QStringList>("arguments");
    // The statuses have the meanings of sysexits.h: 65 for a refused command, 66 for no such
    // device, 69 for a device that cannot serve as a port, 74 for an error on the line and 75 for
    // a port in use, where a later try may succeed.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("out");
    // Fragments that must all occur in standard error. Whole texts would not do, as some reports
    // name things that differ between machines, such as the ports there are or a process number.
    QTest::addColumn<QStringList>("says");
    QTest::newRow("a refused command stops the rest")
        << "" << QStringList{"--device", "{device}", "Q:1", QStringLiteral("Q:5 \u20AC"), "Q:3"} << 65
        << QByteArray("Q:1\r\n") << QByteArray("Q:1 ok\r\n")
        << QStringList{
               QStringLiteral("sample-program-send: The command holds the character \"\u20AC\" (U+20AC)"),
               "Nothing was sent.", "{device}: U+20AC is outside Latin-1"};
    // The input that failures() supplies begins with 511 letters x: with CR LF that is 513 bytes,
    // one more than the buffer's 512. Neither the input's second line, Q:2, nor the argument Q:3
    // may be sent after it.
    QTest::newRow("a refused command in standard input stops the rest")
        << "" << QStringList{"--device", "{device}", "-", "Q:3"} << 65 << QByteArray() << QByteArray()
        << QStringList{"The command is too long to send. Nothing was sent.", "513 bytes with CR LF"};
    // Sent as it is, the CR inside would end the line early at the device and make two commands of
    // one.
    QTest::newRow("a line break is refused")
        << "" << QStringList{"--device", "{device}", "SET 1\rSET 2"} << 65 << QByteArray() << QByteArray()
        << QStringList{"line break", "Nothing was sent."};
    QTest::newRow("no such device, with the ports there are")
        << "" << QStringList{"--device", "/nonexistent/ttyUSB9", "Q:1"} << 66 << QByteArray() << QByteArray()
        << QStringList{"sample-program-send: /nonexistent/ttyUSB9 does not exist on this computer.", "ports",
                       "/nonexistent/ttyUSB9: No such file or directory"};
    // Port 99 falls back to /dev/ttyS98, one lower, because the system counts its serial ports
    // from 0. The row relies on a machine that has neither /dev/com99 nor a usable /dev/ttyS98.
    QTest::newRow("--port names /dev/com<N>, else /dev/ttyS<N-1>")
        << "" << QStringList{"--port", "99", "Q:1"} << 66 << QByteArray() << QByteArray()
        << QStringList{"Serial Port 99 (/dev/ttyS98): "};
    // /dev/null exists and can be opened, so this reaches the step after opening, where the
    // program asks whether it has a serial line. That is why the status is 69 and not 66.
    QTest::newRow("not a serial port")
        << "" << QStringList{"--device", "/dev/null", "Q:1"} << 69 << QByteArray() << QByteArray()
        << QStringList{"This device is not a serial port.", "/dev/null: "};
    // The partial reply goes to standard output although the exchange fails, so a caller sees both
    // the bytes and status 74. Q:2 is not tried.
    QTest::newRow("the line lost during a query: what came before is its reply")
        << "" << QStringList{"--device", "{device}", "Q:VANISH", "Q:2"} << 74 << QByteArray("Q:VANISH\r\n")
        << QByteArray("part") << QStringList{"The connection to the device was lost"};
    QTest::newRow("CTS held off") << "held" << QStringList{"--device", "{device}", "SET 1", "Q:2"} << 74
                                  << QByteArray() << QByteArray()
                                  << QStringList{"did not raise CTS (clear to send)"};
    // The fragment stops before the process number, which is a new one on each run.
    QTest::newRow("another program has the port")
        << "taken" << QStringList{"--device", "{device}", "Q:1"} << 75 << QByteArray() << QByteArray()
        << QStringList{"Another program, portclient (process ", "Close the port there"};
}

void SendProgramTest::failures()
{
    QFETCH(QString, line);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, out);
    QFETCH(QStringList, says);
    SimulatedDevice device;
    device.setResponder(answer);
    // The hold has to be in place before the program starts, or the command could leave before it.
    if (line == QLatin1String("held"))
        device.holdBack();
    // Declared outside the if so that the other holder of the port lives until the test ends;
    // inside it, the port would be free again before the program started.
    std::optional<PortHolder> other;
    if (line == QLatin1String("taken")) {
        other.emplace(device.path(), QStringLiteral("qt"));
        // Checked first, for without a port that is really held the program would succeed and the
        // row would fail for a misleading reason.
        QVERIFY2(other->holding(), other->said().constData());
    }

    // Each row gets this input, but only the one with "-" among its arguments reads it.
    const Ran done =
        run(withDevice(arguments, device.path()), QString(511, QLatin1Char('x')).toLatin1() + "\nQ:2\n");

    QVERIFY2(done.how == QProcess::NormalExit && done.status == status, done.said());
    QCOMPARE(done.out, out);
    const QString err = QString::fromUtf8(done.err);
    for (const QString &part : withDevice(says, device.path()))
        QVERIFY2(err.contains(part), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(part, err)));
    // The operator's one text: the sentence first, the port and the reason last.
    QVERIFY2(err.startsWith(QLatin1String("sample-program-send: ")) && err.endsWith(QLatin1Char('\n')),
             qPrintable(err));
    // The line is let go before the last comparison, so that CTS no longer keeps anything from the
    // device.
    device.release();
    QTRY_COMPARE(device.received(), received);
}

void SendProgramTest::failureIsToldInTheWindowsWords_data()
{
    QTest::addColumn<QString>("device"); // empty: by port number
    QTest::addColumn<qint16>("portNumber");
    QTest::newRow("no such device") << "/nonexistent/ttyUSB9" << qint16(0);
    QTest::newRow("not a serial port") << "/dev/null" << qint16(0);
    QTest::newRow("no such port, with the rule lines for it") << "" << qint16(99);
}

// Standard error holds exactly what the window's dialog says, after the program's name.
void SendProgramTest::failureIsToldInTheWindowsWords()
{
    QFETCH(QString, device);
    QFETCH(qint16, portNumber);
    // The function maps a port number to a path; here it ignores the number and gives the row's
    // device, as --device does. Without one, SerialPort applies its own rule for numbers, as
    // --port does.
    SerialPort port = device.isEmpty() ? SerialPort() : SerialPort([device](qint16) { return device; });
    // The expected text is produced in the test's own process, for the same port and command. So
    // the test holds the program to the wording that the shared code gives today, and a change of
    // that wording needs no change here.
    const auto error = failureOf(port, portNumber, QStringLiteral("Q:1"));
    QVERIFY2(error, "no error");

    const Ran done = run(device.isEmpty() ? QStringList{"--port", QString::number(portNumber), "Q:1"}
                                          : QStringList{"--device", device, "Q:1"});

    // Compared whole, unlike in failures(): the one difference allowed is the program's name in
    // front and the newline at the end.
    QCOMPARE(QString::fromUtf8(done.err), QStringLiteral("sample-program-send: %1\n").arg(error->report()));
}

// An alias that led to the device at the last exchange and is gone at the next
// (the adapter pulled mid-run) ends the run with no such port.
void SendProgramTest::goneAliasEndsTheRun()
{
    SimulatedDevice device;
    device.setResponder(answer);
    QTemporaryDir dir;
    const QString alias = dir.filePath(QStringLiteral("com1"));
    // The program is given a symbolic link and not the device itself, so the name can vanish while
    // the device stays.
    QVERIFY(QFile::link(device.path(), alias));
    QProcess program;
    program.start(QStringLiteral(SENDPROGRAM), {QStringLiteral("--device"), alias, QStringLiteral("-")});
    QVERIFY(program.waitForStarted());
    program.write("MOVE 10\n");
    // The first exchange must have used the alias before it is removed. Without this wait the
    // alias could be gone at the start, and the program would have no last exchange to speak of.
    QTRY_COMPARE(device.received(), QByteArray("MOVE 10\r\n"));
    // This removes the link alone; the simulated device behind it stays up and could still receive
    // MOVE 20.
    QVERIFY(QFile::remove(alias));
    program.write("MOVE 20\n");
    // Ends the input, so that a program that wrongly went on would finish instead of waiting for a
    // third line.
    program.closeWriteChannel();
    QVERIFY(program.waitForFinished(20'000));

    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitCode(), 66);
    const QString stood = QStringLiteral("%1 \u2192 %2").arg(alias, device.path());
    // Both placeholders occur twice: %1 is the alias with what it led to, %2 the alias alone. They
    // are filled by one call to arg, in a single pass, so a percent sign in a path cannot be taken
    // for a placeholder.
    QCOMPARE(err,
             QStringLiteral("sample-program-send: At its last exchange this port stood for %1, and %2 is "
                            "gone now: is the adapter unplugged? Nothing was sent. Plug it back in: the "
                            "port uses it again as soon as %2 is back. Or name another device with "
                            "--device.\n\n%1: No such file or directory\n")
                 .arg(stood, alias));
    QCOMPARE(device.received(), QByteArray("MOVE 10\r\n"));
}

void SendProgramTest::asAnotherUser_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("staleLock"); // a lock file root left behind
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    // With 0600 the device belongs to root and the open itself is denied. With 0666 in the next
    // row the open would be allowed, so that the lock file is what stands in the way.
    QTest::newRow("permission denied") << 0600 << false << 77 << "only its owner, root, may";
    QTest::newRow("a stale lock file the user may not remove") << 0666 << true << 75 << "(sudo rm ";
}

// The program run by the unprivileged user 65534, on a device root set up.
void SendProgramTest::asAnotherUser()
{
    QFETCH(int, mode);
    QFETCH(bool, staleLock);
    QFETCH(int, status);
    QFETCH(QString, says);
    // Both the change of the device's mode for another user and setpriv's change of identity need
    // root, so without it the test is skipped and not failed.
    if (::geteuid() != 0)
        QSKIP("only root can run the program as another user");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv is not installed");
    SimulatedDevice device;
    device.setResponder(answer);
    QVERIFY(::chmod(QFile::encodeName(device.path()).constData(), mode_t(mode)) == 0);
    const LockFile lock = lockFileOf(device.path());
    // The lock must not exist yet: the guard below removes it by path, and must not remove one
    // that belongs to somebody else.
    QVERIFY2(!lock.path.isEmpty() && !lock.exists, qPrintable(lock.path));
    const auto removeLock = qScopeGuard([&lock] { QFile::remove(lock.path); });
    // A lock is stale when its process is gone. The test gets such a process number honestly, by
    // running `true` and waiting for its end.
    if (staleLock) {
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted());
        // Read before the wait, because QProcess no longer has a process number once the process
        // has finished.
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        QFile file(lock.path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is that of a QLockFile: process number, program name and host name, a line
        // each. The host name has to be this machine's, since a process number can be checked only
        // where it was given. The file is closed at the end of this block, so all of it is on disk
        // before the program looks.
        file.write(QByteArray::number(pid) + "\nsample-program-send\n"
                   + QSysInfo::machineHostName().toLocal8Bit() + '\n');
    }
    // The groups are cleared as well as the user and group changed: a supplementary group kept
    // from root could still open doors that the test wants shut.
    const QStringList nobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                             QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};

    const Ran done = run({QStringLiteral("--device"), device.path(), QStringLiteral("Q:1")}, {}, nobody);

    // 126 and 127 are the statuses by which a launcher says that it could not run or find its
    // program. That happens when the build lies in a directory closed to this user, and says
    // nothing about the program.
    if (done.status == 126 || done.status == 127)
        QSKIP(qPrintable(QStringLiteral("the unprivileged user cannot run the program: ") + done.err));
    QVERIFY2(done.how == QProcess::NormalExit && done.status == status, done.said());
    QVERIFY2(done.err.contains(says.toUtf8()), done.said());
    QCOMPARE(device.received(), QByteArray());
}

void SendProgramTest::commandLine_data()
{
    // `out` and `err` list fragments that must occur. An empty list is a check too: commandLine()
    // then wants that stream to be empty.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");
    // The newline in front makes sure that the usage begins a line of its own, after the error.
    const QString usage = QStringLiteral("\nUsage: ");
    QTest::newRow("--help: the options and the exit statuses")
        << QStringList{"--help"} << 0
        << QStringList{"Usage: ",
                       "--port <N>",
                       "--device <PATH>",
                       "--visible",
                       "Exit status:",
                       "\n  65   a command was refused",
                       "\n  75   another program has the port"}
        << QStringList();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringList{"sample-program-send 1.0.0\n"}
                               << QStringList();
    QTest::newRow("an unknown option")
        << QStringList{"--bogus", "Q:1"} << 64 << QStringList()
        << QStringList{"sample-program-send: Unknown option 'bogus'.\n", usage};
    QTest::newRow("no COMMAND") << QStringList{"--port", "1"} << 64 << QStringList()
                                << QStringList{"sample-program-send: No COMMAND given.\n", usage};
    // Port numbers are kept in a qint16, hence the upper end 32767. This row and the next lie just
    // outside the range, one on each side.
    QTest::newRow("port 0") << QStringList{"--port", "0", "Q:1"} << 64 << QStringList()
                            << QStringList{"a port number from 1 to 32767, not \"0\"", usage};
    QTest::newRow("a port number too large for the window")
        << QStringList{"--port", "32768", "Q:1"} << 64 << QStringList() << QStringList{"not \"32768\""};
    QTest::newRow("a port that is no number")
        << QStringList{"--port", "COM2", "Q:1"} << 64 << QStringList() << QStringList{"not \"COM2\""};
    // Qt alone would say "Unknown options: 1, 0."
    QTest::newRow("a command beginning with a dash, without --")
        << QStringList{"-10"} << 64 << QStringList()
        << QStringList{"sample-program-send: \"-10\" is not an option. A COMMAND that begins with a dash "
                       "needs -- before it: sample-program-send -- -10\n",
                       usage};
    // The suggestion must work when pasted into a shell: -- goes just before the first command
    // that begins with a dash, the options stay in front of it, and -5 STEP is quoted because of
    // its space.
    QTest::newRow("a command beginning with a dash after options, without --")
        << QStringList{"--port", "1", "-5 STEP", "Q:1"} << 64 << QStringList()
        << QStringList{"needs -- before it: sample-program-send --port 1 -- '-5 STEP' Q:1\n"};
    // 70000 is above 65535, the highest TCP port, so the address is refused as a usage error
    // before any connection is tried.
    QTest::newRow("a network port number out of range")
        << QStringList{"--device", "rfc2217://host:70000", "Q:1"} << 64 << QStringList()
        << QStringList{
               "sample-program-send: --device: The port number 70000 of \"rfc2217://host:70000\" is out "
               "of range",
               usage};
    QTest::newRow("both a port and a device")
        << QStringList{"--port", "1", "--device", "/dev/ttyS0", "Q:1"} << 64 << QStringList()
        << QStringList{"--port and --device cannot be given together", usage};
    QTest::newRow("--every shorter than a query can take")
        << QStringList{"--every", "0.1", "Q:1"} << 64 << QStringList()
        << QStringList{"--every takes seconds from 0.2 to 86400, not \"0.1\"", usage};
    QTest::newRow("--every that is no number")
        << QStringList{"--every", "1s", "Q:1"} << 64 << QStringList() << QStringList{"not \"1s\""};
    // Standard input can be read through only once, so there would be nothing left for a second
    // round.
    QTest::newRow("--every over standard input") << QStringList{"--every", "1", "-"} << 64 << QStringList()
                                                 << QStringList{"--every cannot repeat standard input"};
    QTest::newRow("--count without --every") << QStringList{"--count", "3", "Q:1"} << 64 << QStringList()
                                             << QStringList{"--count goes with --every"};
    QTest::newRow("--keep-going without --every or --check")
        << QStringList{"--keep-going", "Q:1"} << 64 << QStringList()
        << QStringList{"--keep-going goes with --every or --check"};
    // The files named in these rows are never made: the options are refused for the way they are
    // combined, whatever the files hold.
    QTest::newRow("--check with a COMMAND")
        << QStringList{"--check", "a.check", "Q:1"} << 64 << QStringList()
        << QStringList{"--check takes its commands from its FILE, not \"Q:1\""};
    QTest::newRow("--check and --save-check")
        << QStringList{"--check", "a.check", "--save-check", "b.check", "Q:1"} << 64 << QStringList()
        << QStringList{"--check and --save-check cannot be given together"};
    QTest::newRow("--save-check without a COMMAND")
        << QStringList{"--save-check", "b.check"} << 64 << QStringList() << QStringList{"No COMMAND given"};
    QTest::newRow("--check with --transcript")
        << QStringList{"--check", "a.check", "--transcript"} << 64 << QStringList()
        << QStringList{"--visible, --transcript and --every do not go with them"};
    QTest::newRow("--save-check with --every")
        << QStringList{"--save-check", "b.check", "--every", "1", "Q:1"} << 64 << QStringList()
        << QStringList{"--visible, --transcript and --every do not go with them"};
    QTest::newRow("--count 0") << QStringList{"--every", "1", "--count", "0", "Q:1"} << 64 << QStringList()
                               << QStringList{"--count takes a number from 1 up, not \"0\""};
}

void SendProgramTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);

    const Ran done = run(arguments);

    QVERIFY2(done.how == QProcess::NormalExit && done.status == status, done.said());
    // The answer asked for goes to standard output, a usage error to standard error alone.
    QCOMPARE(done.out.isEmpty(), out.isEmpty());
    // Equal emptiness on both streams means that a usage error leaves standard output untouched,
    // where a script might take it for a device's reply.
    QCOMPARE(done.err.isEmpty(), err.isEmpty());
    for (const QString &part : out)
        QVERIFY2(done.out.contains(part.toUtf8()), done.said());
    for (const QString &part : err)
        QVERIFY2(done.err.contains(part.toUtf8()), done.said());
    // Three line ends at most, so that the full help text cannot slip in behind an error and push
    // it off the screen.
    if (!err.isEmpty())
        QVERIFY2(done.err.count('\n') <= 3, done.said()); // one line, the usage, a pointer to --help
}

void SendProgramTest::signalClosesThePort_data()
{
    // The rows cross two situations: `held` has the program inside an exchange with the port open
    // and its command stuck, while the others have it idle between exchanges.
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("held"); // else waiting for standard input, the port closed
    QTest::newRow("SIGTERM while the line holds the command back") << SIGTERM << true;
    QTest::newRow("SIGINT while the line holds the command back") << SIGINT << true;
    QTest::newRow("SIGHUP while the line holds the command back") << SIGHUP << true;
    QTest::newRow("SIGTERM while waiting for the next line of standard input") << SIGTERM << false;
    // And every other signal that ends a process, as a script or a shell may send them.
    QTest::newRow("SIGQUIT (Ctrl+\\) while the line holds the command back") << SIGQUIT << true;
    QTest::newRow("SIGPIPE while the line holds the command back") << SIGPIPE << true;
    QTest::newRow("SIGUSR1 while the line holds the command back") << SIGUSR1 << true;
    QTest::newRow("SIGALRM (timeout -s ALRM) while the line holds the command back") << SIGALRM << true;
    // SIGRTMIN is found at run time and is no constant, which suits a table filled at run time.
    QTest::newRow("a real-time signal while the line holds the command back") << SIGRTMIN + 2 << true;
    QTest::newRow("SIGUSR2 while waiting for the next line of standard input") << SIGUSR2 << false;
}

void SendProgramTest::signalClosesThePort()
{
    QFETCH(int, signal);
    QFETCH(bool, held);
    SimulatedDevice device;
    device.setResponder(answer);
    if (held)
        device.holdBack();
    const LockFile lock = lockFileOf(device.path());
    QVERIFY2(!lock.path.isEmpty() && !lock.exists, qPrintable(lock.path));

    QProcess program;
    // SIGQUIT dumps core: none is left behind by the test.
    program.setChildProcessModifier([] {
        // This runs in the child between fork and exec, so the limit applies to the program and
        // leaves the test's own process alone.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    program.start(
        QStringLiteral(SENDPROGRAM),
        {QStringLiteral("--device"), device.path(), held ? QStringLiteral("SET 1") : QStringLiteral("-")});
    QVERIFY(program.waitForStarted());
    if (held) {
        // Inside the exchange: the port is open and locked.
        QTRY_VERIFY_WITH_TIMEOUT(lockFileOf(device.path()).exists, 5000);
    } else {
        // A complete first exchange brings the program to the state this row is about. The channel
        // stays open afterwards, so the program has to wait for another line.
        program.write("Q:1\n");
        QTRY_COMPARE(device.received(), QByteArray("Q:1\r\n"));
        // Its reply is out: the exchange is over and the program waits for the next line.
        QTRY_COMPARE(program.bytesAvailable(), qint64(8));
        // The 8 bytes awaited above are exactly "Q:1 ok" and CR LF; reading them here proves that
        // the reply was written out before the signal.
        QCOMPARE(program.readAllStandardOutput(), QByteArray("Q:1 ok\r\n"));
    }
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(10'000));

    // Ended by the signal itself, as the shell expects (status 128 + signal).
    QVERIFY2(program.exitStatus() == QProcess::CrashExit && program.exitCode() == signal,
             qPrintable(QStringLiteral("exit status %1, code %2: %3")
                            .arg(QString::number(program.exitStatus()), QString::number(program.exitCode()),
                                 QString::fromUtf8(program.readAllStandardError()))));
    // lockFileOf is called again because `lock` describes the moment before the start.
    QVERIFY2(!lockFileOf(device.path()).exists, qPrintable(lock.path));
    // The held command was discarded, not left to go out later.
    device.release();
    // A fixed wait, since the comparison below expects no further bytes and would hold at once: 50
    // ms give a command left in a buffer time to show up.
    QTest::qWait(50);
    QCOMPARE(device.received(), held ? QByteArray() : QByteArray("Q:1\r\n"));
}

void SendProgramTest::exchangeCutByASignalIsInTheTranscript_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("held");
    // A command whose bytes had left counts as sent even though the signal cut its exchange; one
    // that CTS kept back counts as not sent. The line must say which, since it tells the reader
    // whether the device may have acted.
    QTest::addColumn<QString>("line"); // what the line says the command did
    QTest::newRow("SIGTERM during a query's pause") << SIGTERM << "Q:1" << false << "sent Q:1<0D><0A>";
    QTest::newRow("SIGINT during a query's pause") << SIGINT << "Q:1" << false << "sent Q:1<0D><0A>";
    QTest::newRow("SIGTERM while the line holds the command back")
        << SIGTERM << "SET 1" << true << "not sent SET 1<0D><0A>";
}

void SendProgramTest::exchangeCutByASignalIsInTheTranscript()
{
    QFETCH(int, signal);
    QFETCH(QString, command);
    QFETCH(bool, held);
    QFETCH(QString, line);
    SimulatedDevice device;
    device.setResponder(answer);
    if (held)
        device.holdBack();
    QProcess program;
    // The pause is 0.1 s: a run that ended before the signal came is tried again.
    for (int tries = 5; tries > 0; --tries) {
        // A new run for each try, with the same device, so the lines that the device has received
        // add up over the tries.
        program.start(QStringLiteral(SENDPROGRAM),
                      {QStringLiteral("--transcript"), QStringLiteral("--device"), device.path(), command});
        QVERIFY(program.waitForStarted());
        if (held) {
            QTRY_VERIFY_WITH_TIMEOUT(lockFileOf(device.path()).exists, 5000);
        } else {
            // The command is at the device: the program is in the pause.
            const qsizetype before = device.received().size();
            // Growth is compared with the size before, as earlier tries have left their lines
            // there. The loop looks every 0.1 ms and not by QTRY_VERIFY, whose longer steps could
            // use up much of the 0.1 s pause in which the signal has to land.
            for (QDeadlineTimer deadline(5000); device.received().size() == before && !deadline.hasExpired();)
                QThread::usleep(100);
        }
        ::kill(pid_t(program.processId()), signal);
        QVERIFY(program.waitForFinished(10'000));
        // CrashExit is how QProcess reports an end by a signal. A normal end means that the signal
        // came too late, and the loop tries again, five times at most.
        if (program.exitStatus() == QProcess::CrashExit)
            break;
    }
    QVERIFY2(program.exitStatus() == QProcess::CrashExit && program.exitCode() == signal,
             program.readAllStandardError());

    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2); // one, ended
    const QStringList fields = lines.first().split(QLatin1Char('\t'));
    // The port, the device and the fate of the command; the time in front of them is left out
    // because it varies.
    QCOMPARE(fields.mid(1, 3), (QStringList{QStringLiteral("port -"), device.path(), line}));
    // Never both sent and not sent.
    QCOMPARE(fields.filter(QRegularExpression(QStringLiteral("^(not )?sent "))).size(), 1);
    // sigabbrev_np is a glibc function that gives the name without its prefix, for example "TERM"
    // for SIGTERM, which is why the expected text supplies the "SIG".
    const QString name = QString::fromLatin1(sigabbrev_np(signal));
    QVERIFY2(fields.last().startsWith(
                 QStringLiteral("failed: The program was ended by SIG%1 during the exchange. (").arg(name)),
             qPrintable(lines.first()));
    if (held) {
        device.release();
        QTest::qWait(50);
        QCOMPARE(device.received(), QByteArray());
    }
}

// `| head -c1`: the second reply meets a closed pipe, and the program ends as
// SIGPIPE ends it, with the port already closed and its lock file gone. The
// second command comes from standard input only once no reader is left.
void SendProgramTest::readerThatGoesAwayIsMetOnceThePortIsClosed()
{
    SimulatedDevice device;
    device.setResponder(answer);
    const QTemporaryDir scratch;
    const QString gone = scratch.filePath(QStringLiteral("gone"));

    // Since bash is run with -c, the program's path becomes $0 and the arguments $1 onwards; shift
    // takes off the marker file's path and leaves the program's own. After head has taken one
    // byte, the reading shell itself still holds the pipe, so exec <&- closes it before the marker
    // appears. Only then does the first part of the pipeline supply Q:2. PIPESTATUS[1] is the
    // status of the middle part, the program.
    const Ran done =
        run({gone, QStringLiteral("--device"), device.path(), QStringLiteral("Q:1"), QStringLiteral("-")}, {},
            {QStringLiteral("bash"), QStringLiteral("-c"),
             QStringLiteral("gone=$1; shift; (until [ -e \"$gone\" ]; do sleep 0.01; done; echo Q:2) "
                            "| \"$0\" \"$@\" | { head -c1; exec <&-; touch \"$gone\"; }; "
                            "echo \" ${PIPESTATUS[1]}\"")});

    // This 0 is the status of bash, whose last command is an echo; the program's own status is in
    // the output.
    QVERIFY2(done.how == QProcess::NormalExit && done.status == 0, done.said());
    // "Q" is the single byte that head let through, and the number is the program's status as a
    // shell tells it: SIGPIPE is 13, so 128 + 13 gives "Q 141".
    QCOMPARE(done.out, QByteArray("Q %1\n").replace("%1", QByteArray::number(128 + SIGPIPE)));
    QCOMPARE(done.err, QByteArray());
    // Q:2 did reach the device: the second exchange was carried out in full and the failure came
    // in writing its reply.
    QCOMPARE(device.received(), QByteArray("Q:1\r\nQ:2\r\n"));
    QVERIFY(!lockFileOf(device.path()).exists);
}

void SendProgramTest::closedStreams_data()
{
    // redirect: what the shell does to the program's streams before it starts it.
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("err");
    // SET 1 stands before "-" and is not sent either: that the input is closed is found before the
    // first exchange, so a run that cannot be finished is not begun.
    QTest::newRow("standard input closed, commands from it: nothing is sent")
        << "<&-" << QStringList{"SET 1", "-"} << 74 << QByteArray()
        << QByteArray("sample-program-send: cannot read standard input: it is closed\n");
    QTest::newRow("standard input closed, not needed")
        << "<&-" << QStringList{"SET 1"} << 0 << QByteArray("SET 1\r\n") << QByteArray();
    // Unlike a closed input, a closed output is no reason to stop until there is something to
    // write. SET 1 and Q:1 are carried out, the reply to Q:1 cannot be written, and Q:2 is not
    // sent.
    QTest::newRow("standard output closed, a reply to write")
        << ">&-" << QStringList{"SET 1", "Q:1", "Q:2"} << 74 << QByteArray("SET 1\r\nQ:1\r\n")
        << QByteArray("sample-program-send: cannot write to standard output: it is closed\n");
    QTest::newRow("standard output closed, nothing to write")
        << ">&-" << QStringList{"SET 1", "Q:SILENT"} << 0 << QByteArray("SET 1\r\nQ:SILENT\r\n")
        << QByteArray();
    QTest::newRow("--version with standard output closed")
        << ">&-" << QStringList{"--version"} << 74 << QByteArray()
        << QByteArray("sample-program-send: cannot write to standard output: it is closed\n");
    // /dev/full can be opened, but each write to it fails for lack of space, so these rows test
    // the error of the write itself and not that of a closed stream.
    QTest::newRow("--help to a full disk")
        << ">/dev/full" << QStringList{"--help"} << 74 << QByteArray()
        << QByteArray("sample-program-send: cannot write to standard output: No space left on device\n");
    QTest::newRow("--version to a full disk")
        << ">/dev/full" << QStringList{"--version"} << 74 << QByteArray()
        << QByteArray("sample-program-send: cannot write to standard output: No space left on device\n");
    QTest::newRow("a reply to a full disk")
        << ">/dev/full" << QStringList{"Q:1", "Q:2"} << 74 << QByteArray("Q:1\r\n")
        << QByteArray("sample-program-send: cannot write to standard output: No space left on device\n");
}

// Started with a stream closed, the program never hands the stream's number to
// the port or anything else, and says so where the stream was needed.
void SendProgramTest::closedStreams()
{
    QFETCH(QString, redirect);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, err);
    SimulatedDevice device;
    device.setResponder(answer);
    // Rows that begin with an option are --help and --version, which use no port; the others need
    // the simulated device put in front of their commands.
    const QStringList options = arguments.first().startsWith(QLatin1String("--"))
        ? QStringList()
        : QStringList{"--device", device.path()};

    // The redirection is pasted into the script because it is shell syntax and would be an
    // ordinary word if passed as an argument. With exec the shell becomes the program, so the
    // status is the program's own.
    const Ran done = run(
        options + arguments, {},
        {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" %1").arg(redirect)});

    QVERIFY2(done.how == QProcess::NormalExit && done.status == status, done.said());
    // Empty in every row: standard output is closed or led to /dev/full, or the commands have
    // nothing to write.
    QCOMPARE(done.out, QByteArray());
    QCOMPARE(done.err, err);
    QTRY_COMPARE(device.received(), received);
}

// Started with all three closed, the program holds /dev/null on them while it
// has the port open: a reply or a warning can never go onto the line.
void SendProgramTest::closedStreamsAreNeverTheLine()
{
    SimulatedDevice device;
    // Holding the line keeps the program inside its exchange, with the port open, for as long as
    // the test looks at it. No responder is needed, as the query never gets out.
    device.holdBack();
    QProcess program;
    // With exec the process number stays the same, so the one QProcess knows is the program's own
    // and can be used for /proc and for the signal.
    program.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" <&- >&- 2>&-"),
                   QStringLiteral(SENDPROGRAM), QStringLiteral("--device"), device.path(),
                   QStringLiteral("Q:1")});
    QVERIFY(program.waitForStarted());
    // Ended as a script would end it, so that its port closes whatever the outcome.
    const auto end = qScopeGuard([&program] {
        ::kill(pid_t(program.processId()), SIGTERM);
        program.waitForFinished(10'000);
    });
    // The lock file shows that the port is open; looked at sooner, the streams might not be in the
    // state that matters.
    QTRY_VERIFY_WITH_TIMEOUT(lockFileOf(device.path()).exists, 5000);
    for (int stream = 0; stream <= 2; ++stream) {
        // /proc lists each open descriptor as a link to what it is open on. A descriptor left
        // closed would have no link and give an empty string, and one that the port had taken
        // would give the device's path.
        const QString held =
            QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(program.processId()).arg(stream));
        QCOMPARE(held, QStringLiteral("/dev/null"));
    }
}

void SendProgramTest::speaksTheSystemsLanguage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");
    // The expected words come from several sources: the program's translations, Qt's and, further
    // down, the C library's. The rows need the German texts of all of them to be present on the
    // machine.
    QTest::newRow("--help: Qt's headings, the options, the exit statuses")
        << QStringList{"--help"} << 0
        << QStringList{"Aufruf: ", "Optionen:", "Sendet jeden Befehl (COMMAND)",
                       "Exit-Status:", "\n  65   ein Befehl wurde abgelehnt"}
        << QStringList();
    QTest::newRow("a usage error") << QStringList{"--port", "1"} << 64 << QStringList()
                                   << QStringList{"sample-program-send: Kein COMMAND angegeben.\nAufruf: "};
    QTest::newRow("a command beginning with a dash")
        << QStringList{"-10"} << 64 << QStringList()
        << QStringList{"sample-program-send: „-10“ ist keine Option. Ein COMMAND, der mit einem Bindestrich "
                       "beginnt, braucht -- davor: sample-program-send -- -10\n"};
    QTest::newRow("a missing device: the sentence, and Qt's reason")
        << QStringList{"--device", "/dev/no-such-serial-port", "Q:1"} << 66 << QStringList()
        << QStringList{
               "/dev/no-such-serial-port existiert auf diesem Computer nicht.",
               "/dev/no-such-serial-port: Die Datei oder das Verzeichnis konnte nicht gefunden werden"};
    // Here the path exists but is a directory, so the status is 69 as for /dev/null, and the
    // reason after the colon is the system's own text.
    QTest::newRow("a directory: the sentence, and the system's reason")
        << QStringList{"--device", "{dir}", "Q:1"} << 69 << QStringList()
        << QStringList{"Dieses Gerät ist keine serielle Schnittstelle.", "{dir}: Ist ein Verzeichnis"};
}

// Under a German locale: the program's texts, Qt's, and the system's reasons.
void SendProgramTest::speaksTheSystemsLanguage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    const QTemporaryDir dir;
    arguments.replaceInStrings(QStringLiteral("{dir}"), dir.path());
    err.replaceInStrings(QStringLiteral("{dir}"), dir.path());

    // LC_ALL and LC_MESSAGES outrank LANG, so they are removed, or a setting from the test's
    // surroundings would win. LANGUAGE is set as well, because the lookup of message translations
    // consults it before the locale.
    const Ran done = run(arguments, {},
                         {QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("LC_ALL"),
                          QStringLiteral("-u"), QStringLiteral("LC_MESSAGES"),
                          QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LANGUAGE=de")});

    QVERIFY2(done.how == QProcess::NormalExit && done.status == status, done.said());
    QCOMPARE(done.out.isEmpty(), out.isEmpty());
    for (const QString &part : out)
        QVERIFY2(done.out.contains(part.toUtf8()), done.said());
    for (const QString &part : err)
        QVERIFY2(done.err.contains(part.toUtf8()), done.said());
}

// Each round starts on its beat, whatever the rounds take: five rounds of a
// query (0.1 s each) and a command every 0.3 s span 1.2 s from the first to
// the last, not the 1.6 s of a loop that waits 0.3 s after each.
void SendProgramTest::everyRepeatsOnASteadyBeat()
{
    SimulatedDevice device;
    device.setResponder(answer);
    // Taken before the program is started, so that it lies before the first beat and can serve as
    // the lower bound for all rounds.
    const auto from = SimulatedDevice::Clock::now();
    const Ran done =
        run({"--device", device.path(), "--every", "0.3", "--count", "5", "--transcript", "Q:T", "SET 1"});
    QVERIFY2(done.how == QProcess::NormalExit && done.status == 0, done.said());
    // Five rounds of two commands give ten lines, as --transcript writes one for each exchange.
    QCOMPARE(done.out.count('\n'), 10);
    QCOMPARE(done.out.count("Q:T ok"), 5);
    QTRY_COMPARE(device.received(), QByteArray("Q:T\r\nSET 1\r\n").repeated(5));
    // The device answers each query at once: its answers mark the rounds.
    const std::vector<SimulatedDevice::Sent> answers = device.sentSince(from);
    // Five and not ten: SET 1 gets no answer, so each round leaves one entry.
    QCOMPARE(answers.size(), size_t(5));
    // Never early: round n is due 0.3 s x n after a start that came after `from`,
    // however late the first round began on a loaded machine.
    for (size_t n = 0; n < answers.size(); ++n) {
        // The last round, n = 4, may thus be answered 1.2 s after `from` at the earliest.
        const std::chrono::duration<double> after = answers[n].at - from;
        QVERIFY2(after >= 0.3s * double(n), qPrintable(QString::number(after.count())));
    }
    // Lateness does not add up: were each round's 0.1 s pause added to the
    // beat, the rounds would span 1.6 s at least.
    const std::chrono::duration<double> span = answers.back().at - answers.front().at;
    // Between the first and the last answer lie four steps: 4 x 0.3 s = 1.2 s on the beat, against
    // 4 x 0.4 s = 1.6 s with the pause added. The 0.4 s between the two is the room left for a
    // slow machine.
    QVERIFY2(span < 1.6s, qPrintable(QString::number(span.count())));
}

void SendProgramTest::everyEndsAtAFailureUnlessToldToGoOn_data()
{
    QTest::addColumn<bool>("keepGoing");
    QTest::newRow("a failure ends the rounds") << false;
    QTest::newRow("--keep-going: each failure told, the rounds go on") << true;
}

void SendProgramTest::everyEndsAtAFailureUnlessToldToGoOn()
{
    QFETCH(bool, keepGoing);
    // No simulated device is needed: a path that does not exist fails in the same way in each
    // round.
    QStringList arguments{"--device", "/dev/no-such-serial-port", "--every", "0.2", "--count", "3"};
    if (keepGoing)
        arguments << QStringLiteral("--keep-going");
    // The command is added last, after the optional --keep-going, so that the options stay
    // together in front of it.
    const Ran done = run(arguments << QStringLiteral("Q:1"));
    // 66 in both rows: going on after a failure does not turn the final status into success.
    QVERIFY2(done.how == QProcess::NormalExit && done.status == 66, done.said());
    // The phrase occurs once in each report, so its count is the number of rounds that were tried
    // and told: all three with --keep-going, otherwise the first alone.
    QCOMPARE(done.err.count("does not exist"), keepGoing ? 3 : 1);
}

// A signal between rounds, while the program waits for the next, ends it as
// it would end a single run: by the signal, with no port left open or locked.
void SendProgramTest::signalEndsTheRounds()
{
    SimulatedDevice device;
    device.setResponder(answer);
    QProcess program;
    // With a beat of 60 s the second round cannot begin while the test runs, so the signal must
    // fall into the wait.
    program.start(QStringLiteral(SENDPROGRAM), {"--device", device.path(), "--every", "60", "Q:1"});
    QVERIFY(program.waitForStarted());
    // The 8 bytes are "Q:1 ok" and CR LF, the whole reply of the first round.
    QTRY_COMPARE(program.bytesAvailable(), qint64(8));
    // The lock file goes when the port is closed. Waiting for that makes sure that the signal
    // meets the program between rounds and not at the end of an exchange.
    QTRY_VERIFY(!lockFileOf(device.path()).exists);
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(10'000));
    QVERIFY(program.exitStatus() == QProcess::CrashExit && program.exitCode() == SIGTERM);
    // One query and no more: the signal did not set off the next round.
    QCOMPARE(device.received(), QByteArray("Q:1\r\n"));
}

// The guiless main makes a QCoreApplication, so the tests run without a display. The moc file is
// included after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(SendProgramTest)
#include "tst_sendprogram.moc"
