#pragma once

// What the window's event tests do to the window, and read back from it, as
// the operator would.
#include "commandentry.h"
#include "fixture.h"
#include "replybox.h"
#include "transcriptwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <functional>

// The reply box's text.
inline QString shown(WiredWindow &w)
{
    return w.control<ReplyBox>("RecievingData")->text();
}

// Runs `action` as soon as the event loop turns, which for a query is inside its
// pause. Lives on the test's stack: if no exchange ever turns the loop, the
// action dies with the test instead of running later against its dead objects.
struct DuringTheExchange
{
    QTimer timer;
    bool ran = false;

    explicit DuringTheExchange(const std::function<void()> &action)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this, action] {
            ran = true;
            action();
        });
        timer.start(0);
    }
};

// Runs `action`; hands back the texts of the dialogs it showed, after closing them.
inline QString dialogDuring(const std::function<void()> &action)
{
    return textsOf(dialogsClosedDuring(action));
}

// Sends the keys named in `steps` ("Tab", "Backtab", "Left", "Right") to
// whatever has the focus, one after the other.
inline void pressInTurn(const QString &steps)
{
    static const QHash<QString, Qt::Key> keys{
        {"Tab", Qt::Key_Tab}, {"Backtab", Qt::Key_Backtab}, {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}};
    for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts))
        QTest::keyClick(QApplication::focusWidget(), keys.value(step),
                        step == u"Backtab" ? Qt::ShiftModifier : Qt::NoModifier);
}

enum class Input { Pasted, OneKeyEvent, Dropped };
Q_DECLARE_METATYPE(Input)

// Puts `text` into the entry as the operator can: pasted, typed by a keyboard
// tool that sends a whole string in one key event, or dropped.
inline void enter(CommandEntry *entry, Input input, const QString &text)
{
    switch (input) {
    case Input::Pasted:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
        break;
    case Input::OneKeyEvent: {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(entry, &key);
        break;
    }
    case Input::Dropped: {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent dragEnter(entry->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
        QApplication::sendEvent(entry, &dragEnter);
        QDropEvent drop(entry->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(entry, &drop);
        break;
    }
    }
}

// The code the entry and the reply box show for a hidden character.
inline QString code(char16_t c)
{
    return QStringLiteral("\u27E8%1\u27E9").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
}

inline TranscriptWindow *transcriptWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *transcript = qobject_cast<TranscriptWindow *>(window))
            return transcript;
    }
    return nullptr;
}

// The menu or dialog open now, if any.
inline QWidget *openMenuOrDialog()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::activeModalWidget();
}

// The notifications that appear in `window`, by their names: each becomes
// visible for an instant, which is what the accessibility bridge passes on.
class NotificationsShown : public QObject
{
public:
    explicit NotificationsShown(QWidget &window)
    {
        for (QWidget *child : window.findChildren<QWidget *>())
            child->installEventFilter(this);
    }

    QStringList names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(watched);
            if (accessible && accessible->role() == QAccessible::Notification)
                names << accessible->text(QAccessible::Name);
        }
        return QObject::eventFilter(watched, event);
    }
};
