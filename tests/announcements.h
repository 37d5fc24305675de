#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <algorithm>

// What a window has a screen reader say, in order. On Qt 6.8 its announcements,
// as the accessibility bridge gets them; before, the names of its announcer's voices,
// each shown for an instant with the text as its name.
class Announcements : public QObject
{
public:
    Announcements() = default;
    ~Announcements() override
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (!s_listening.removeOne(this) || !s_listening.isEmpty())
            return;
        QAccessible::installUpdateHandler(s_bridge);
        QAccessible::setActive(s_wasActive);
#endif
    }
    Announcements(const Announcements &) = delete;
    Announcements &operator=(const Announcements &) = delete;

    QStringList said;

    void listenTo(QWidget *window)
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        m_window = window;
        if (s_listening.isEmpty()) {
            s_wasActive = QAccessible::isActive();
            // Announcements go nowhere while no screen reader listens.
            QAccessible::setActive(true);
            s_bridge = QAccessible::installUpdateHandler(&Announcements::passedOn);
        }
        s_listening << this;
#else
        for (QWidget *voice : window->findChildren<QWidget *>(QStringLiteral("AnnouncerVoice")))
            voice->installEventFilter(this);
#endif
    }
    qsizetype count(const QString &start) const
    {
        return std::count_if(said.begin(), said.end(),
                             [&start](const QString &text) { return text.startsWith(start); });
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
private:
    static void passedOn(QAccessibleEvent *event)
    {
        if (event->type() != QAccessible::Announcement)
            return;
        for (Announcements *listening : std::as_const(s_listening)) {
            if (event->object() == listening->m_window)
                listening->said << static_cast<QAccessibleAnnouncementEvent *>(event)->message();
        }
    }
    static inline QList<Announcements *> s_listening;
    static inline QAccessible::UpdateHandler s_bridge = nullptr;
    static inline bool s_wasActive = false;
    QWidget *m_window = nullptr;
#else
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            said << static_cast<QWidget *>(watched)->accessibleName();
        return false;
    }
#endif
};
