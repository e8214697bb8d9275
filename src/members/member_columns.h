#pragma once
// The two columns of the member rows that the detail window (w_usermsg) and the editor
// (w_updusermsg) lay out alike, in layout units: the fields of the first column are kWidth1
// wide and end at 1130, room for a name of ten characters; the second column's captions stand
// at kCaption2 and its fields, which show figures, dates and a mobile number, at kField2.
namespace member_columns {
constexpr int kWidth1 = 780, kCaption2 = 1150, kField2 = 1460, kWidth2 = 550;
}
