/*
 * Answers a screen reader's questions about a line edit from the QLineEdit itself and makes the
 * reader's edits on it, keeping no copy of text, cursor or selection. Marking an entry sets a
 * dynamic property on it and installs a factory; when Qt later asks for the object's interface,
 * the factory builds one for a marked entry and declines other objects. The mark must be there
 * before that first request, because Qt caches the interface it gets.
 */
#include "entryaccessible.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace {

class EntryAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface
{
public:
    explicit EntryAccessible(QLineEdit *entry) : QAccessibleWidget(entry, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts matter: the result is a void pointer, and with several base classes each
        // interface sits at its own address inside the object.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return entry()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value && !entry()->isReadOnly())
            entry()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = entry()->isReadOnly();
        state.editable = !entry()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // The text, as QAccessibleTextInterface has it.
    QString text(int start, int end) const override { return entry()->text().mid(start, end - start); }
    int characterCount() const override { return int(entry()->text().size()); }
    // Whatever offset is asked for, the run is the whole text: for five characters, 0 to 5, with
    // no attributes named.
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
    int cursorPosition() const override { return entry()->cursorPosition(); }
    void setCursorPosition(int position) override { entry()->setCursorPosition(position); }
    int selectionCount() const override { return entry()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index == 0 && entry()->hasSelectedText()) {
            *start = entry()->selectionStart();
            *end = entry()->selectionEnd();
        }
    }
    // A line edit has one selection at most, so adding one replaces the one there.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { entry()->deselect(); }
    void setSelection(int, int start, int end) override { entry()->setSelection(start, end - start); }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return QAccessibleTextInterface::textAtOffset(atCursor(offset), type, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                             int *end) const override
    {
        return QAccessibleTextInterface::textBeforeOffset(atCursor(offset), type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                            int *end) const override
    {
        return QAccessibleTextInterface::textAfterOffset(atCursor(offset), type, start, end);
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        // Accessibility speaks in screen coordinates, the line edit in its own.
        return entry()->cursorPositionAt(entry()->mapFromGlobal(point));
    }
    QRect characterRect(int offset) const override
    {
        // Where the cursor would stand before the character, one character wide.
        const QString text = entry()->text();
        const QFontMetrics metrics = entry()->fontMetrics();
        const QRect inside = entry()->contentsRect();
        const int x = inside.left() + metrics.horizontalAdvance(text.left(offset));
        const QRect rect(x, inside.top(), metrics.horizontalAdvance(text.mid(offset, 1)), inside.height());
        return QRect(entry()->mapToGlobal(rect.topLeft()), rect.size());
    }
    // A line edit scrolls to keep its cursor in view, so moving the cursor brings the text there.
    void scrollToSubstring(int start, int) override { entry()->setCursorPosition(start); }

    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        // Replacing 2 to 4 of "ABCDE" by "X" gives "ABXE"; deletion passes no text, insertion an
        // empty range. setText() also clears the undo history and leaves the cursor at the end.
        if (!entry()->isReadOnly())
            entry()->setText(entry()->text().replace(start, end - start, text));
    }

private:
    QLineEdit *entry() const { return static_cast<QLineEdit *>(widget()); }
    // -2 asks at the cursor.
    int atCursor(int offset) const { return offset == -2 ? entry()->cursorPosition() : offset; }
};

QAccessibleInterface *entryAccessible(const QString &, QObject *object)
{
    // Only presentWholeText() sets this property, and it takes a QLineEdit, so the cast below
    // holds. Null lets Qt ask its other factories.
    if (object->property("wholeTextAccessible").toBool())
        return new EntryAccessible(static_cast<QLineEdit *>(object));
    return nullptr;
}

} // namespace

void presentWholeText(QLineEdit *entry)
{
    entry->setProperty("wholeTextAccessible", true);
    // Once per program, however many entries it makes.
    QAccessible::removeFactory(entryAccessible);
    QAccessible::installFactory(entryAccessible);
}
