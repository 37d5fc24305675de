#pragma once

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

// Qt shows a tool tip that looks like HTML as rich text, and one here may hold
// a path or URL the operator typed or a failure naming it: shown as it is.
// Handles `event` when it asks for `widget`'s tool tip; whether it did.
inline bool showPlainToolTip(QWidget *widget, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || widget->toolTip().isEmpty())
        return false;
    const QString shown =
        QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(widget->toolTip().toHtmlEscaped());
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), shown, widget, QRect(),
                       widget->toolTipDuration());
    return true;
}
