#include "loopguard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

bool isMenuKey(const QEvent &event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(event);
    return key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
}

bool isKey(const QEvent &event)
{
    return event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease;
}

// Asks for `widget`'s menu where the Menu key asks for it: at its text
// cursor, or in its middle.
void askForMenu(QWidget &widget)
{
    const QPoint at = widget.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget.mapToGlobal(at));
    QCoreApplication::sendEvent(&widget, &menu);
}

// A button with a menu runs it in a loop of its own.
bool hasMenu(const QWidget &widget)
{
    if (const auto *button = qobject_cast<const QPushButton *>(&widget))
        return button->menu() != nullptr;
    if (const auto *button = qobject_cast<const QToolButton *>(&widget))
        return button->menu() != nullptr;
    return false;
}

// A modal dialog that opened meanwhile takes the input that was held for
// the windows it blocks.
bool blockedByModal(const QWidget &widget)
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == widget.window() || modal->isAncestorOf(&widget))
        return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    for (const QWidget *owner = modal->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner->window() == widget.window())
            return true;
    }
    return false;
}

} // namespace

LoopGuard::LoopGuard(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool LoopGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (isMenuKey(*event)) {
        askForMenu(*widget);
        return true;
    }
    if (!holding() || !(opensALoop(*widget, *event) || (isInput(*event) && holdsFor(*widget->window()))))
        return false;
    m_held.push_back({widget, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

bool LoopGuard::isInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::ContextMenu:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

// Once one is held for a window, the input that follows it there waits too,
// to come in the order it was given.
bool LoopGuard::holdsFor(const QWidget &window) const
{
    return std::any_of(m_held.begin(), m_held.end(), [&window](const Held &held) {
        return held.receiver && held.receiver->window() == &window;
    });
}

bool LoopGuard::opensALoop(const QWidget &receiver, const QEvent &event)
{
    switch (event.type()) {
    case QEvent::ContextMenu:
        return true;
    case QEvent::MouseMove:
        // A drag, of a text's selection say, runs a loop of its own.
        return static_cast<const QMouseEvent &>(event).buttons() != Qt::NoButton;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        return qobject_cast<const QDialog *>(receiver.window()) != nullptr || hasMenu(receiver);
    default:
        return false;
    }
}

void LoopGuard::ended()
{
    // Delivered once the handler that ran the exchange has shown its outcome.
    if (--m_open == 0 && !m_held.empty())
        QMetaObject::invokeMethod(this, &LoopGuard::deliverHeld, Qt::QueuedConnection);
}

void LoopGuard::deliverHeld()
{
    if (m_open > 0)
        return; // another exchange opened meanwhile; its end delivers them
    // Taken out first: a menu delivered now runs its loop here, and the input
    // it needs meanwhile is not held.
    std::vector<Held> held;
    held.swap(m_held);
    for (Held &one : held) {
        QWidget *receiver = one.receiver;
        // Keys go where the keyboard is now in that window, as typed: a Tab
        // among them has moved it.
        if (receiver && isKey(*one.event) && receiver->window()->focusWidget())
            receiver = receiver->window()->focusWidget();
        if (receiver && !blockedByModal(*receiver))
            QCoreApplication::sendEvent(receiver, one.event.get());
    }
}
