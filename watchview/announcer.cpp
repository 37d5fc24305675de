#include "announcer.h"

#include <QAccessibleWidget>

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
namespace {

const QString voiceName = QStringLiteral("AnnouncerVoice");

QAccessibleInterface *notificationAccessible(const QString &, QObject *object)
{
    if (object && object->isWidgetType()
        && (qobject_cast<Announcer *>(object) || object->objectName() == voiceName))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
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
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Beside the announcer, not in it: a hidden widget's children never appear.
    for (QWidget *&voice : m_voices) {
        voice = new QWidget(parent);
        voice->setObjectName(voiceName);
        voice->setFocusPolicy(Qt::NoFocus);
        voice->setAttribute(Qt::WA_TransparentForMouseEvents);
        voice->setGeometry(0, 0, 0, 0);
        voice->hide();
    }
#endif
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
    QWidget *voice = m_voices[m_next];
    m_next = (m_next + 1) % m_voices.size();
    voice->setAccessibleName(text);
    voice->show();
    voice->hide();
#endif
}
