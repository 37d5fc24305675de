// The program installed under a prefix of its own, as a user installs it into
// a home folder: its watch window's module is found from the program, and a
// watch started there reaches the device.
#include "simulateddevice.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// xdotool's answer, or empty once it has had long enough.
QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(30'000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// The first visible window of `pid` whose title begins with `title`.
QString windowOf(qint64 pid, const QString &title)
{
    // --all: xdotool takes a window that meets any one of the conditions otherwise.
    return xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--sync"),
                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
                    QStringLiteral("--name"), QLatin1Char('^') + title})
        .section(QLatin1Char('\n'), 0, 0);
}

} // namespace

class InstalledWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void watchOpensFromAnyPrefix();
};

void InstalledWatchTest::watchOpensFromAnyPrefix()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(
        QStringLiteral(CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(120'000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());

    SimulatedDevice device;
    device.setResponder([](const QByteArray &) { return SimulatedDevice::Reply("21.5 C\r\n"); });
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(prefix.filePath(QStringLiteral("bin/sample-program")),
                  {QStringLiteral("--port2"), device.path()});
    QVERIFY(program.waitForStarted());
    const auto end = qScopeGuard([&program] {
        program.terminate();
        if (!program.waitForFinished(10'000))
            program.kill();
    });
    const QString window = windowOf(program.processId(), QStringLiteral("Sample Program"));
    QVERIFY(!window.isEmpty());
    // The focus starts in the entry. A module not found is told in a box of
    // the program's window instead.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Q:TEMP")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")});
    const QString watch = windowOf(program.processId(), QStringLiteral("Watch - Sample Program"));
    QVERIFY2(!watch.isEmpty(), "no watch window opened");
    // Started by its button's key, it reaches the device.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), watch});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+t")});
    QTRY_VERIFY_WITH_TIMEOUT(device.received().startsWith("Q:TEMP\r\n"), 10'000);
}

QTEST_MAIN(InstalledWatchTest)
#include "tst_installedwatch.moc"
