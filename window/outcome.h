#pragma once

#include "exchangerecord.h"
#include "porterror.h"

#include <QMessageBox>
#include <QPointer>

class Announcer;
class ReplyBox;

// What the reply box tells of an exchange once it has ended: `shown` (the
// reply, the command, or what a failed query had received), the rest from its
// record.
void showInReplyBox(ReplyBox &box, const ExchangeRecord &record, const QString &shown);
// All the window tells of it: the reply box, and a screen reader says it.
void showOutcome(ReplyBox &box, Announcer &announcer, const ExchangeRecord &record, const QString &shown);

// The dialog of the failure shown last, while it is open.
class FailureDialog
{
public:
    void open(QWidget *window, const PortError &error);
    bool isOpen() const { return m_box && m_box->isVisible(); }

private:
    QPointer<QMessageBox> m_box;
};
