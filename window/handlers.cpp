// What the window does when the operator acts.
#include "announcer.h"
#include "commandentry.h"
#include "portbutton.h"
#include "replybox.h"
#include "sampleform.h"
#include "sendcomm.h"
#include "spokenoutcome.h"
#include "warningbox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <optional>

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

bool SampleForm::isEnter(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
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
        if ((watched == COM1 || watched == COM2) && isPortMenuKey(key)) {
            auto *button = static_cast<PortButton *>(watched);
            PortMenu(button, button->rect().center());
            return true;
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
    if (m_exchanging || showingFailure()) {
        emit refusedWhileExchanging();
        return;
    }
    // The entry shows what it holds; what goes out are the characters it stands for.
    const QString shown = SendingCommand->text();
    QString comm = SendingCommand->command();
    QString data;
    std::optional<PortError> failure;
    try {
        const QScopedValueRollback exchanging(m_exchanging, true);
        // A watch's repeat due meanwhile waits for this send.
        m_watching.setBusy(true);
        const auto free = qScopeGuard([this] { m_watching.setBusy(false); });
        SendComm(MMC2, portno, comm, data);
    } catch (const PortError &error) {
        failure = error;
        data = error.received();
    }
    // A command split by a line break is to be mended, not recalled.
    if (!failure || failure->kind() != PortError::Kind::LineBreak)
        SendingCommand->remember(shown);
    showOutcome(MMC2.recorder().last(), data);
    if (failure)
        showFailure(*failure);
}

// All the window tells of an exchange once it has ended: `shown` as SendComm
// handed it back, or what a failed query had received; the rest from its record.
void SampleForm::showOutcome(const ExchangeRecord &record, const QString &shown)
{
    RecievingData->setText(shown);
    const QString told = outcomeSummary(record);
    RecievingData->setToolTip(told);
    RecievingData->setAccessibleDescription(told);
    RecievingData->setCutMark(record.cut());
    // Heard as well as seen, with the focus left where it is.
    m_announcer->announce(spokenOutcome(record));
}

void SampleForm::showFailure(const PortError &error)
{
    if (m_closed)
        return; // the window is gone; the program is ending
    m_failure = openWarning(this, error.report());
}

bool SampleForm::showingFailure() const
{
    return m_failure && m_failure->isVisible();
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
    event->accept();
}
