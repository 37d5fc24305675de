// The window program on the command line: it answers --help and --version
// without a window, refuses what it does not know, and says so plainly when
// there is no display, with a display to open a window on and without one.
#include "runprogram.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// Runs SAMPLE_PROGRAM as a child process through runToEnd() and judges it from outside, by its
// exit status and by what it wrote to standard output and standard error. Each test starts from a
// copy of the caller's environment and adds, replaces or removes the variables that would decide
// the display, the language or Qt's own warnings, so the rows do not depend on each other. The
// expected texts are the program's exact wording, so a change to a message has to be made here
// too. Status 64 goes with a refused command line, 66 with a check file that is not there, 74 with
// an answer that could not be written and 1 with a display that is missing or out of reach.
class ProgramOptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void answersInTheSystemsLanguage_data();
    void answersInTheSystemsLanguage();
    void answerThatCannotBeWritten_data();
    void answerThatCannotBeWritten();
    void unreachableDisplay_data();
    void unreachableDisplay();
};

void ProgramOptionsTest::answers_data()
{
    QTest::addColumn<bool>("display");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out"); // the start of standard output
    QTest::addColumn<QByteArray>("err"); // the start of standard error
    const QByteArray usage = "Usage: ";
    const QByteArray version = "sample-program 1.0.0\n";
    // The message names the option without its dashes: --bogus is told as 'bogus'.
    const QByteArray unknown = "sample-program: Unknown option 'bogus'.\nUsage: ";
    // These five rows run twice with the same expectations, since neither an answer nor a refusal
    // may depend on a display. The suffix keeps the row names distinct.
    for (const bool display : {true, false}) {
        const QByteArray on = display ? " on a display" : " without a display";
        QTest::newRow("--help" + on) << display << QStringList{"--help"} << 0 << usage << QByteArray();
        QTest::newRow("-h" + on) << display << QStringList{"-h"} << 0 << usage << QByteArray();
        QTest::newRow("--version" + on)
            << display << QStringList{"--version"} << 0 << version << QByteArray();
        QTest::newRow("an unknown option" + on)
            << display << QStringList{"--bogus"} << 64 << QByteArray() << unknown;
        QTest::newRow("an argument" + on)
            << display << QStringList{"Q:1"} << 64 << QByteArray()
            << QByteArray("sample-program: No arguments are taken, only options: \"Q:1\".\nUsage: ");
    }
    // Told before any window opens, as a check file's mistakes are.
    QTest::newRow("--commands naming no file")
        << true << QStringList{"--commands", "/nonexistent/device.check"} << 66 << QByteArray()
        << QByteArray("/nonexistent/device.check: No such file or directory\n");
    // Qt has to take -platform together with its value; left in the list, "offscreen" would be
    // refused as an argument, with status 64.
    QTest::newRow("Qt's own options still work, --version after -platform")
        << false << QStringList{"-platform", "offscreen", "--version"} << 0 << version << QByteArray();
    QTest::newRow("Qt's own options still work, an unknown option after -platform")
        << false << QStringList{"-platform", "offscreen", "--bogus"} << 64 << QByteArray() << unknown;
    // There is no display in this row, yet 64 is expected and not 1: a bad port is told before the
    // missing display is.
    QTest::newRow("a network port number out of range")
        << false << QStringList{"--port1", "rfc2217://host:70000"} << 64 << QByteArray()
        << QByteArray("sample-program: --port1: The port number 70000 of \"rfc2217://host:70000\" is out of "
                      "range: a network port's number is 1 to 65535.\nUsage: ");
    QTest::newRow("no display: one line, no window, no crash")
        << false << QStringList() << 1 << QByteArray()
        << QByteArray("sample-program: no display to open the window on: neither DISPLAY nor "
                      "WAYLAND_DISPLAY is set.\n");
}

