#pragma once
// Conversion schemes (table autopoints): the text a scheme shows in the add-points window's
// list, and the conversion of a purchase amount into points.
#include "runtime/decimal.h"

#include <QString>
#include <optional>

struct Scheme {
    long id = 0;
    long cls = 0;          // 1 by unit amount, any other value by percentage
    long org = 0;          // unit amount, whole
    rt::Decimal chang;     // points per unit amount, or the percentage
    long weishu = 0;       // 0 drop the fraction, 1 round, any other keep two decimals
};

// "1、10元换算1.00分" for class 1, "2、按5.00%换算积分" for any other class. The text before
// the first "、" is always the scheme's id.
QString scheme_item(const QString &id, long cls, long org, rt::Decimal chang);

// The id at the head of a scheme item: its text up to the first "、".
QString scheme_id_of_item(const QString &item);

// A currency amount made whole, halves away from zero, as a scheme's unit amount is read.
long whole(rt::Decimal d);

// The points text for `amount` (text that is not a number converts as 0). nullopt for a
// by-unit scheme whose unit amount is 0, which cannot convert.
std::optional<QString> convert_amount(const QString &amount, const Scheme &s);
