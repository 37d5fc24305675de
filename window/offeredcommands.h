#pragma once

#include "checkfile.h"

#include <QObject>
#include <QString>

#include <vector>

class Announcer;
class CommandEntry;
class QListWidget;
class QListWidgetItem;

// The commands of a check file offered below the entry as the operator types:
// those that begin with what is typed, each with its description. Down and Up
// move through them, Enter or a click takes one into the entry, Escape puts
// them away; nothing is sent until the operator sends as always. The list
// never takes the focus and runs no loop of its own; a screen reader is told
// what is offered and which offer is chosen.
class OfferedCommands : public QObject
{
    Q_OBJECT

public:
    OfferedCommands(CommandEntry &entry, Announcer &announcer);
    ~OfferedCommands() override;

    // The commands of `steps`, each once, in their order.
    void offer(const std::vector<CheckStep> &steps);
    bool shown() const;

    // The list, for the tests.
    QListWidget *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Offer
    {
        QString shown; // as the entry holds it
        QString description;
    };

    void typed(const QString &text);
    void choose(int row);
    void take(QListWidgetItem *item);
    void hide();

    CommandEntry &m_entry;
    Announcer &m_announcer;
    QListWidget *m_list; // a window of its own, below the entry
    std::vector<Offer> m_offers;
};
