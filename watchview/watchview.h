#pragma once

#include "exchangerecord.h"

#include <QString>

#include <chrono>
#include <functional>

class QWidget;

// The watch window as the program's window sees it. It lives in a module of
// its own, loaded when the operator first opens a watch, so that starting the
// program does not pay for loading the plot library.
class WatchView
{
public:
    // What the watch window asks of the program's window.
    struct Controls
    {
        std::function<void(std::chrono::milliseconds interval)> start;
        std::function<void()> stop;
    };

    virtual ~WatchView() = default;
    virtual QWidget *window() = 0;
    // A watch of `command` on the port `port` describes; the last one's
    // repeats are forgotten.
    virtual void watch(const QString &command, const QString &port) = 0;
    // The port now stands for another device: the heading names it, and
    // `change` says since when; the repeats so far stay.
    virtual void retarget(const QString &port, const QString &change) = 0;
    virtual void setRunning(bool running) = 0;
    // A repeat has ended, whether it worked or not.
    virtual void add(const ExchangeRecord &record) = 0;
};

// The module's one entry point.
extern "C" using CreateWatchView = WatchView * (WatchView::Controls controls);
constexpr char createWatchViewName[] = "createWatchView";
