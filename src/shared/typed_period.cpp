#include "shared/typed_period.h"

#include "runtime/datetext.h"
#include "runtime/messagebox.h"

namespace {

std::nullopt_t refuse(rt::SingleLineEdit &field, const QString &text)
{
    rt::messagebox(QStringLiteral("错误!"), text, rt::Icon::StopSign, rt::Buttons::Ok);
    field.SetFocus();
    field.SelectText(1, int(field.Text().size()));
    return std::nullopt;
}

} // namespace

std::optional<TypedPeriod> typed_period(rt::SingleLineEdit &start, rt::SingleLineEdit &end)
{
    const QString badForm = QStringLiteral("输入日期错误!请输入 yyyy-mm-dd 格式!");
    TypedPeriod p;
    p.start = rt::Date(start.Text(), rt::TimePart::Refused);
    if (!p.start.isValid()) return refuse(start, badForm);
    p.end = rt::Date(end.Text(), rt::TimePart::Refused);
    if (!p.end.isValid()) return refuse(end, badForm);
    if (p.start.daysTo(p.end) < 0) return refuse(end, QStringLiteral("输入日期错误!终止日期应该 >= 起始日期!"));
    return p;
}
