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
    // Writes the transcript's file to `path`; a failure is told in a dialog.
    bool saveTo(const QString &path);

private:
    // The view's font, fixed-width, and the window's size in it.
    void setUpFixedFont();
    void copyAll();
    void saveAs();

    Transcript m_transcript;
    QPlainTextEdit *m_view;
    // Where each part of the view's text ends, to drop the oldest in place.
    qsizetype m_noteLength = 0;
    std::deque<qsizetype> m_entryLengths;
    bool m_fontSet = false;
};
