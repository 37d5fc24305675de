// sample-program-send --save-check and --check, the real program against a
// simulated device, its TAP read by prove as a CI system reads it.
#include "fixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;

namespace {

using Reply = SimulatedDevice::Reply;

// A thermometer whose firmware and temperature the test sets; "Q:VANISH"
// answers a part and the line goes.
struct Thermometer
{
    SimulatedDevice device;
    // The flag is shared with the responder, which keeps its own pointer to it and so does not
    // depend on this struct's address. It is atomic so that the test may set it while the
    // responder reads it.
    std::shared_ptr<std::atomic<bool>> updated = std::make_shared<std::atomic<bool>>(false);

    Thermometer()
    {
        // The capture copies the pointer and not the value, so a later "*thermometer.updated =
        // true" changes the very next answer. The line arrives here without its line end, as the
        // comparisons show.
        device.setResponder([updated = updated](const QByteArray &line) {
            if (line == "I:")
                return Reply(*updated ? "THERMO-1 v1.1\r\n" : "THERMO-1 v1.0\r\n");
            if (line == "Q:TEMP")
                return Reply(*updated ? "31.20 C\r\n" : "23.45 C\r\n");
            // The part has no line end, so a reader is still waiting for the rest when the line
            // goes 20 ms later.
            if (line == "Q:VANISH")
                return Reply("part").thenVanish(20ms);
            // This has to come after the queries known by name, as it catches every other line
            // that starts with "Q:"; "Q:OTHER" in checkRuns_data() ends up here.
            if (line.startsWith("Q:"))
                return Reply("ERR unknown query\r\n");
            return Reply(); // a command is never answered
        });
    }
};

struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;

