// Values in and out of statements: host variables, bound inputs, fetched columns and rows.
#include "runtime/transaction_impl.h"

#include "runtime/accesssql.h"
#include "runtime/datetext.h"
#include "runtime/runtimeerror.h"

#include <climits>

namespace rt {

namespace {

bool bindText(sqlite3_stmt *stmt, int i, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because `utf8` is destroyed when the function
    // returns.
    return sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Binds one script value at parameter `i` according to its type. Only the String case refuses a
// value before binding (an invalid date text); every other failure comes from SQLite's return
// code.
bool bindValue(sqlite3_stmt *stmt, int i, const Value &v, QString *error)
{
    int rc = SQLITE_OK;
    switch (v.type()) {
    case Value::Type::Null: rc = sqlite3_bind_null(stmt, i); break;
    case Value::Type::Bool: rc = sqlite3_bind_int(stmt, i, v.toBool() ? 1 : 0); break;
    case Value::Type::Int: rc = sqlite3_bind_int64(stmt, i, v.toInt()); break;
    case Value::Type::Double: rc = sqlite3_bind_double(stmt, i, v.toDouble()); break;
    case Value::Type::Decimal: {
        // A whole amount binds as an integer; any other as the nearest double of its decimal
        // text, which is exactly how the money columns store it.
        const Decimal d = v.toDecimal();
        // When units is a multiple of kOne the value binds as units / kOne (3 * kOne binds the
        // integer 3); otherwise it binds as that quotient in floating point.
        if (d.units() % Decimal::kOne == 0) rc = sqlite3_bind_int64(stmt, i, d.units() / Decimal::kOne);
        else rc = sqlite3_bind_double(stmt, i, double(d.units()) / double(Decimal::kOne));
        break;
    }
    case Value::Type::String: {
        const QString text = v.toString();
        QString norm;
        // A date-shaped text is a date only where it goes into (or is compared with) a date
        // column; anywhere else (a typed password, a comparison with an expression) it stays
        // exactly as typed.
        const accesssql::DateText shape = accesssql::normaliseDateText(text, &norm);
        // Only a date-shaped text bound against a column that boundColumn reports as Date takes
        // the normalised form. An Invalid shape is refused there instead of being stored.
        if (shape != accesssql::DateText::NotADate && accesssql::boundColumn(stmt, i) == accesssql::BoundColumn::Date) {
            if (shape == accesssql::DateText::Invalid) { *error = QStringLiteral("invalid date: ") + text.trimmed(); return false; }
            // The comma expression sets the error and yields false when the bind fails.
            return bindText(stmt, i, norm) || (*error = QStringLiteral("bind failed"), false);
        }
        // A failed text bind is reported as SQLITE_NOMEM so that the shared error path below names
        // it.
        if (!bindText(stmt, i, text)) rc = SQLITE_NOMEM;
        break;
    }
    case Value::Type::Date:
    case Value::Type::DateTime: {
        // A moment is stored and compared in the one datetime form; only a column known to
        // hold no date gets it as the script's text of it.
        const bool asText = accesssql::boundColumn(stmt, i) == accesssql::BoundColumn::Other;
        const QString text = asText ? v.toString() : storedDateTime(v.toDateTime());
        if (!bindText(stmt, i, text)) rc = SQLITE_NOMEM;
        break;
    }
    case Value::Type::Time:
        if (!bindText(stmt, i, v.toString())) rc = SQLITE_NOMEM;
        break;
    }
    // sqlite3_errstr turns the code into SQLite's English message.
    if (rc != SQLITE_OK) { *error = QString::fromUtf8(sqlite3_errstr(rc)); return false; }
    return true;
}

} // namespace

// Converts now and writes later. The returned closure holds the converted value, the target
// pointer and the null flag, so a conversion that throws (an int overflow) happens before any
// variable is written.
std::function<void()> HostVar::converted(const Value &v) const
{
    const bool isNull = v.isNull();
    bool *const nullFlag = null_;
    // nullFlag and isNull are captured by value, so the closure does not read this HostVar when it
    // runs.
    const auto store = [nullFlag, isNull](auto *target, auto value) {
        return std::function<void()>([=] {
            if (nullFlag) *nullFlag = isNull;
            *target = value;
        });
    };
    switch (kind_) {
    case KValue: return store(static_cast<Value *>(p_), v);
    // A null value gives an empty QString, not the value's text.
    case KString: return store(static_cast<QString *>(p_), isNull ? QString() : v.toString());
    case KInt: {
        const qint64 i = v.toInt();
        // 3000000000 exceeds INT_MAX, so it throws Overflow instead of wrapping.
        if (i < INT_MIN || i > INT_MAX) throw RuntimeError(RuntimeError::Overflow, QStringLiteral("Number out of the integer range"));
        return store(static_cast<int *>(p_), int(i));
    }
    case KLong: return store(static_cast<long *>(p_), long(v.toInt()));
    case KLongLong: return store(static_cast<long long *>(p_), v.toInt());
    case KDouble: return store(static_cast<double *>(p_), v.toDouble());
    case KDecimal: return store(static_cast<Decimal *>(p_), v.toDecimal());
    case KDate: return store(static_cast<QDate *>(p_), v.toDate());
    case KDateTime: return store(static_cast<QDateTime *>(p_), v.toDateTime());
    }
    // A kind not listed yields a closure that does nothing.
    return [] {};
}

void storeRow(const std::vector<HostVar> &into, const std::vector<Value> &row)
{
    std::vector<std::function<void()>> stores;
    // Pairs variables and values up to the shorter list: extra variables keep their values and
    // extra columns are ignored. Every conversion runs before the first store, so an overflow in
    // the third column leaves the first two variables unchanged.
    for (size_t i = 0; i < into.size() && i < row.size(); ++i) stores.push_back(into[i].converted(row[i]));
    for (const auto &s : stores) s();
}

// Named parameters (:, @ or $) are found by name, case-insensitively; every other parameter takes
// the next params entry in order, and named matches do not advance that count. For "a = :id and b
// = ?" with params {(id,5),(x,7)}, :id gets 5 and ? also gets the first entry, 5.
bool Transaction::bind(sqlite3_stmt *stmt, const Params &params, QString *error)
{
    const int n = sqlite3_bind_parameter_count(stmt);
    size_t positional = 0;
    for (int i = 1; i <= n; ++i) {
        const char *name = sqlite3_bind_parameter_name(stmt, i);
        const Value *value = nullptr;
        if (name && (name[0] == ':' || name[0] == '@' || name[0] == '$')) {
            const QString key = QString::fromUtf8(name + 1);
            // When a name appears twice, the first matching pair wins.
            for (const auto &p : params)
                if (p.first.compare(key, Qt::CaseInsensitive) == 0) { value = &p.second; break; }
            if (!value) {
                *error = QStringLiteral("no value for host variable :") + key;
                return false;
            }
        } else {
            if (positional >= params.size()) {
                *error = QStringLiteral("too few host variables");
                return false;
            }
            value = &params[positional++].second;
        }
        // Binding stops at the first failure; parameters already bound stay bound.
        if (!bindValue(stmt, i, *value, error)) return false;
    }
    return true;
}

// The declared type decides money: in a money column an integer, a float or a parseable text
// becomes a Decimal. Otherwise the storage class picks the Value type.
Value Transaction::columnValue(sqlite3_stmt *stmt, int column)
{
    const char *decl = sqlite3_column_decltype(stmt, column);
    // sqlite3_column_decltype is null for an expression column, so such a column is never money.
    const bool money = decl && accesssql::isMoneyType(QString::fromLatin1(decl));
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return Value();
    case SQLITE_INTEGER: {
        const long long i = sqlite3_column_int64(stmt, column);
        return money ? Value(Decimal(i)) : Value(i);
    }
    case SQLITE_FLOAT: {
        const double x = sqlite3_column_double(stmt, column);
        return money ? Value(Decimal::fromDouble(x)) : Value(x);
    }
    // Text and blob values both arrive here and are read as UTF-8 using the column's byte count.
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const QString s = QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
        if (money) {
            // Text that Decimal::parse rejects stays a string, even in a money column.
            if (const auto dec = Decimal::parse(s)) return Value(*dec);
        }
        return Value(s);
    }
    }
}

Value Row::operator[](const QString &name) const
{
    // Linear search that ignores case: the first column with the name wins, and a missing name
    // throws instead of giving null.
    for (const auto &[n, v] : columns_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    throw RuntimeError(RuntimeError::BadArgument, QStringLiteral("the row has no column %1").arg(name));
}

bool Row::has(const QString &name) const
{
    for (const auto &c : columns_)
        if (c.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Columns keep the statement's order, and a null column name becomes an empty string.
Row rowFromStatement(sqlite3_stmt *stmt)
{
    Row r;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        const char *name = sqlite3_column_name(stmt, i);
        r.columns_.emplace_back(QString::fromUtf8(name ? name : ""), Transaction::columnValue(stmt, i));
    }
    return r;
}

} // namespace rt
