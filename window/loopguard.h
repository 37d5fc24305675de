#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QEvent;
class QWidget;

// Keeps every widget of every window, those made later too, from starting an
// event loop of its own while an exchange is open: such a loop would run
// inside the exchange's pause and hold its port until it ended. It filters the
// application's events, and while an exchange is open it holds back, to
// deliver them once the exchange has ended:
//  - every context menu asked for (a right click, the Menu key, Shift+F10):
//    Qt's own widgets run theirs in a loop of their own;
//  - the mouse buttons and keys of a dialog, and of a button with a menu:
//    Qt's dialogs ask their own questions (whether to replace a file, say)
//    in loops of their own, and such a button runs its menu in one;
//  - the mouse's moves with a button down: a drag runs a loop of its own;
//  - and, to keep their order, the input that follows these in their window.
// Everything else, a click on a port button among it, is handled as it comes.
// Shift+F10 asks for the focused widget's menu, as the Menu key does.
class LoopGuard : public QObject
{
public:
    explicit LoopGuard(QObject *parent = nullptr);

    // An exchange, open while it lives.
    class Open
    {
    public:
        explicit Open(LoopGuard &guard) : m_guard(guard) { ++m_guard.m_open; }
        ~Open() { m_guard.ended(); }
        Open(const Open &) = delete;
        Open &operator=(const Open &) = delete;

    private:
        LoopGuard &m_guard;
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held
    {
        QPointer<QWidget> receiver;
        std::unique_ptr<QEvent> event;
    };

    void ended();
    bool holding() const { return m_open > 0 || !m_held.empty(); }
    static bool opensALoop(const QWidget &receiver, const QEvent &event);
    static bool isInput(const QEvent &event);
    bool holdsFor(const QWidget &window) const;
    void deliverHeld();

    int m_open = 0;
    std::vector<Held> m_held;
};