    QByteArray said() const
    {
        // The status and both outputs together, as the message of a failed check, so that the
        // cause can be seen without running the program again.
        return "status " + QByteArray::number(status) + "\nstdout:\n" + out + "\nstderr:\n" + err;
    }
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A generous bound: a run that hangs fails here instead of at the watchdog.
    if (!process.waitForFinished(30'000))
        process.kill();
    // An exit code means something only after a normal exit. A crash gives -1, which is not a
    // status a program can return.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

Run send(const QStringList &arguments)
{
    return run(QStringLiteral(SENDPROGRAM), arguments);
}

QString written(const QString &path, const QByteArray &text)
{
    // Opening for writing alone empties an existing file, so a shorter text leaves nothing of the
    // old one behind. The path is returned on success and an empty string on failure, which the
    // callers check.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

} // namespace

class SendCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void recordedCheckPassesAndFailsPlainlyInProve();
    void checkRuns_data();
    void checkRuns();
    void saveCheckWritesNothingWhenAnExchangeFails();
};

// The whole road: a good session recorded, run again as it was, then after a
// firmware update that changed a reply and a temperature out of its range.
void SendCheckTest::recordedCheckPassesAndFailsPlainlyInProve()
{
    const QString prove = QStandardPaths::findExecutable(QStringLiteral("prove"));
    if (prove.isEmpty())
        QSKIP("prove (Debian's perl) is not installed");
    Thermometer thermometer;
    QTemporaryDir dir;
    const QString check = dir.filePath(QStringLiteral("thermometer.check"));

    // Each argument after the file's name is one step of the session, the empty one at the end
    // included: it sends a bare line end and is recorded as "".
    const Run saved =
        send({"--device", thermometer.device.path(), "--save-check", check, "I:", "SET 25", "Q:TEMP", ""});
    QVERIFY2(saved.status == 0 && saved.out.isEmpty() && saved.err.isEmpty(), saved.said());
    QFile file(check);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 6); // a comment, four steps, nothing after the last line end
    QVERIFY2(lines[0].startsWith("# ") && lines[0].contains(thermometer.device.path().toUtf8()), lines[0]);
    // A reply that is a number is recorded as a number with its unit, another reply as quoted
    // text, and a command without expectation. The bytes E2 9F A8 and E2 9F A9 are the brackets ⟨
    // and ⟩ in UTF-8, around the hex value of an unprintable byte. The literals are split there
    // because a hex escape would otherwise swallow the "0D" after it.
    QCOMPARE(lines.mid(1),
             (QList<QByteArray>{"I: = \"THERMO-1 v1.0\xE2\x9F\xA8"
                                "0D\xE2\x9F\xA9\xE2\x9F\xA8"
                                "0A\xE2\x9F\xA9\"",
                                "\"SET 25\"", "Q:TEMP = 23.45 C", "\"\"", ""}));
    // Closed before written() opens the same path again and replaces its contents.
    file.close();
    // The number made a range, as an operator would.
    QVERIFY(!written(check, lines.join('\n').replace("Q:TEMP = 23.45 C", "Q:TEMP = 20 .. 30 C")).isEmpty());

    // prove runs the program with the check file, as a CI job would.
    const QStringList proveArguments{
        "-v", "-e",
        QStringLiteral("%1 --device %2 --check").arg(QStringLiteral(SENDPROGRAM), thermometer.device.path()),
        check};
    // The recording's bytes all in, the last perhaps still on its way when
    // the program ended: what the device gets from here on is prove's run.
    const QByteArray recorded("I:\r\nSET 25\r\nQ:TEMP\r\n\r\n");
    QTRY_COMPARE(thermometer.device.received(), recorded);
    const Run passed = run(prove, proveArguments);
    QVERIFY2(passed.status == 0, passed.said());
    QVERIFY2(passed.out.contains("ok 1 - I:\nok 2 - \"SET 25\"")
                 || passed.out.contains("ok 1 - I:\nok 2 - SET 25"),
             passed.said());
    QVERIFY2(passed.out.contains("Result: PASS"), passed.said());
    // The device's record still begins with the bytes of the recording, so these are skipped to
    // see prove's run alone.
    QCOMPARE(thermometer.device.received().mid(recorded.size()),
             QByteArray("I:\r\nSET 25\r\nQ:TEMP\r\n\r\n"));

    *thermometer.updated = true;
    const Run failed = run(prove, proveArguments);
    QVERIFY2(failed.status != 0, failed.said());
    // Two of the four steps fail. In the first, "THERMO-1 v1." is 12 bytes long and the same in
    // both replies, so they differ from byte 13 on, counted from 1. In the third, 31.20 lies above
    // the range's 30.
    for (const QByteArray &told :
         {QByteArray("not ok 1 - I:\n"), QByteArray("  message: \"the reply differs from byte 13 on\"\n"),
          QByteArray("  expected: \"= \\\"THERMO-1 v1.0\xE2\x9F\xA8"
                     "0D\xE2\x9F\xA9\xE2\x9F\xA8"
                     "0A\xE2\x9F\xA9\\\"\"\n"),
          QByteArray("  got: \"THERMO-1 v1.1\xE2\x9F\xA8"
                     "0D\xE2\x9F\xA9\xE2\x9F\xA8"
                     "0A\xE2\x9F\xA9\"\n"),
          QByteArray("not ok 3 - Q:TEMP\n"), QByteArray("  message: \"31.2 is above 30\"\n"),
          QByteArray("Failed 2/4 subtests"), QByteArray("Result: FAIL")}) {
        QVERIFY2(failed.out.contains(told), told + "\n\n" + failed.said());
    }
}

void SendCheckTest::checkRuns_data()
{
    // In this column and in tap and err, {file} stands for the path of the check file, which is
    // known only once checkRuns() has made its temporary directory.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("held"); // by another program, so that each exchange fails
    QTest::addColumn<bool>("keepGoing");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("sent");
    // Only the beginning of the output, so a row may stop before a text it does not want to fix
    // word for word.
    QTest::addColumn<QByteArray>("tap");
    QTest::addColumn<QByteArray>("err");
    // The comment and the blank line are not steps, so the plan is 1..4. Q:OTHER is answered with
    // an error text and passes all the same, because its step expects nothing.
    QTest::newRow("every step holds: a text, a pattern, a range, a command, no expectation")
        << QByteArray("# the thermometer\n\nI: ~ \"THERMO-1 v1\\.\\d+.*\" -- its name\n"
                      "\"SET 25\" -- no reply read\nQ:TEMP = 20 .. 30 C\nQ:OTHER\n")
        << false << false << 0 << QByteArray("I:\r\nSET 25\r\nQ:TEMP\r\nQ:OTHER\r\n")
        << QByteArray("TAP version 13\n1..4\nok 1 - I: (its name)\nok 2 - SET 25 (no reply read)\n"
                      "ok 3 - Q:TEMP\nok 4 - Q:OTHER\n")
        << QByteArray();
    // 23.45 is below 30, so the first step fails, but its exchange worked: the run goes on, and
    // the status is 1 and not that of a failed exchange.
    QTest::newRow("a reply differs: told, and the steps after it run")
        << QByteArray("Q:TEMP = 30 .. 40 C\nI: = \"THERMO-1 v1.0\xE2\x9F\xA8"
                      "0D\xE2\x9F\xA9\xE2\x9F\xA8"
                      "0A\xE2\x9F\xA9\"\n")
        << false << false << 1 << QByteArray("Q:TEMP\r\nI:\r\n")
        << QByteArray("TAP version 13\n1..2\nnot ok 1 - Q:TEMP\n  ---\n  message: \"23.45 is below 30\"\n"
                      "  at: \"{file}:1\"\n  expected: \"= 30 .. 40 C\"\n"
                      "  got: \"23.45 C\xE2\x9F\xA8"
                      "0D\xE2\x9F\xA9\xE2\x9F\xA8"
                      "0A\xE2\x9F\xA9\"\n  ...\nok 2 - I:\n")
        << QByteArray();
    // The file holds a single backslash, and the device gets it as it stands. Only the TAP line
    // doubles it and puts one before each hash, since a bare hash there would start a directive
    // such as SKIP.
    QTest::newRow("a hash and a backslash in a name are escaped for TAP")
        << QByteArray("\"*SAV #1\\2\" -- slot #1\n") << false << false << 0 << QByteArray("*SAV #1\\2\r\n")
        << QByteArray("TAP version 13\n1..1\nok 1 - *SAV \\#1\\\\2 (slot \\#1)\n") << QByteArray();
    // The plan still says two steps though only the first was tried, so a TAP reader sees that the
    // run was cut short.
    QTest::newRow("a failed exchange ends the run: bail out, the rest not sent, the exchange's status")
        << QByteArray("I:\nQ:TEMP\n") << true << false << 75 << QByteArray()
        << QByteArray("TAP version 13\n1..2\nnot ok 1 - I:\n  ---\n  message: \"Another program")
        << QByteArray();
    QTest::newRow("--keep-going: each failure told, the steps go on, the first failure's status")
        << QByteArray("I:\nQ:TEMP\n") << true << true << 75 << QByteArray()
        << QByteArray("TAP version 13\n1..2\nnot ok 1 - I:\n") << QByteArray();
    // Positions are line and column, both from 1: in the third line the 20 starts at column 16.
    // The first line is in order, yet it is not sent either, as the whole file is read before the
    // first exchange.
    QTest::newRow("mistakes in the file: each told where it stands, nothing sent")
        << QByteArray("I:\n\"SET 25\" = \"OK\"\nQ:TEMP = 30 .. 20\n") << false << false << 65 << QByteArray()
        << QByteArray("TAP version 13\nBail out! {file} cannot be run; nothing was sent.\n")
        << QByteArray("{file}:2:10: \"SET 25\" is not a query (?:, I: or Q:), so no reply is read and none "
                      "can be expected\n{file}:3:16: the range's high end 20 is below its low end 30\n");
    // A plan of 1..0 is TAP's way to skip a whole file, so the status is 0 and not a failure.
    QTest::newRow("a check with no steps is skipped")
        << QByteArray("# nothing yet\n") << false << false << 0 << QByteArray()
        << QByteArray("TAP version 13\n1..0 # SKIP the check file has no steps\n") << QByteArray();
}

void SendCheckTest::checkRuns()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, held);
    QFETCH(bool, keepGoing);
    QFETCH(int, status);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, tap);
    QFETCH(QByteArray, err);
    Thermometer thermometer;
    QTemporaryDir dir;
    const QString check = written(dir.filePath(QStringLiteral("device.check")), file);
    QVERIFY(!check.isEmpty());
    QStringList arguments{"--device", thermometer.device.path(), "--check", check};
    if (keepGoing)
        arguments << QStringLiteral("--keep-going");
    // Optional, so that the port is taken only in the rows that ask for it. The holder is declared
    // outside the if because it has to last while the program runs.
    std::optional<PortHolder> holder;
    if (held) {
        holder.emplace(thermometer.device.path(), QStringLiteral("flock"));
        QVERIFY(holder->holding());
    }

    const Run done = send(arguments);

    QVERIFY2(done.status == status, done.said());
    QVERIFY2(done.out.startsWith(tap.replace("{file}", check.toUtf8())), done.said());
    // Where the row expects no message, stderr has to be empty: a failed exchange is told in the
    // TAP output alone.
    QVERIFY2(err.isEmpty() ? done.err.isEmpty() : done.err.startsWith(err.replace("{file}", check.toUtf8())),
             done.said());
    // Statuses 0 and 1 belong to runs that got through their steps. Above that, a run either bails
    // out or, with --keep-going, reports step 2 as failed too.
    if (status > 1) {
        // Ended by a failure: what became of the steps that were not sent.
        QCOMPARE(done.out.contains("Bail out!"), !keepGoing);
        QCOMPARE(done.out.contains("not ok 2 - Q:TEMP\n"), keepGoing);
    }
    QTRY_COMPARE(thermometer.device.received(), sent);
}

void SendCheckTest::saveCheckWritesNothingWhenAnExchangeFails()
{
    Thermometer thermometer;
    QTemporaryDir dir;
    const QString check = dir.filePath(QStringLiteral("thermometer.check"));
    // The first exchange succeeds and the second loses its line in the middle of the reply, so
    // there is already a good step that could have been saved.
    const Run done = send({"--device", thermometer.device.path(), "--save-check", check, "I:", "Q:VANISH"});
    QVERIFY2(done.status == 74 && done.out.isEmpty() && !done.err.isEmpty(), done.said());
    // No file at all, not even one with the first step: a shortened check would pass later without
    // testing the rest.
    QVERIFY(!QFile::exists(check));
}

QTEST_GUILESS_MAIN(SendCheckTest)
#include "tst_sendcheck.moc"
