// What the window does when the operator acts.
#include "checkwindow.h"
#include "commandentry.h"
#include "outcome.h"
#include "portbutton.h"
#include "replybox.h"
#include "runexchange.h"
#include "sampleform.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <optional>

namespace {

bool isEnter(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

void SampleForm::Load()
{
    portno = 2;
    COM2->click(); // raises COM2's Click, as the operator's click does
}

void SampleForm::COM1_Click()
{
    choosePort(1);
}

void SampleForm::COM2_Click()
{
    choosePort(2);
}

void SampleForm::choosePort(qint16 portNumber)
{
    // A click on the port already chosen chooses its device anew: the
    // operator's way past an alias that is gone.
    if (portno == portNumber)
        MMC2.choosePortAnew(portNumber);
    portno = portNumber;
}

void SampleForm::SendCommand_Click()
{
    // The button takes the focus only by Tab: after a click the operator types
    // the next command straight away.
    if (!SendCommand->hasFocus())
        SendingCommand->setFocus(Qt::OtherFocusReason);
    send();
}

void SampleForm::SendingCommand_KeyDown(const QKeyEvent &key)
{
    if (isEnter(key) && !repeatedWhileBusy(key))
        send();
}

// A refused send beeps once for a key press, not for each of its auto-repeats.
bool SampleForm::repeatedWhileBusy(const QKeyEvent &key) const
{
    return key.isAutoRepeat() && m_exchanging;
}

bool SampleForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (watched == SendingCommand) {
            SendingCommand_KeyDown(key);
            // Enter only sends; every other key edits as usual.
            return isEnter(key);
        }
        // Return on the focused button sends, as Space does.
        if (watched == SendCommand && isEnter(key)) {
            if (!repeatedWhileBusy(key))
                SendCommand->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SampleForm::send()
{
    // A query's pause keeps handling events; a send asked for then would
    // disturb the open port, so it is refused; during a watch's repeat it
    // waits for the repeat to end. So is one asked for while a failure is
    // shown: the operator reads it first, and no second one stacks on it.
    if (m_exchanging && m_repeating) {
        m_sendWaiting = true;
        return;
    }
    if (m_exchanging || m_failure.isOpen()) {
        emit refusedWhileExchanging();
        return;
    }
    // The entry shows what it holds; what goes out are the characters it stands for.
    const QString shown = SendingCommand->text();
    const ExchangeOutcome outcome = [this] {
        const QScopedValueRollback exchanging(m_exchanging, true);
        const LoopGuard::Open open(m_loopGuard);
        // A watch's repeat due meanwhile waits for this send.
        m_watching.setBusy(true);
        const auto free = qScopeGuard([this] { m_watching.setBusy(false); });
        return runExchange(MMC2, portno, SendingCommand->command());
    }();
    const std::optional<PortError> &failure = outcome.failure;
    // A command split by a line break is to be mended, not recalled.
    if (!failure || failure->kind() != PortError::Kind::LineBreak)
        SendingCommand->remember(shown);
    showOutcome(*RecievingData, *m_announcer, outcome.record, outcome.shown);
    // Once the window is gone, the program is ending.
    if (failure && !m_closed)
        m_failure.open(this, *failure);
}

void SampleForm::abandonExchange()
{
    MMC2.abandon();
}

void SampleForm::closeEvent(QCloseEvent *event)
{
    // A running exchange finishes and closes its port before the program ends.
    m_closed = true;
    m_watching.close();
    if (m_check)
        m_check->close();
    event->accept();
}
