#include "announcer.h"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface *notificationAccessible(const QString &, QObject *object)
{
    if (auto *announcer = qobject_cast<Announcer *>(object))
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    // Once per program, however many windows it opens.
    QAccessible::removeFactory(notificationAccessible);
    QAccessible::installFactory(notificationAccessible);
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
    setAccessibleName(text);
    // Its appearing is what is said; hidden again, it stays out of the way
    // of a review of the window.
    show();
    hide();
}