void ProgramOptionsTest::answers()
{
    QFETCH(bool, display);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (display) {
        // The display rows need a real X server from the caller; without DISPLAY they fail here
        // instead of being skipped.
        QVERIFY2(environment.contains(QStringLiteral("DISPLAY")), "run it on an X server");
    } else {
        // QT_QPA_PLATFORM goes as well, because an inherited value such as offscreen would let the
        // program open its window without any display.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
    }
    // Qt's notes on its own set-up are not the program's to give.
    const QTemporaryDir runtime;
    // Qt warns on standard error when this variable is unset, which would upset the rows that
    // expect nothing there. The directory is removed when runtime goes out of scope, so it
    // outlives the run.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // A window that opened would keep it running, until the bound.
    const Ran ran = runToEnd(QStringList{QStringLiteral(SAMPLE_PROGRAM)} + arguments, {}, environment);
    QVERIFY2(ran.started, ran.said());
    const QByteArray &said = ran.out;
    const QByteArray &complained = ran.err;
    const QByteArray all = "stdout: " + said + "\nstderr: " + complained;

    // This comes before the status, as an exit code means something only after a normal exit.
    QVERIFY2(ran.how == QProcess::NormalExit, all);
    QCOMPARE(ran.status, status);
    // Every text starts with an empty one, so startsWith() alone would let unexpected output
    // through where none is expected. Comparing the emptiness closes that gap: for --bogus, out is
    // empty and so said must be too.
    QVERIFY2(said.startsWith(out) && said.isEmpty() == out.isEmpty(), all);
    QVERIFY2(complained.startsWith(err) && complained.isEmpty() == err.isEmpty(), all);
    // The usage after an error is one line and a pointer to --help, not the whole help.
    if (status == 64)
        QCOMPARE(complained.count('\n'), 3);
}

void ProgramOptionsTest::answersInTheSystemsLanguage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out"); // the start of standard output
    QTest::addColumn<QByteArray>("err"); // all of standard error
    QTest::newRow("--help, Qt's headings and the program's own text")
        << QStringList{"--help"} << QByteArray("Aufruf: ") << QByteArray();
    // Standard error is compared whole in this table, so this row fixes all three lines: the
    // complaint, the usage line and the pointer to --help. The usage line shows the path the
    // program was started by, the complaint its short name.
    QTest::newRow("an argument")
        << QStringList{"Q:1"} << QByteArray()
        << QByteArray("sample-program: Es werden keine Argumente angenommen, nur Optionen: „Q:1“.\n"
                      "Aufruf: " SAMPLE_PROGRAM " [Optionen]\nMehr zeigt „sample-program --help“.\n");
    QTest::newRow("no display")
        << QStringList() << QByteArray()
        << QByteArray("sample-program: keine Anzeige, auf der sich das Fenster öffnen ließe: Weder DISPLAY "
                      "noch WAYLAND_DISPLAY ist gesetzt.\n");
}

// A German desktop, without a display: the program's own texts and Qt's.
void ProgramOptionsTest::answersInTheSystemsLanguage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES outrank LANG for messages, so a value inherited from the caller could
    // keep the answers in another language.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    // Set as well, because an inherited LANGUAGE list could put another language ahead of the one
    // in LANG.
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
    const Ran ran = runToEnd(QStringList{QStringLiteral(SAMPLE_PROGRAM)} + arguments, {}, environment);
    QVERIFY2(ran.started, ran.said());
    const QByteArray &said = ran.out;
    const QByteArray &complained = ran.err;
    const QByteArray all = "stdout: " + said + "\nstderr: " + complained;

    QVERIFY2(said.startsWith(out) && said.isEmpty() == out.isEmpty(), all);
    QCOMPARE(complained, err);
    // Only the --help row writes to standard output. Both phrases must be there, so a help text
    // translated only in part fails.
    if (!said.isEmpty())
        QVERIFY2(said.contains("Öffnet ein Fenster") && said.contains("Zeigt Hilfe"), all);
}

void ProgramOptionsTest::answerThatCannotBeWritten_data()
{
    // redirect: what the shell does to standard output before it starts the program.
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("err");
    const QByteArray full = "sample-program: cannot write to standard output: No space left on device\n";
    const QByteArray closed = "sample-program: cannot write to standard output: it is closed\n";
    // Every write to /dev/full fails with "no space left on device", so no disk has to be filled.
    QTest::newRow("--help to a full disk") << ">/dev/full"
                                           << "--help" << full;
    QTest::newRow("--version to a full disk") << ">/dev/full"
                                              << "--version" << full;
    // >&- starts the program with no descriptor 1 at all, which it has to tell apart from a write
    // that fails.
    QTest::newRow("--version with standard output closed") << ">&-"
                                                           << "--version" << closed;
}

