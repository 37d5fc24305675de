#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QScopeGuard>

// A text box lays out its empty text in the application's font as it is made,
// before it takes its parent's. Made while the application's font is its
// parent's, one loaded already, it has no other font loaded for nothing.
template <typename Box>
Box *madeInParentsFont(QWidget *parent)
{
    const QFont desktop = QGuiApplication::font();
    const auto restore = qScopeGuard([&desktop] { QGuiApplication::setFont(desktop); });
    QGuiApplication::setFont(parent->font());
    return new Box(parent);
}
