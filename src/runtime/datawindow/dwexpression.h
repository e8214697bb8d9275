#pragma once
// The DataWindow expression language: filters, computed fields, per-row properties and
// Evaluate all go through one compiler and one evaluator. An expression is compiled once into a
// tree whose names are already resolved to column numbers, then evaluated for each row.
#include "runtime/decimal.h"
#include "runtime/value.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt::dw {

// One evaluated value. Text is UTF-8 and either borrowed from the grid's storage (no copy per
// row) or owned. Numbers are exact four-decimal units, dates are Julian day numbers, date-times
// milliseconds since the Julian epoch day 0, times milliseconds of the day.
struct EVal {
    enum T : std::uint8_t { Null, Num, Str, Date, DateTime, Time, Bool };
    T t = Null;
    std::int64_t n = 0;

    EVal() = default;
    EVal(const EVal &o) { *this = o; }
    EVal &operator=(const EVal &o);
    EVal(EVal &&o) noexcept { *this = std::move(o); }
    EVal &operator=(EVal &&o) noexcept;

    static EVal null() { return {}; }
    static EVal num(Decimal d) { EVal v; v.t = Num; v.n = d.units(); return v; }
    static EVal units(std::int64_t u) { EVal v; v.t = Num; v.n = u; return v; }
    static EVal boolean(bool b) { EVal v; v.t = Bool; v.n = b; return v; }
    static EVal view(std::string_view s) { EVal v; v.t = Str; v.sv_ = s; return v; }
    static EVal text(std::string s) { EVal v; v.t = Str; v.own_ = std::move(s); v.owned_ = true; return v; }
    static EVal text(const QString &s) { return text(s.toStdString()); }
    static EVal date(std::int64_t jd) { EVal v; v.t = Date; v.n = jd; return v; }
    static EVal dateTime(std::int64_t ms) { EVal v; v.t = DateTime; v.n = ms; return v; }
    static EVal time(std::int64_t ms) { EVal v; v.t = Time; v.n = ms; return v; }

    bool isNull() const { return t == Null; }
    std::string_view str() const { return owned_ ? std::string_view(own_) : sv_; }
    Decimal dec() const { return Decimal::fromUnits(n); }
    bool isTrue() const { return (t == Bool || t == Num) && n != 0; }

    // Conversions to and from the script value type.
    Value toValue() const;
    static EVal fromValue(const Value &v);
    // Text as `string()` without a format gives it.
    QString toQString() const;

private:
    std::string_view sv_;
    std::string own_;
    bool owned_ = false;
};

// Date helpers shared by the engine and the display formats.
std::int64_t julianDay(int y, int m, int d);
void fromJulianDay(std::int64_t jd, int &y, int &m, int &d);
constexpr std::int64_t kMsPerDay = 86400000;
QDate toQDate(std::int64_t jd);
QDateTime toQDateTime(std::int64_t ms);
std::int64_t fromQDateTime(const QDateTime &dt);
// Reads a date text by the runtime's one reader (runtime/datetext.h); false when it is not a
// valid date.
bool parseDateText(std::string_view s, std::int64_t &jd, std::int64_t &msOfDay, bool &hasTime);

// Escapes a text for use inside a quoted literal of a filter or expression: a quote, a
// double quote and the tilde get the tilde escape, so a name such as O'Brien stays one literal.
QString escapeExprLiteral(const QString &text);
// The same text quoted with single quotes: 'O~'Brien'.
QString quoteExprLiteral(const QString &text);

// What an expression asks of the grid it runs on.
class EvalHost {
public:
    virtual ~EvalHost() = default;
    // Name of a column or computed field to its number: columns 1..n, computed fields -1..-m;
    // 0 when unknown.
    virtual int resolveName(const QString &name) const = 0;
    virtual EVal columnValue(int column, long row) const = 0;
    virtual EVal computeValue(int compute, long row) const = 0;
    virtual long rowCount() const = 0;
    virtual long currentRow() const = 0;
    virtual QString lookupDisplay(int column, long row) const = 0;
    virtual QString editText() const { return {}; }
    virtual long page(long row) const { return 1; }
    virtual long pageCount() const { return 1; }
    // Height of a row's detail band in layout units (rowheight()).
    virtual long rowHeight(long row) const { (void)row; return 0; }
    // First and last row of the group of `level` around `row` (1-based); the whole range
    // when the grid has no such group.
    virtual void groupRange(int level, long row, long &first, long &last) const
    {
        first = 1; last = rowCount();
    }
    virtual QDateTime now() const;
};

struct Node;

class Expression {
public:
    Expression();
    ~Expression();
    Expression(Expression &&) noexcept;
    Expression &operator=(Expression &&) noexcept;

    // Compiles `text` against the names `host` knows. On a syntax error or an unknown name
    // isValid() is false and error() tells why.
    static Expression compile(const QString &text, const EvalHost &host);

    bool isValid() const { return root_ != nullptr; }
    const QString &error() const { return error_; }
    const QString &text() const { return text_; }

    EVal evaluate(const EvalHost &host, long row) const;

private:
    std::unique_ptr<Node> root_;
    QString text_;
    QString error_;
};

} // namespace rt::dw
