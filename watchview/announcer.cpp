#include "announcer.h"

#include <QAccessibleWidget>

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
namespace {

QAccessibleInterface *notificationAccessible(const QString &, QObject *object)
{
    if (auto *announcer = qobject_cast<Announcer *>(object))
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    return nullptr;
}

} // namespace
#endif

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Once per program, however many windows it opens.
    QAccessible::removeFactory(notificationAccessible);
    QAccessible::installFactory(notificationAccessible);
#endif
    setObjectName(QStringLiteral("Announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::announce(const QString &text)
{
    if (text.isEmpty())
        return;
    // Named by what it said last, whichever way it says it.
    setAccessibleName(text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The window's, whose entry has the focus.
    QAccessibleAnnouncementEvent announcement(parentWidget(), text);
    QAccessible::updateAccessibility(&announcement);
#else
    // Its appearing is what is said; hidden again, it stays out of the way
    // of a review of the window.
    show();
    hide();
#endif
}
