#pragma once
// A value as scripts and grids hold it: null, or one of the scripts' simple types.
#include "runtime/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <variant>

namespace rt {

class Value {
public:
    enum class Type { Null, Bool, Int, Double, Decimal, String, Date, DateTime, Time };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : v_(v) {}
    Value(int v) : v_(qint64(v)) {}
    Value(long v) : v_(qint64(v)) {}
    Value(long long v) : v_(qint64(v)) {}
    Value(double v) : v_(v) {}
    Value(rt::Decimal v) : v_(v) {}
    Value(const QString &v) : v_(v) {}
    Value(const char16_t *v) : v_(QString::fromUtf16(v)) {}
    Value(const char *utf8) : v_(QString::fromUtf8(utf8)) {}
    Value(const QDate &v) { if (v.isValid()) v_ = v; }
    Value(const QDateTime &v) { if (v.isValid()) v_ = v; }
    Value(const QTime &v) { if (v.isValid()) v_ = v; }

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    // Conversions as scripts make them; null converts to the type's empty value.
    bool toBool() const;
    // A double beyond the integer range (or NaN) throws rt::RuntimeError (Overflow).
    qint64 toInt() const;
    double toDouble() const;
    rt::Decimal toDecimal() const;
    // Dates as "yyyy-mm-dd", datetimes as "yyyy-mm-dd hh:mm:ss", decimals in shortest form.
    QString toString() const;
    QDate toDate() const;
    QDateTime toDateTime() const;
    QTime toTime() const;

    friend bool operator==(const Value &, const Value &) = default;

private:
    std::variant<std::monostate, bool, qint64, double, rt::Decimal, QString, QDate, QDateTime, QTime> v_;
};

} // namespace rt
