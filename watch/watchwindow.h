#pragma once

#include "watchlog.h"
#include "watchview.h"

#include <QWidget>

class Announcer;
class IntervalBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableView;
class WatchPlot;
class WatchRows;

// "Watch - Sample Program": one query repeated on a steady beat, its values
// plotted and every repeat listed, for the operator to follow and save.
class WatchWindow : public QWidget, public WatchView
{
    Q_OBJECT

public:
    explicit WatchWindow(WatchView::Controls controls);
    ~WatchWindow() override;

    QWidget *window() override { return this; }
    void watch(const QString &command, const QString &port) override;
    void retarget(const QString &port, const QString &change) override;
    void setRunning(bool running) override;
    void add(const ExchangeRecord &record) override;

    // Writes the repeats as CSV to `path`; a failure is told in a dialog.
    bool saveTo(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startOrStop();
    // Whether the interval box holds an interval; says why not when it does not.
    bool intervalTaken();
    void saveAs();
    void showSilence();
    // A watch that begins or ends failing is told to a screen reader once,
    // not every repeat.
    void tellFailing(const WatchRow &row);
    void sayLatest();
    void applyScale();
    void fitToScreen();
    qint64 timeOfRow(int row) const; // milliseconds since the epoch

    WatchView::Controls m_controls;
    WatchRows *m_rows;
    WatchPlot *m_plot;
    QLabel *m_target;
    IntervalBox *m_interval;
    QLabel *m_intervalProblem;
    QPushButton *m_startStop;
    QLabel *m_latest;
    QLabel *m_silence;
    QCheckBox *m_hold;
    QComboBox *m_span;
    QCheckBox *m_autoScale;
    QDoubleSpinBox *m_from;
    QDoubleSpinBox *m_to;
    QLabel *m_pointer;
    QLabel *m_marks;
    QTableView *m_table;
    Announcer *m_announcer;
    QString m_command;
    bool m_running = false;
    // Repeats in a row without a value, and whether that was told.
    qint64 m_withoutValue = 0;
    bool m_failingTold = false;
};
