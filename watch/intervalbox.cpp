#include "intervalbox.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStyleOptionSpinBox>

#include <algorithm>

using std::chrono::milliseconds;

namespace {

// The unit the box shows after the number, which may be typed or left out.
QString unit()
{
    return IntervalBox::tr("s", "seconds, after the interval's number");
}

QString secondsText(milliseconds interval, QLocale locale)
{
    // Read back as typed: no group separator, which the box refuses.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = locale.toString(double(interval.count()) / 1000.0, 'f', 3);
    // As many decimals as the interval has, and at least one.
    const qsizetype mark = text.indexOf(locale.decimalPoint());
    while (text.endsWith(QLatin1Char('0')) && text.size() > mark + 2)
        text.chop(1);
    return text;
}

} // namespace

IntervalBox::Reading IntervalBox::read(const QString &typed, const QLocale &locale)
{
    QString text = typed.trimmed();
    if (text.endsWith(unit()))
        text = text.chopped(unit().size()).trimmed();
    const QString mark = locale.decimalPoint();
    const QString range =
        tr("from %1 to %2 s").arg(secondsText(shortest, locale), secondsText(longest, locale));
    if (text.isEmpty())
        return {std::nullopt, tr("Type the interval in seconds, %1.").arg(range)};
    // Digits and at most one decimal mark: no exponent, sign or group separator,
    // which a box of numbers would otherwise read as some other number.
    const QRegularExpression plain(
        QStringLiteral("^([0-9]*)(%1([0-9]*))?$").arg(QRegularExpression::escape(mark)));
    const QRegularExpressionMatch parts = plain.match(text);
    if (!parts.hasMatch() || (parts.captured(1).isEmpty() && parts.captured(3).isEmpty())) {
        const QString example = secondsText(milliseconds(500), locale);
        return {std::nullopt,
                tr("\"%1\" is not a number of seconds: type digits and \"%2\" alone, as in %3.")
                    .arg(typed.trimmed(), mark, example)};
    }
    if (parts.captured(3).size() > 3)
        return {
            std::nullopt,
            tr("The interval is counted in milliseconds: %1 has more than 3 decimals.").arg(typed.trimmed())};
    const qint64 whole = parts.captured(1).left(7).toLongLong();
    const qint64 thousandths = parts.captured(3).leftJustified(3, QLatin1Char('0')).toLongLong();
    if (parts.captured(1).size() > 7 || whole * 1000 + thousandths > longest.count())
        return {std::nullopt, tr("The interval is at most %1 s (a day).").arg(secondsText(longest, locale))};
    const milliseconds interval(whole * 1000 + thousandths);
    if (interval < shortest)
        return {std::nullopt,
                tr("The interval is at least %1 s: a query's exchange takes that long.")
                    .arg(secondsText(shortest, locale))};
    return {interval, {}};
}

QString IntervalBox::textOf(milliseconds interval, const QLocale &locale)
{
    return tr("%1 %2", "number and unit").arg(secondsText(interval, locale), unit());
}

IntervalBox::IntervalBox(QWidget *parent) : QAbstractSpinBox(parent)
{
    // Up and Down step from what is typed, not from an older value.
    setKeyboardTracking(true);
    setAccelerated(true);
}

void IntervalBox::setInterval(milliseconds interval)
{
    lineEdit()->setText(textOf(interval, locale()));
}

double IntervalBox::seconds() const
{
    const Reading now = reading();
    return now.interval ? double(now.interval->count()) / 1000.0 : 0.0;
}

void IntervalBox::stepBy(int steps)
{
    const Reading now = reading();
    if (!now.interval)
        return;
    setInterval(std::clamp(*now.interval + steps * step, shortest, longest));
    selectAll();
}

QAbstractSpinBox::StepEnabled IntervalBox::stepEnabled() const
{
    const Reading now = reading();
    if (isReadOnly() || !now.interval)
        return StepNone;
    StepEnabled enabled = StepNone;
    if (*now.interval > shortest)
        enabled |= StepDownEnabled;
    if (*now.interval < longest)
        enabled |= StepUpEnabled;
    return enabled;
}

QSize IntervalBox::sizeHint() const
{
    ensurePolished();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // Room for the longest interval with its decimals.
    const QString widest = textOf(longest - milliseconds(1), locale());
    const QSize text(fontMetrics().horizontalAdvance(widest) + 6, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, this);
}
