/*
 * Reads one day field, or two fields as a period, and refuses bad input with a box and the focus
 * on the field at fault.
 */
#include "shared/typed_period.h"

#include "runtime/datetext.h"
#include "runtime/messagebox.h"

namespace {

// Returning nullopt_t lets both typed_day and typed_period return a refusal directly.
std::nullopt_t refuse(rt::SingleLineEdit &field, const QString &text)
{
    rt::messagebox(QStringLiteral("错误!"), text, rt::Icon::StopSign, rt::Buttons::Ok);
    field.SetFocus();
    field.SelectText(1, int(field.Text().size()));
    return std::nullopt;
}

} // namespace

std::optional<QDate> typed_day(rt::SingleLineEdit &field)
{
    const QDate day = rt::Date(field.Text(), rt::TimePart::Refused);
    if (!day.isValid()) return refuse(field, QStringLiteral("输入日期错误!请输入 yyyy-mm-dd 格式!"));
    return day;
}

std::optional<TypedPeriod> typed_period(rt::SingleLineEdit &start, rt::SingleLineEdit &end)
{
    const std::optional<QDate> first = typed_day(start);
    if (!first) return std::nullopt;
    const std::optional<QDate> last = typed_day(end);
    if (!last) return std::nullopt;
    // Only a last day earlier than the first is refused; the same day in both fields gives a
    // one-day period.
    if (first->daysTo(*last) < 0) return refuse(end, QStringLiteral("输入日期错误!终止日期应该 >= 起始日期!"));
    return TypedPeriod{*first, *last};
}
