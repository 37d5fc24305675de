#pragma once

#include "loopguard.h"
#include "networkfrommodule.h"
#include "outcome.h"
#include "serialport.h"
#include "watching.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class Announcer;
class CheckWindow;
class CommandEntry;
class OfferedCommands;
struct CheckStep;
struct StepOutcome;
class CaptionedFrame;
class QButtonGroup;
class QAction;
class QLabel;
class QPushButton;
class PortButton;
class ReplyBox;
class ReplyMenu;

// The program's one window: its controls, the serial port it owns, and the
// handlers behind them. It is built in sampleform.cpp, its controls placed in
// layout.cpp; the handlers are in handlers.cpp, what an ended exchange shows in
// outcome.cpp and the reply box's menu in replymenu.cpp.
class SampleForm : public QWidget
{
    Q_OBJECT

public:
    // `naming` says which device each port number opens; the real program keeps
    // the default, the demo and the tests point it at simulated devices.
    // `network` makes a network port's line: from the module, unless a test
    // gives the line it links.
    explicit SampleForm(
        PortNaming naming = [](qint16 n) { return serialDevicePath(n); },
        NetworkLine network = networkLineFromModule());
    ~SampleForm() override;

    qint16 selectedPort() const { return portno; }
    // Closes the port at once, whatever the exchange is doing: the program is
    // about to end.
    void abandonExchange();
    // Port `portNumber` stands for `what` from the start, as the command line
    // gave it: a device path or an rfc2217:// URL. The port buttons' menu
    // changes it (portmenu.cpp), and keeps offering it to go back to.
    void standFor(qint16 portNumber, const QString &what);
    // The device's check file, read without a mistake: the entry offers its
    // commands as the operator types, and the check window opens with it,
    // until another check file is opened there.
    void useCheckFile(const QString &path, const std::vector<CheckStep> &steps);

signals:
    // A send was asked for while an exchange is open, or its failure is shown,
    // and refused; it beeps.
    void refusedWhileExchanging();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void placeControls();
    void setUpFocus();
    void connectHandlers();
    void Load();
    void COM1_Click();
    void COM2_Click();
    void choosePort(qint16 portNumber);
    void SendCommand_Click();
    void SendingCommand_KeyDown(const QKeyEvent &key);
    bool repeatedWhileBusy(const QKeyEvent &key) const;
    void send();

    void setUpPortMenus();
    void PortMenu(PortButton *button, const QPoint &where);
    void askForNetworkPort(PortButton *button, qint16 number);

    // A check run from the window (checking.cpp).
    void setUpCheck();
    void openCheck();
    void offerCommands(const std::vector<CheckStep> &steps);
    std::optional<StepOutcome> runCheckStep(const CheckStep &step);

    // The watch of a query and each of its repeats (watching.cpp).
    void setUpWatch();
    void repeat();

    QLabel *Label1;
    CommandEntry *SendingCommand;
    QPushButton *SendCommand;
    QLabel *Label2;
    ReplyBox *RecievingData;
    CaptionedFrame *Frame1;
    PortButton *COM1;
    PortButton *COM2;
    QButtonGroup *PortChoice;
    QLabel *Label3;
    QLabel *Label4;
    Announcer *m_announcer; // says each outcome to a screen reader
    SerialPort MMC2;
    // No loop of its own in any window while MMC2 is open.
    LoopGuard m_loopGuard;
    std::unique_ptr<ReplyMenu> m_replyMenu; // and the transcript window it opens
    Watching m_watching;
    std::unique_ptr<CheckWindow> m_check; // a window of its own
    qint16 m_checkPort = 0;
    OfferedCommands *m_offered = nullptr; // below the entry
    QString m_checkFile;                  // the check window opens with it
    // What standFor() made each port stand for.
    std::map<qint16, QString> m_given;
    FailureDialog m_failure;

    qint16 portno = 0;
    bool m_exchanging = false;  // a send is inside SendComm
    bool m_repeating = false;   // that exchange is a watch's repeat
    bool m_sendWaiting = false; // the operator sent during a repeat
    bool m_closed = false;      // the operator closed the window meanwhile
    bool m_framed = false;      // placed again, frame and all, once framed
};
