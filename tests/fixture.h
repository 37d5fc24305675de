#pragma once

#include "rfc2217port.h"
#include "runexchange.h"
#include "serialport.h"
#include "simulateddevice.h"
#include "usage.h"

#include <QTest>

#include <cmath>

#include <optional>

// No exchange may leave a descriptor behind.
using usage::openDescriptors;

// Every port number names the simulated device's line.
inline PortNaming lineOf(const SimulatedDevice &device)
{
    // A device that vanished is never opened by its name again: the
    // pseudo-terminal's number may be another test's device by then.
    return [&device, path = device.path()](qint16 number) {
        return device.vanished() ? QStringLiteral("/dev/vanished-simulated-port-%1").arg(number) : path;
    };
}

// One exchange; hands back the error it ended with, if any.
inline std::optional<PortError> failureOf(SerialPort &port, qint16 portNumber, const QString &command)
{
    return runExchange(port, portNumber, command).failure;
}

// One exchange that must work; hands back the text to show. A failure fails
// the test with the error's text, and the next test still runs.
inline QString exchange(SerialPort &port, qint16 portNumber, const QString &command)
{
    const ExchangeOutcome outcome = runExchange(port, portNumber, command);
    if (const std::optional<PortError> &failure = outcome.failure) {
        QTest::qFail(failure->what(), __FILE__, __LINE__);
        return QStringLiteral("(failed: %1)").arg(QString::fromUtf8(failure->what()));
    }
    return outcome.shown;
}

// For a failed check: the whole error, or that there was none.
inline QByteArray whatOf(const std::optional<PortError> &error)
{
    return error ? QByteArray(error->what()) : QByteArrayLiteral("no error");
}

// Replies "<line> ok" with CR LF to every line it receives.
inline SimulatedDevice::Reply echoOk(const QByteArray &line)
{
    return SimulatedDevice::Reply(line + " ok\r\n");
}

#ifdef PORTCLIENT
#include <QProcess>

// Another program holding a port (portclient hold) until it is destroyed.
// `command` runs it, as another user say; `how` is "qt", "flock" or "exclusive";
// `program` is portclient or a copy of it under another name.
struct PortHolder
{
    QProcess process;
    qint64 pid = 0;

    PortHolder(const QString &path, const QString &how, const QStringList &command = {},
               const QString &program = QStringLiteral(PORTCLIENT))
    {
        const QStringList args{program, QStringLiteral("hold"), path, how};
        const QStringList all = command + args;
        process.start(all.first(), all.mid(1));
        if (process.waitForReadyRead(5000)) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("holding "))
                pid = line.mid(8).toLongLong();
        }
    }
    ~PortHolder()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
    }
    bool holding() const { return pid != 0; }
    QByteArray said() { return process.readAll() + process.readAllStandardError(); }
};
#endif

#ifdef QT_WIDGETS_LIB
#include "sampleform.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <vector>

// Shows the window and gives it the keyboard focus. Without a window manager
// (as on a bare X server) nobody activates a new window, so ask for it.
inline bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// What a modal dialog showed before it was closed.
struct ShownDialog
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextInteractionFlags textFlags = {};
};

// Runs `action`, closing every modal dialog it opens as soon as it shows and
// keeping what each said; a dialog opened without a loop of its own is waited
// for once `action` has returned. Nothing is checked while a dialog is open, so
// a wrong dialog fails the test at once instead of staying open until the watchdog.
inline std::vector<ShownDialog> dialogsClosedDuring(const std::function<void()> &action)
{
    std::vector<ShownDialog> shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        ShownDialog seen{modal->windowTitle()};
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            seen = {box->text(), box->icon(), box->textInteractionFlags()};
        shown.push_back(seen);
        modal->close();
    });
    closer.start(10);
    action();
    if (!QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000))
        shown.push_back({QStringLiteral("(a dialog that would not close)")});
    return shown;
}

// The dialogs' texts, one a paragraph, for a failure message.
inline QString textsOf(const std::vector<ShownDialog> &dialogs)
{
    QStringList texts;
    for (const ShownDialog &dialog : dialogs)
        texts << dialog.text;
    return texts.join(QStringLiteral("\n\n"));
}

// Relative luminance and contrast ratio, as WCAG defines them: 4.5:1 is what
// text needs to be read easily.
inline double luminance(const QColor &colour)
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

inline double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Fusion with a dark palette, as a dark desktop gives the program; the
// application's own palette comes back when it goes.
struct DarkPalette
{
    QPalette before = QApplication::palette();

    DarkPalette()
    {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::Link, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::HighlightedText, Qt::black);
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7f, 0x7f, 0x7f));
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7f, 0x7f, 0x7f));
        QApplication::setPalette(dark);
    }
    ~DarkPalette() { QApplication::setPalette(before); }
};

// Two simulated devices behind the two ports of a window; any other port
// number fails the test, rather than reaching one of them.
struct WiredWindow
{
    SimulatedDevice port1;
    SimulatedDevice port2;
    SampleForm form{[this](qint16 number) { return pathOf(number); }, makeRfc2217Line};

    QString pathOf(qint16 number)
    {
        if (number == 1)
            return lineOf(port1)(number);
        if (number == 2)
            return lineOf(port2)(number);
        QTest::qFail(qPrintable(QStringLiteral("the window asked for port %1").arg(number)), __FILE__,
                     __LINE__);
        return QStringLiteral("/dev/no-simulated-port-%1").arg(number);
    }

    template <typename Control>
    Control *control(const char *name)
    {
        auto *found = form.findChild<Control *>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    }
};
#endif
