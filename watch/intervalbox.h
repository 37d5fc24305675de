#pragma once

#include "interval.h"

#include <QAbstractSpinBox>

#include <chrono>
#include <optional>

// The watch's interval in seconds, as the operator types it in the
// locale's own numbers: taken as typed, to the millisecond, or refused with
// the reason why. Nothing typed is ever changed: a box that rounds or drops
// what it does not understand would start a watch at an interval nobody chose.
class IntervalBox : public QAbstractSpinBox
{
    Q_OBJECT
    // What a screen reader reads as the box's value.
    Q_PROPERTY(double value READ seconds)

public:
    static constexpr std::chrono::milliseconds shortest = repeatinterval::shortest;
    static constexpr std::chrono::milliseconds longest = repeatinterval::longest;
    static constexpr std::chrono::milliseconds step{100};

    // An interval read from a text, or why there is none.
    struct Reading
    {
        std::optional<std::chrono::milliseconds> interval;
        QString problem;
    };
    static Reading read(const QString &typed, const QLocale &locale);
    static QString textOf(std::chrono::milliseconds interval, const QLocale &locale);

    explicit IntervalBox(QWidget *parent = nullptr);

    void setInterval(std::chrono::milliseconds interval);
    // What the box holds now.
    Reading reading() const { return read(text(), locale()); }
    double seconds() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
};
