/*
 * Converts a Value's stored alternative to each script type with std::visit over an Overload of
 * lambdas, one per alternative that converts and a generic catch-all that returns the target's
 * empty value. Text meant as a date, datetime or time goes through parseDateTime, so the runtime's
 * one date-text reader decides what is accepted.
 */
#include "runtime/value.h"
#include "runtime/datetext.h"
#include "runtime/runtimeerror.h"

namespace rt {

namespace {
// Merges the lambdas into one visitor; a named alternative's exact-match lambda wins over the
// generic `const auto &` one, which only takes the rest.
template <class... F> struct Overload : F... { using F::operator()...; };
// Deduction guide, so that Overload{...} can be written without naming the lambda types.
template <class... F> Overload(F...) -> Overload<F...>;

// Date texts are read by the one reader every part of the runtime shares.
QDateTime parseDateTime(const QString &s)
{
    DateTextParts p;
    // Any shape but Valid gives an invalid QDateTime, which toDate, toDateTime and toTime pass on
    // as an invalid result.
    if (readDateText(s, &p) != DateShape::Valid) return {};
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}
}

bool Value::toBool() const
{
    // A string is true only when it equals "true" in any case, so "1" or "yes" give false; dates
    // and times reach the catch-all and give false.
    return std::visit(Overload{
        [](std::monostate) { return false; },
        [](bool b) { return b; },
        [](qint64 i) { return i != 0; },
        [](double d) { return d != 0; },
        [](rt::Decimal d) { return !d.isZero(); },
        [](const QString &s) { return s.compare(u"true", Qt::CaseInsensitive) == 0; },
        [](const auto &) { return false; }}, v_);
}

qint64 Value::toInt() const
{
    return std::visit(Overload{
        [](std::monostate) -> qint64 { return 0; },
        [](bool b) -> qint64 { return b ? 1 : 0; },
        [](qint64 i) { return i; },
        [](double d) -> qint64 {
            // Whole part towards zero; a double no integer holds (or NaN) is refused as money is.
            if (!(d >= -0x1p63 && d < 0x1p63))
                throw RuntimeError(RuntimeError::Overflow, QStringLiteral("Number out of the integer range"));
            // Truncates towards zero: -2.7 gives -2. The bound lets -2^63 in but stops at 2^63,
            // which qint64 cannot hold.
            return qint64(d); },
        [](rt::Decimal d) -> qint64 { return d.toInt64(); },
        [](const QString &s) -> qint64 { return rt::Decimal::fromString(s).toInt64(); },
        [](const auto &) -> qint64 { return 0; }}, v_);
}

double Value::toDouble() const
{
    // The string is trimmed first, so " 3.5 " gives 3.5, while text that is not a number, such as
    // "abc", gives 0.0.
    return std::visit(Overload{
        [](std::monostate) { return 0.0; },
        [](bool b) { return b ? 1.0 : 0.0; },
        [](qint64 i) { return double(i); },
        [](double d) { return d; },
        [](rt::Decimal d) { return d.toDouble(); },
        [](const QString &s) { bool ok = false; double d = s.trimmed().toDouble(&ok); return ok ? d : 0.0; },
        [](const auto &) { return 0.0; }}, v_);
}

rt::Decimal Value::toDecimal() const
{
    return std::visit(Overload{
        [](std::monostate) { return rt::Decimal(); },
        [](bool b) { return rt::Decimal(b ? 1 : 0); },
        [](qint64 i) { return rt::Decimal(static_cast<long long>(i)); },
        [](double d) { return rt::Decimal::fromDouble(d); },
        [](rt::Decimal d) { return d; },
        [](const QString &s) { return rt::Decimal::fromString(s); },
        [](const auto &) { return rt::Decimal(); }}, v_);
}

QString Value::toString() const
{
    // Every alternative has its own lambda here, so there is no catch-all; doubles keep 15
    // significant digits, so 0.1 prints as "0.1".
    return std::visit(Overload{
        [](std::monostate) { return QString(); },
        [](bool b) { return QString::fromLatin1(b ? "true" : "false"); },
        [](qint64 i) { return QString::number(i); },
        [](double d) { return QString::number(d, 'g', 15); },
        [](rt::Decimal d) { return d.toString(); },
        [](const QString &s) { return s; },
        [](const QDate &d) { return d.toString(u"yyyy-MM-dd"); },
        [](const QDateTime &d) { return storedDateTime(d); },
        [](const QTime &t) { return t.toString(u"HH:mm:ss"); }}, v_);
}

QDate Value::toDate() const
{
    return std::visit(Overload{
        [](const QDate &d) { return d; },
        [](const QDateTime &d) { return d.date(); },
        [](const QString &s) { return parseDateTime(s).date(); },
        [](const auto &) { return QDate(); }}, v_);
}

QDateTime Value::toDateTime() const
{
    // A date becomes midnight at the start of that day.
    return std::visit(Overload{
        [](const QDate &d) { return QDateTime(d, QTime(0, 0)); },
        [](const QDateTime &d) { return d; },
        [](const QString &s) { return parseDateTime(s); },
        [](const auto &) { return QDateTime(); }}, v_);
}

QTime Value::toTime() const
{
    return std::visit(Overload{
        [](const QTime &t) { return t; },
        [](const QDateTime &d) { return d.time(); },
        [](const QString &s) {
            // A bare "HH:mm:ss" text is tried first; if it fails, the whole text is read as a
            // datetime text and its time part is kept.
            QTime t = QTime::fromString(s.trimmed(), u"HH:mm:ss");
            if (!t.isValid()) t = parseDateTime(s).time();
            return t; },
        [](const auto &) { return QTime(); }}, v_);
}

} // namespace rt
