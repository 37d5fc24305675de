#pragma once

#include <QWidget>

// Has a screen reader say a text at once, with the focus left where it is and
// nothing shown. Qt 6.8 has announcements for it. Before, Qt has none, and the
// announcer is a notification without a size that appears for an instant,
// named by the text: Orca speaks a notification as it appears; see HACKING.md
// for why this and not another event.
class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent);

    void announce(const QString &text);
};
