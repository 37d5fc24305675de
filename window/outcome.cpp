/*
 * Shows an exchange's result in the reply box, has it spoken, and opens the warning for a failure.
 */
#include "outcome.h"

#include "announcer.h"
#include "replybox.h"
#include "spokenoutcome.h"
#include "warningbox.h"

void showInReplyBox(ReplyBox &box, const ExchangeRecord &record, const QString &shown)
{
    box.setText(shown);
    const QString told = outcomeSummary(record);
    box.setToolTip(told);
    box.setAccessibleDescription(told);
    box.setCutMark(record.cut());
}

void showOutcome(ReplyBox &box, Announcer &announcer, const ExchangeRecord &record, const QString &shown)
{
    showInReplyBox(box, record, shown);
    // Heard as well as seen, with the focus left where it is.
    announcer.announce(spokenOutcome(record));
}

void FailureDialog::open(QWidget *window, const PortError &error)
{
    // Only the latest warning is tracked; the guarded pointer becomes null by itself when that box
    // is deleted.
    m_box = openWarning(window, error.report());
}
