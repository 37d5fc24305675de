/*
 * Completes what the operator types in a command entry from a stored set of commands, shown in a
 * popup that leaves the focus in the entry. offer() fills the set, each edit rebuilds the popup's
 * rows from it, and an event filter on the entry picks out the keys that steer the popup while it
 * is visible. Hiding the popup also clears its rows, so no choice outlives it.
 */
#include "offeredcommands.h"

#include "announcer.h"
#include "commandentry.h"
#include "visibletext.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>

#include <algorithm>

namespace {

// At most this many offers show at once; the rest scroll.
constexpr int shownRows = 8;

} // namespace

OfferedCommands::OfferedCommands(CommandEntry &entry, Announcer &announcer)
    : QObject(&entry),
      m_entry(entry),
      m_announcer(announcer),
      // A tool tip's kind of window: above the others, never activated, no frame.
      m_list(new QListWidget)
{
    m_list->setObjectName(QStringLiteral("OfferedCommands"));
    m_list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_list->setAttribute(Qt::WA_ShowWithoutActivating);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setAccessibleName(tr("Offered commands"));
    m_list->setUniformItemSizes(true);
    // A window of its own does not inherit the entry's font: given it, it reads as part of the entry.
    m_list->setFont(m_entry.font());
    connect(m_list, &QListWidget::itemClicked, this, &OfferedCommands::take);
    connect(&m_entry, &QLineEdit::textEdited, this, &OfferedCommands::typed);
    m_entry.installEventFilter(this);
}

OfferedCommands::~OfferedCommands()
{
    // The list was made without a parent, so nothing else deletes it.
    delete m_list;
}

void OfferedCommands::offer(const std::vector<CheckStep> &steps)
{
    m_offers.clear();
    for (const CheckStep &step : steps) {
        const QString shown = visibletext::command(step.command);
        const auto same = [&shown](const Offer &offer) { return offer.shown == shown; };
        // Compared as shown, so steps that look alike make one offer, with the first one's
        // description.
        if (shown.isEmpty() || std::any_of(m_offers.begin(), m_offers.end(), same))
            continue;
        m_offers.push_back({shown, step.description});
    }
    // Rows on show came from the old offers; the new ones wait for the next edit.
    hide();
}

bool OfferedCommands::shown() const
{
    return m_list->isVisible();
}

void OfferedCommands::typed(const QString &text)
{
    m_list->clear();
    if (!text.isEmpty()) {
        for (const Offer &offer : m_offers) {
            // Help to find a command, not a rule: any case; the entry sends what it holds.
            if (!offer.shown.startsWith(text, Qt::CaseInsensitive) || offer.shown == text)
                continue;
            auto *item = new QListWidgetItem(offer.description.isEmpty()
                                                 ? offer.shown
                                                 : tr("%1  \u2013 %2").arg(offer.shown, offer.description),
                                             m_list);
            // The row's text may carry a description, so take() reads the bare command from here.
            item->setData(Qt::UserRole, offer.shown);
        }
    }
    if (m_list->count() == 0) {
        hide();
        return;
    }
    const bool appearing = !m_list->isVisible();
    m_list->setCurrentRow(-1);
    // Below the entry, as wide as it at least, whole on the screen.
    const int rows = std::min(m_list->count(), shownRows);
    // The rows are uniform, so the first one's height serves for all: 3 offers make 3 rows, 12
    // make 8.
    const int height = m_list->sizeHintForRow(0) * rows + 2 * m_list->frameWidth();
    const int width =
        std::max(m_entry.width(),
                 m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth() + (m_list->count() > rows ? 20 : 0));
    QRect place(m_entry.mapToGlobal(QPoint(0, m_entry.height())), QSize(width, height));
    const QRect free = m_entry.screen()->availableGeometry();
    // With no room below, the list ends just above the entry's top edge instead.
    if (place.bottom() > free.bottom())
        place.moveBottom(m_entry.mapToGlobal(QPoint(0, 0)).y() - 1);
    // Shifts left only past the screen's edge: a right side at 1999 against 1919 moves it 80
    // pixels.
    place.moveRight(std::min(place.right(), free.right()));
    m_list->setGeometry(place);
    m_list->show();
    // Said as the list appears, not again at each key typed while it stays up.
    if (appearing) {
        m_announcer.announce(
            m_list->count() == 1
                ? tr("1 command offered: Down to choose it.")
                : tr("%1 commands offered: Down to choose one.").arg(QString::number(m_list->count())));
    }
}

// `row` must exist, since the current item is used unchecked; the filter calls this only while the
// list is visible. Row 0 of 3 is announced as 1 of 3.
void OfferedCommands::choose(int row)
{
    m_list->setCurrentRow(row);
    m_list->scrollToItem(m_list->currentItem());
    m_announcer.announce(
        tr("%1, %2 of %3")
            .arg(m_list->currentItem()->text(), QString::number(row + 1), QString::number(m_list->count())));
}

void OfferedCommands::take(QListWidgetItem *item)
{
    // As if typed: the entry's own edit, undone by Ctrl+Z.
    m_entry.selectAll();
    // The text is read out first: clearing the list, as typed() and hide() do, deletes `item`.
    m_entry.insert(item->data(Qt::UserRole).toString());
    hide();
    m_entry.setFocus(Qt::OtherFocusReason);
}

void OfferedCommands::hide()
{
    m_list->hide();
    m_list->clear();
}

bool OfferedCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_entry || !m_list->isVisible())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
        hide();
    } else if (event->type() == QEvent::KeyPress) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        // This is -1 while nothing is chosen, so Down starts at the first row and Up at the last.
        // Both wrap: with 3 rows, Down from row 2 gives row 0.
        const int row = m_list->currentRow();
        switch (key.key()) {
        case Qt::Key_Down:
            choose(row + 1 < m_list->count() ? row + 1 : 0);
            return true;
        case Qt::Key_Up:
            choose(row > 0 ? row - 1 : m_list->count() - 1);
            return true;
        case Qt::Key_Escape:
            hide();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter takes the offer chosen; with none chosen it sends, as always.
            if (m_list->currentItem()) {
                take(m_list->currentItem());
                return true;
            }
            hide();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
