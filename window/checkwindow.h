#pragma once

#include "checkfile.h"
#include "checkstep.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <optional>

class Announcer;
class QLabel;
class QPushButton;
class QTreeWidget;

// A check file's steps run from the window: each step one exchange, as a send
// is, with its command, its reply as the reply box shows it, what was
// expected, whether it held and how long it took; a summary at the end. Not
// modal; closing it only hides it.
class CheckWindow : public QWidget
{
    Q_OBJECT

public:
    // What the program's window does for a run: fixes the port of a run and
    // names it; sends one step as it sends a command, or nothing while another
    // exchange is open.
    struct Host
    {
        std::function<QString()> beginRun;
        std::function<std::optional<StepOutcome>(const CheckStep &)> runStep;
    };

    explicit CheckWindow(Host host, QWidget *parent = nullptr);

    // Reads the check file at `path` and shows its steps, or its mistakes.
    bool load(const QString &path);
    void showRaised();
    bool running() const { return m_running; }

    // The columns of the steps' table.
    enum Column { Step, Command, Expected, Reply, Outcome, Time, Columns };

signals:
    // A check file was read without a mistake: its steps are the device's commands.
    void opened(const QString &path, const std::vector<CheckStep> &steps);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void openFile();
    void run();
    void stop();
    void runNext();
    // Ends a run: `summary` shown, `spoken` said.
    void finish(const QString &summary, const QString &spoken);
    // The step's row filled in; returns its outcome as it is said.
    QString showStep(size_t index, const StepOutcome &outcome, qint64 milliseconds);
    void setRunning(bool running);
    void fitToSteps();

    Host m_host;
    QLabel *m_file;
    QTreeWidget *m_steps;
    QLabel *m_summary;
    QPushButton *m_open;
    QPushButton *m_run;
    QPushButton *m_stop;
    Announcer *m_announcer;

    QString m_path;
    std::vector<CheckStep> m_loaded;
    size_t m_next = 0;
    size_t m_passed = 0;
    size_t m_failed = 0;
    bool m_running = false;
    bool m_stopAsked = false;
};
