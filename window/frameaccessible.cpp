#include "frameaccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface *frameAccessible(const QString &className, QObject *object)
{
    // Asked once for each class of the object's hierarchy: answered at its own.
    if (!object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (!widget->isWindow() || object->metaObject()->superClass() != &QWidget::staticMetaObject)
        return nullptr;
    // Qt's own windows (QMenu, QDialog, ...) have faces of their own: a menu
    // made a frame would have no entries to move through.
    if (className.startsWith(QLatin1Char('Q')))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void presentWindowsAsFrames()
{
    // Once per program, however many windows install it.
    QAccessible::removeFactory(frameAccessible);
    QAccessible::installFactory(frameAccessible);
}
