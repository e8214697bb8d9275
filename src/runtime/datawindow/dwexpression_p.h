#pragma once
// Inner parts of the DataWindow expressions, shared by the parser and evaluator
// (dwexpression.cpp), the value conversions (dwvalues.cpp) and the function table
// (dwfunctions.cpp).
#include "runtime/datawindow/dwexpression.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace rt::dw {

enum class Op : std::uint8_t {
    Lit, Col, Comp, Neg, Not, And, Or, Add, Sub, Mul, Div, Pow,
    Eq, Ne, Lt, Gt, Le, Ge, Call,
};

enum class Fn : std::uint8_t {
    If, Rgb, String, Number, Integer, Len, Left, Right, Mid, Trim, LTrim, RTrim, Upper, Lower,
    Pos, Today, Now, Date, DateTime, Time, Year, Month, Day, Hour, Minute, Second, DaysAfter,
    RelativeDate, IsNull, LookupDisplay, Sum, Count, Avg, Max, Min, CumulativeSum, Mod, Abs,
    Round, Truncate, GetRow, RowCount, Page, PageCount, GetText, Fill, Space, IsNumber, IsDate,
    DayNumber, RowHeight, Replace, Char, Asc, Bitmap,
};

struct Node {
    Op op = Op::Lit;
    Fn fn = Fn::If;
    int index = 0;          // column or compute number
    int scope = 0;          // aggregates: 0 all, n group level
    int depth = 1;          // levels of the tree below and including this node
    EVal lit;
    std::vector<std::unique_ptr<Node>> kids;
};

namespace expr {

// Filters come from typed text: an expression nested or chained beyond these is refused when
// it is compiled, so evaluating (and freeing) its tree never runs out of stack.
constexpr int kMaxNesting = 200;    // parentheses, calls, signs and NOTs inside one another
constexpr int kMaxTreeDepth = 500;  // operators chained, such as a = 1 or a = 2 or ...
// Computed fields that use one another nest evaluations; beyond this the value is NULL.
constexpr int kMaxEvalDepth = 2000;
// The longest text an expression makes (fill, space, joining, replace); longer gives NULL.
constexpr qsizetype kMaxText = 1000000;
// Date results lie between 0001-01-01 and 9999-12-31 (Julian day numbers).
constexpr std::int64_t kFirstDay = 1721426, kLastDay = 5373484;

struct FnInfo { const char *name; Fn fn; int minArgs; int maxArgs; };
extern const std::span<const FnInfo> kFunctions;
bool isAggregate(Fn f);

EVal eval(const Node &n, const EvalHost &h, long row);
EVal callFn(const Node &n, const EvalHost &h, long row);

// Value conversions (dwvalues.cpp).
bool toNumber(const EVal &v, std::int64_t &units);
bool toDateJd(const EVal &v, std::int64_t &jd);
bool toDateTimeMs(const EVal &v, std::int64_t &ms);
int compare(const EVal &a, const EVal &b, bool &ok);
QString qs(const EVal &v);
bool toInt(const EVal &v, int &out);
EVal dateOrNull(__int128 jd);
EVal textOrNull(QString s);
EVal numOrNull(const EVal &v);

} // namespace expr

} // namespace rt::dw
