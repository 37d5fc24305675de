#pragma once

#include <QWidget>

#include <array>

// Has a screen reader say a text at once, with the focus left where it is and
// nothing shown. Qt 6.8 has announcements for it. Before, Qt has none, and a
// text is said by a notification without a size that appears for an instant,
// named by the text: Orca speaks a notification as it appears; see HACKING.md
// for why this and not another event. The announcer is named by what it said
// last.
class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent);

    void announce(const QString &text);

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
private:
    // A screen reader reads a notification's name when it gets to the event,
    // which on a busy machine can be after the next texts: each of these keeps
    // its text until the next texts have come round to it.
    std::array<QWidget *, 16> m_voices{};
    std::size_t m_next = 0;
#endif
};
