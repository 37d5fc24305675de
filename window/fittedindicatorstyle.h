#pragma once

#include <QProxyStyle>

// The application's style, except that a radio button's indicator is never
// taller than the button: the window gives "Serial Port 1" less height than
// most styles ask for, and its caption and its circle must still show whole.
class FittedIndicatorStyle : public QProxyStyle
{
    Q_OBJECT

public:
    FittedIndicatorStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};
