#pragma once

#include <QRadioButton>

#include <functional>

// A port's radio button. What the port stands for changes as adapters come and
// go, so its tool tip and its accessible description are made when they are
// read, not kept: a screen reader's first look, before any focus, finds the
// truth, and opening the window asks the system nothing.
class PortButton : public QRadioButton
{
    Q_OBJECT

public:
    using Describe = std::function<QString()>;

    PortButton(const QString &text, QWidget *parent);

    void describeWith(Describe describe) { m_describe = std::move(describe); }
    QString description() const { return m_describe ? m_describe() : QString(); }

protected:
    bool event(QEvent *event) override;

private:
    Describe m_describe;
};
