#pragma once

#include "watchview.h"

#include <QWidget>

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

    QWidget *window() override { return this; }
    void watch(const QString &command, const QString &port) override;
    void retarget(const QString &port, const QString &change) override;
    void setRunning(bool running) override;
    void add(const ExchangeRecord &record) override;

    // Writes the repeats as CSV to `path`; a failure is told in a dialog.
    bool saveTo(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void startOrStop();
    void saveAs();
    void showSilence();
    void applyScale();

    WatchView::Controls m_controls;
    WatchRows *m_rows;
    WatchPlot *m_plot;
    QLabel *m_target;
    QDoubleSpinBox *m_interval;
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
    bool m_running = false;
    QString m_command;
};
