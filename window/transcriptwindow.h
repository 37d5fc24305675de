#pragma once

#include "transcript.h"

#include <QWidget>

#include <deque>

class QPlainTextEdit;

// Every exchange since the window opened, for the operator to read, copy and
// save. Not modal; closing it only hides it, the record stays.
class TranscriptWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TranscriptWindow(QWidget *parent = nullptr);

    void add(const ExchangeRecord &record);
    // Shows the window, raised, at the newest exchange.
    void showNewest();

    const Transcript &transcript() const { return m_transcript; }
    // The most of the transcript's text the view holds, in characters: the
    // newest entries that fit, below a note saying so. Copy All and Save As
    // take every exchange kept.
    static constexpr qsizetype viewBound = qsizetype(2) << 20; // 2 Mi characters
    // The columns it opens with: a short query's received line and its timing.
    static constexpr int lineColumns = 100;
    // Writes the transcript's file to `path`; a failure is told in a dialog.
    bool saveTo(const QString &path);
    // Writes a check file of the exchanges kept that worked, each query
    // expecting the reply it got; a failure is told in a dialog.
    bool saveCheckTo(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The view, with every exchange kept so far.
    void makeView();
    void appendEntry(const ExchangeRecord &record);
    // The view's font, fixed-width, and the window's size in it.
    void setUpFixedFont();
    void copyAll();
    void saveAs();
    void saveAsCheck();
    // The check file's text of the exchanges kept.
    QString checkText() const;
    // What the view says above its entries: how many the transcript dropped,
    // and how many it keeps beyond the view's; empty when neither.
    QString topNote() const;

    Transcript m_transcript;
    QPlainTextEdit *m_view = nullptr; // made when the window is first shown
    // The view's text in parts, to drop the oldest entries in place.
    QString m_note;
    std::deque<qsizetype> m_entryLengths;
    qsizetype m_entriesLength = 0;
    // Exchanges added while the window was hidden, not yet in the view.
    size_t m_unshown = 0;
};
