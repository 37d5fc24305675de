#include "portbutton.h"

#include "plaintooltip.h"

#include <QAccessibleWidget>
#include <QEvent>

namespace {

// A radio button's accessible face, with a description asked for at each read.
class PortButtonAccessible : public QAccessibleWidget
{
public:
    explicit PortButtonAccessible(PortButton *button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override
    {
        // Said on every visit: what the port stands for, briefly. What the
        // system knows of it more is asked for (and in the tool tip).
        if (t == QAccessible::Description)
            return button()->description().section(QLatin1Char('\n'), 0, 0);
        if (t == QAccessible::Help)
            return button()->description();
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    PortButton *button() const { return static_cast<PortButton *>(widget()); }
};

QAccessibleInterface *portButtonAccessible(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<PortButton *>(object))
        return new PortButtonAccessible(button);
    return nullptr;
}

} // namespace

PortButton::PortButton(const QString &text, QWidget *parent) : QRadioButton(text, parent)
{
    // Once per program, however many windows it opens.
    QAccessible::removeFactory(portButtonAccessible);
    QAccessible::installFactory(portButtonAccessible);
}

bool PortButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        setToolTip(description());
    return showPlainToolTip(this, event) || QRadioButton::event(event);
}