void ProgramOptionsTest::answerThatCannotBeWritten()
{
    QFETCH(QString, redirect);
    QFETCH(QString, option);
    QFETCH(QByteArray, err);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QTemporaryDir runtime;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // The words after the script become $0 and $1, and %1 takes the redirection, giving for
    // example: exec "$0" "$1" >/dev/full. With exec the program replaces the shell, so the status
    // and the messages are its own.
    const Ran ran = runToEnd({QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("exec \"$0\" \"$1\" %1").arg(redirect),
                              QStringLiteral(SAMPLE_PROGRAM), option},
                             {}, environment);
    QVERIFY2(ran.started, ran.said());

    QCOMPARE(ran.how, QProcess::NormalExit);
    QCOMPARE(ran.status, 74);
    QCOMPARE(ran.err, err);
}

namespace {

// An X display no server has: neither its socket nor its lock file exists.
QString unusedDisplay()
{
    // A number is taken only if both files are absent. With a socket for 97 and a lock file for
    // 98, the result is ":99". The loop ends only by returning, so nothing follows it.
    for (int n = 97;; ++n) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
}

} // namespace

void ProgramOptionsTest::unreachableDisplay_data()
{
    QTest::addColumn<QString>("display"); // empty: one no server has
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("a display left over, no server there")
        << QString() << QString() << QStringList() << 1 << QByteArray();
    // Naming the plugin outright must not change the outcome: the same message and status 1.
    QTest::newRow("and the X11 plugin named") << QString() << "xcb" << QStringList() << 1 << QByteArray();
    // The .invalid domain is reserved and never resolves, so this display fails at the host name,
    // not at a missing local server.
    QTest::newRow("a host that does not exist")
        << "nohost.invalid:0" << QString() << QStringList() << 1 << QByteArray();
    // The unreachable display is set here too, but the version is printed with status 0 and
    // nothing on standard error.
    QTest::newRow("--version needs none")
        << QString() << QString() << QStringList{"--version"} << 0 << QByteArray("sample-program 1.0.0\n");
}

// A DISPLAY that names no running X server (left over from ssh or sudo): the
// program says so, naming it, and ends as without a display, not aborted by Qt.
void ProgramOptionsTest::unreachableDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    // Chosen when the row runs, not when the table is filled, so the check for a free number comes
    // shortly before its use.
    if (display.isEmpty())
        display = unusedDisplay();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With a Wayland display or another platform inherited from the caller, the program could open
    // its window without ever trying DISPLAY. The removal of QT_QPA_PLATFORM has to precede the
    // row's own value, which is inserted below.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    const Ran ran = runToEnd(QStringList{QStringLiteral(SAMPLE_PROGRAM)} + arguments, {}, environment);
    QVERIFY2(ran.started, ran.said());
    const QByteArray &said = ran.out;
    const QByteArray &complained = ran.err;
    const QByteArray all = "stdout: " + said + "\nstderr: " + complained;

    // Qt aborts the process when it cannot load a platform plugin, and that would show here as a
    // crash.
    QVERIFY2(ran.how == QProcess::NormalExit, all);
    QCOMPARE(ran.status, status);
    QCOMPARE(said, out);
    // The complaint is compared whole, so a line of Qt's own beside it fails the test. It must
    // name the display as set, for example nohost.invalid:0.
    if (status == 1)
        QCOMPARE(complained,
                 "sample-program: the display " + display.toLocal8Bit()
                     + " cannot be reached: no X server answers there, or it refused this "
                       "program.\n");
    else
        QCOMPARE(complained, QByteArray());
}

// Without a GUI application of its own, the test program itself starts without a display; only its
// child processes deal with one.
QTEST_GUILESS_MAIN(ProgramOptionsTest)
#include "tst_programoptions.moc"
