/*
 * Wraps a second instance of the application's style and caps radio indicator sizes at the
 * widget's height.
 */
#include "fittedindicatorstyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>

// A proxy style owns its base, so it must not be given the application's own instance.
FittedIndicatorStyle::FittedIndicatorStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{}

int FittedIndicatorStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                      const QWidget *widget) const
{
    const int size = QProxyStyle::pixelMetric(metric, option, widget);
    // Width is capped by height too, keeping the circle round: 16 by 16 in a 12-pixel-high button
    // becomes 12 by 12.
    if (widget && (metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight))
        return std::min(size, widget->height());
    return size;
}
