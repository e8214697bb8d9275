/*
 * Translates Access-dialect SQL into SQLite SQL and fits an SQLite connection to what that SQL
 * expects. map rewrites #date# literals, unquotes numbers compared with YEAR, MONTH or DAY, and
 * maps the column types of CREATE TABLE and ADD COLUMN. A small tokenizer feeds columnAt and
 * kindOf, which find the column a parameter or literal is compared with and whether that column is
 * declared as a date; boundColumn caches that answer per statement and schema version, and
 * canonicalDateLiterals rewrites date literals the same way. bringToStoredForms adds rounding
 * triggers to money columns and once rewrites stored date texts; registerFunctions installs year,
 * month, day, sum, total and avg on the connection.
 */
#include "runtime/accesssql.h"
#include "runtime/datetext.h"
#include "runtime/decimal.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

namespace rt::accesssql {

namespace {

using Re = QRegularExpression;
constexpr auto kCi = QRegularExpression::CaseInsensitiveOption;
constexpr auto kDotAll = QRegularExpression::DotMatchesEverythingOption;

// Splits `text` at commas that stand outside parentheses and quotes.
QStringList splitTopLevel(const QString &text)
{
    QStringList parts;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside a quote only the closing character matters, so commas in 'a,b' or [x,y] never
        // split. Example: "a int, b decimal(10,2)" gives "a int" and "b decimal(10,2)", the inner
        // comma being at depth 1.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        // A '[' opens a quote that only ']' closes, so bracketed names are skipped like texts.
        if (c == u'\'' || c == u'"') quote = c;
        else if (c == u'[') quote = u']';
        else if (c == u'(') ++depth;
        else if (c == u')') --depth;
        else if (c == u',' && depth == 0) {
            parts << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // The last part is always added, so an empty text gives one empty part and a trailing comma
    // gives an empty last part.
    parts << text.mid(start).trimmed();
    return parts;
}

QString stripTrailingSemicolons(QString s)
{
    // Whitespace between semicolons goes too: "add x ; ;" becomes "add x".
    s = s.trimmed();
    while (s.endsWith(u';')) s = s.chopped(1).trimmed();
    return s;
}

QString unquoteName(QString name)
{
    // One matching pair of "…", […] or `…` is removed; a name with only an opening or only a
    // closing delimiter stays as it is.
    if (name.size() >= 2 && ((name.startsWith(u'"') && name.endsWith(u'"'))
                             || (name.startsWith(u'[') && name.endsWith(u']'))
                             || (name.startsWith(u'`') && name.endsWith(u'`'))))
        name = name.mid(1, name.size() - 2);
    return name;
}

// `#date#` literals outside quoted texts become quoted normalised texts.
QString replaceDateLiterals(const QString &sql, QString *error)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Characters inside a quoted text or a bracketed name are copied unchanged, so a '#' there
        // is never read as a date.
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') { quote = c; out += c; continue; }
        if (c == u'[') { quote = u']'; out += c; continue; }
        if (c == u'#') {
            // The closing '#' is the next one anywhere after it; with no second '#', the character
            // is copied as it is.
            const qsizetype end = sql.indexOf(u'#', i + 1);
            if (end > i) {
                const QString body = sql.mid(i + 1, end - i - 1);
                QString norm;
                // Normalised: the body becomes a quoted text made by canonicalDateTime. Invalid:
                // it is still quoted, trimmed, and reported. NotADate: only the '#' is copied and
                // scanning goes on at the next character, so "a # b # c" passes through unchanged.
                switch (normaliseDateText(body, &norm)) {
                case DateText::Normalised:
                    out += u'\'' + norm + u'\'';
                    i = end;
                    continue;
                case DateText::Invalid:
                    // Only the first invalid date is reported; later ones are quoted without a
                    // message.
                    if (error && error->isEmpty()) *error = QStringLiteral("invalid date: ") + body.trimmed();
                    out += u'\'' + body.trimmed() + u'\'';
                    i = end;
                    continue;
                case DateText::NotADate:
                    break;
                }
            }
        }
        out += c;
    }
    return out;
}

// One column definition of CREATE TABLE or ADD COLUMN with its type mapped.
QString mapColumnDef(const QString &def)
{
    // Table constraints such as "primary key (a, b)" have no type to map and pass unchanged.
    static const Re constraint(QStringLiteral("^(primary|constraint|unique|foreign|check)\\b"), kCi);
    if (constraint.match(def).hasMatch()) return def;
    // Captures the name (quoted or bare), the type word with optional arguments, and the rest.
    // Example: "amount currency not null" gives "amount", "currency" and " not null".
    static const Re column(QStringLiteral("^(\"[^\"]+\"|\\[[^\\]]+\\]|`[^`]+`|[^\\s(]+)\\s+"
                                          "([A-Za-z_]+(?:\\s*\\([^)]*\\))?)(.*)$"),
                           kCi | kDotAll);
    const auto m = column.match(def);
    if (!m.hasMatch()) return def;
    const QString type = mapType(m.captured(2));
    QString rest = m.captured(3);
    // mapType already spells PRIMARY KEY for counter types, so the definition's own PRIMARY KEY is
    // removed to keep it from appearing twice: "id counter primary key" becomes "id INTEGER
    // PRIMARY KEY AUTOINCREMENT".
    if (type.startsWith(u"INTEGER PRIMARY KEY")) {
        static const Re pk(QStringLiteral("\\s*primary\\s+key"), kCi);
        rest.remove(pk);
    }
    return m.captured(1) + u' ' + type + rest;
}

// Access compares YEAR(x) with a quoted number as numbers; SQLite would compare an integer
// with a text, which never matches. The quotes go.
QString unquoteNumbersComparedWithDateParts(const QString &sql)
{
    // Example: "year(d) = '2021'" becomes "year(d) = 2021". The argument may hold no parentheses
    // or quotes, so "year(f(x)) = '1'" is left alone.
    static const Re re(QStringLiteral("\\b(year|month|day)(\\s*\\([^()']*\\)\\s*(?:<>|<=|>=|=|<|>)\\s*)'(-?\\d+)'"), kCi);
    QString s = sql;
    s.replace(re, QStringLiteral("\\1\\2\\3"));
    return s;
}

} // namespace

QString mapType(const QString &accessType)
{
    // simplified collapses runs of whitespace, so "decimal (10, 2)" reaches the pattern as one
    // spaced form and its arguments become "(10,2)" after the spaces go.
    const QString t = accessType.simplified();
    static const Re re(QStringLiteral("^([A-Za-z_]+)\\s*(\\(.*\\))?$"));
    const auto m = re.match(t);
    // A type the pattern does not read, such as "double precision", is returned as written.
    if (!m.hasMatch()) return t;
    const QString base = m.captured(1).toLower();
    QString args = m.captured(2);
    args.remove(u' ');
    // Arguments are dropped for every base except decimal, numeric, char, varchar and text:
    // "float(24)" becomes "double". The counter form carries PRIMARY KEY, which mapColumnDef
    // relies on.
    if (base == u"counter" || base == u"autoincrement" || base == u"identity")
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    if (base == u"byte" || base == u"tinyint") return QStringLiteral("tinyint");
    if (base == u"long" || base == u"integer") return QStringLiteral("integer");
    if (base == u"int") return QStringLiteral("int");
    if (base == u"smallint" || base == u"short") return QStringLiteral("smallint");
    if (base == u"single" || base == u"real") return QStringLiteral("real");
    if (base == u"double" || base == u"float") return QStringLiteral("double");
    if (base == u"currency" || base == u"money") return QStringLiteral("currency");
    if (base == u"decimal" || base == u"numeric") return base + args;
    if (base == u"datetime" || base == u"date" || base == u"time") return base;
    if (base == u"char" || base == u"varchar" || base == u"text") return base + args;
    if (base == u"memo" || base == u"longtext") return QStringLiteral("text");
    if (base == u"yesno" || base == u"bit" || base == u"logical") return QStringLiteral("boolean");
    // An unknown single-word type is returned in its original case.
    return t;
}

bool isMoneyType(const QString &declType)
{
    // Decimal and numeric columns count as money too, so "decimal(10,2)" columns also get rounding
    // triggers.
    static const Re re(QStringLiteral("^\\s*(currency|money|decimal|numeric)\\b"), kCi);
    return re.match(declType).hasMatch();
}

QStringList moneyTriggerSql(const QString &table, const QString &column)
{
    const QString t = unquoteName(table), c = unquoteName(column);
    // Trigger names come from the lower-cased names: table [Card] and column "Amt" give
    // money_card_amt_ins and money_card_amt_upd.
    const QString base = QStringLiteral("money_%1_%2").arg(t.toLower(), c.toLower());
    const QString qt = u'"' + t + u'"', qc = u'"' + c + u'"';
    // Only real values not already at four decimals fire the update; integers, texts and values
    // already rounded pass without a write.
    const QString when = QStringLiteral("WHEN typeof(NEW.%1) = 'real' AND NEW.%1 <> round(NEW.%1, 4) ").arg(qc);
    const QString body = QStringLiteral("BEGIN UPDATE %1 SET %2 = round(NEW.%2, 4) WHERE rowid = NEW.rowid; END")
                             .arg(qt, qc);
    // IF NOT EXISTS makes re-running harmless; bringToStoredForms still checks with triggerExists
    // first so a database that has them is not written.
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_ins\" AFTER INSERT ON %2 FOR EACH ROW ").arg(base, qt)
            + when + body,
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_upd\" AFTER UPDATE OF %2 ON %3 FOR EACH ROW ")
                .arg(base, qc, qt)
            + when + body,
    };
}

DateText normaliseDateText(const QString &text, QString *out)
{
    DateTextParts p;
    // `out` is written only for a valid date and may be null when only the verdict is wanted.
    switch (readDateText(text, &p)) {
    case DateShape::NotADate: return DateText::NotADate;
    case DateShape::Invalid: return DateText::Invalid;
    case DateShape::Valid: break;
    }
    if (out) *out = canonicalDateTime(p);
    return DateText::Normalised;
}

bool isDateType(const QString &declType)
{
    // Matches the start of the declared type case-insensitively, so "timestamp" and "DATE" columns
    // count as dates.
    static const Re re(QStringLiteral("^\\s*(datetime|date|timestamp)\\b"), kCi);
    return re.match(declType).hasMatch();
}

Mapped map(const QString &accessSql)
{
    Mapped r;
    // Date literals are replaced first; their quoted results hold separators besides digits and so
    // never match the number unquoting that follows. An invalid date leaves r.error set while
    // r.sql is still filled.
    QString sql = replaceDateLiterals(accessSql, &r.error);
    sql = unquoteNumbersComparedWithDateParts(sql);

    static const Re create(QStringLiteral("^\\s*create\\s+table\\s+(\"[^\"]+\"|\\[[^\\]]+\\]|[^\\s(]+)\\s*\\((.*)\\)\\s*;?\\s*$"),
                           kCi | kDotAll);
    if (const auto m = create.match(sql); m.hasMatch()) {
        QStringList defs;
        for (const QString &def : splitTopLevel(m.captured(2))) defs << mapColumnDef(def);
        // Example: "CREATE TABLE [t] (a long, b memo)" gives "CREATE TABLE [t] (a integer, b
        // text)"; the table name keeps its quotes, while declaredTables gets it unquoted.
        r.sql = QStringLiteral("CREATE TABLE ") + m.captured(1) + QStringLiteral(" (") + defs.join(QStringLiteral(", "))
            + u')';
        r.declaredTables << unquoteName(m.captured(1));
        return r;
    }

    static const Re alter(QStringLiteral("^\\s*alter\\s+table\\s+(\"[^\"]+\"|\\[[^\\]]+\\]|\\S+)\\s+(.*)$"), kCi | kDotAll);
    if (const auto m = alter.match(sql); m.hasMatch()) {
        const QString table = m.captured(1);
        const QString rest = stripTrailingSemicolons(m.captured(2));
        static const Re alterColumn(QStringLiteral("^alter\\s+column\\b"), kCi);
        // ALTER COLUMN yields an empty sql with noop set.
        if (alterColumn.match(rest).hasMatch()) {
            // SQLite neither enforces nor needs declared widths: widening a text column has
            // nothing to change.
            r.noop = true;
            return r;
        }
        static const Re add(QStringLiteral("^add\\s+(?:column\\s+)?(.*)$"), kCi | kDotAll);
        // SQLite's ADD COLUMN takes one column, so "ADD a long, b text" becomes two ALTER TABLE
        // statements joined by ";\n".
        if (const auto a = add.match(rest); a.hasMatch()) {
            static const Re constraint(QStringLiteral("^(primary|constraint|unique|foreign|check)\\b"), kCi);
            // Adding a constraint has no SQLite form here and falls through to be returned
            // unchanged at the end.
            if (!constraint.match(a.captured(1)).hasMatch()) {
                QStringList statements;
                for (const QString &def : splitTopLevel(a.captured(1)))
                    statements << QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ")
                            + mapColumnDef(def);
                r.sql = statements.join(QStringLiteral(";\n"));
                r.declaredTables << unquoteName(table);
                return r;
            }
        }
    }
    // Any other statement comes back with only its date literals and date-part comparisons
    // rewritten.
    r.sql = sql;
    return r;
}

// ---------------------------------------------------------------------------------------
// Where a parameter's value goes.

namespace {

struct Token {
    enum Kind { Name, Param, Op, Open, Close, Comma, Literal, Other } kind;
    // Only literals get at and length; every other token keeps 0 for both, and
    // canonicalDateLiterals reads them only for literals.
    QString text;   // names lower-case without quotes and qualifier; parameters as written;
                    // literals without their quotes
    qsizetype at = 0, length = 0;   // where the token stands in the statement text
};

std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && !(sql[j] == u'\'' && (j + 1 >= n || sql[j + 1] != u'\''))) j += sql[j] == u'\'' ? 2 : 1;
            out.push_back({Token::Literal, sql.mid(i + 1, j - i - 1).replace(QStringLiteral("''"), QStringLiteral("'")), i,
                           std::min(j + 1, n) - i});
            i = j + 1;
            continue;
        }
        // Parameters are ":name", "@name", "?name" or a bare "?"; digits count as name characters,
        // so "?1" is kept whole.
        if (c == u':' || c == u'@' || c == u'?') {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            out.push_back({Token::Param, sql.mid(i, j - i)});
            i = j;
            continue;
        }
        // Double-quoted texts are read as names too. Digits are name characters, so a number such
        // as 5 becomes a Name token "5".
        if (c == u'"' || c == u'[' || c == u'`' || isNameChar(c)) {
            // A name, possibly qualified ("oper.id", "[t].[c]"): only its last part counts.
            QString last;
            while (i < n) {
                if (sql[i] == u'"' || sql[i] == u'[' || sql[i] == u'`') {
                    const QChar close = sql[i] == u'[' ? QChar(u']') : sql[i];
                    const qsizetype end = sql.indexOf(close, i + 1);
                    if (end < 0) { last = sql.mid(i + 1); i = n; break; }
                    last = sql.mid(i + 1, end - i - 1);
                    i = end + 1;
                } else {
                    qsizetype j = i;
                    while (j < n && isNameChar(sql[j])) ++j;
                    if (j == i) break;
                    last = sql.mid(i, j - i);
                    i = j;
                }
                // A dot continues the name and only the part after the last dot is kept: "oper.id"
                // and "[t].[c]" give "id" and "c".
                if (i < n && sql[i] == u'.') ++i;
                else break;
            }
            out.push_back({Token::Name, last.toLower()});
            continue;
        }
        if (c == u'(') { out.push_back({Token::Open, {}}); ++i; continue; }
        if (c == u')') { out.push_back({Token::Close, {}}); ++i; continue; }
        if (c == u',') { out.push_back({Token::Comma, {}}); ++i; continue; }
        // An operator is one of = < > ! followed by any run of '=' or '>', so "<>", "<=", ">=",
        // "!=" and "==" are each one token.
        if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            qsizetype j = i + 1;
            while (j < n && (sql[j] == u'=' || sql[j] == u'>')) ++j;
            out.push_back({Token::Op, sql.mid(i, j - i)});
            i = j;
            continue;
        }
        // Every other character, such as '*', '+', '-', '.' or ';', is its own token.
        out.push_back({Token::Other, QString(c)});
        ++i;
    }
    return out;
}

bool isComparison(const Token &t)
{
    // LIKE and IS count as comparisons, so "name like :p" ties :p to name.
    return t.kind == Token::Op || (t.kind == Token::Name && (t.text == u"like" || t.text == u"is"));
}

// The column the token at `k` (a parameter or literal) is compared with or assigned to; empty
// if unknown. `tableColumns` are the columns of an INSERT that lists none, in table order.
QString columnAt(const std::vector<Token> &t, qsizetype k, const QStringList &tableColumns = {})
{
    const qsizetype size = qsizetype(t.size());
    auto name = [&](qsizetype i) { return i >= 0 && i < size && t[i].kind == Token::Name ? t[i].text : QString(); };
    auto is = [&](qsizetype i, const char16_t *word) { return i >= 0 && i < size && t[i].kind == Token::Name && t[i].text == word; };
    // "born = :d" ties :d to born. In "year(born) = :d" the token before '=' is a ')' and not a
    // name, so no column is found.
    if (k >= 2 && isComparison(t[k - 1]) && !name(k - 2).isEmpty()) return name(k - 2);
    // ":d = born" ties :d to born, unless the name is followed by '(', as in ":d = year(born)",
    // where it is a function.
    if (k + 2 < size && isComparison(t[k + 1]) && !name(k + 2).isEmpty()
        && !(k + 3 < size && t[k + 3].kind == Token::Open))
        return name(k + 2);
    // "born between :a and :b": for :a the column stands two tokens back; for :b the tokens back
    // are AND, :a, BETWEEN, the column.
    if (is(k - 1, u"between")) return name(k - 2);
    if (is(k - 1, u"and") && k >= 4 && (t[k - 2].kind == Token::Param || t[k - 2].kind == Token::Literal) && is(k - 3, u"between")) return name(k - 4);
    // INSERT INTO t (c1, c2) VALUES (:a, :b): the parameter standing alone at position i.
    if (!t.empty() && t[0].kind == Token::Name && t[0].text == u"insert") {
        qsizetype open = -1;
        for (qsizetype i = 0; i < size; ++i)
            if (t[i].kind == Token::Open) { open = i; break; }
        qsizetype values = -1;
        for (qsizetype i = 0; i < size; ++i)
            if (is(i, u"values")) { values = i; break; }
        if (values < 0 || values + 1 >= size || t[values + 1].kind != Token::Open) return {};
        QStringList columns;
        // "INSERT INTO t VALUES" lists no columns before VALUES (its first '(' comes after it), so
        // the table's own columns in order are used.
        if (open < 0 || open > values) columns = tableColumns;
        for (qsizetype i = open + 1; open >= 0 && i < values && t[i].kind != Token::Close; ++i)
            if (t[i].kind == Token::Name) columns << t[i].text;
        // Which value of the list the parameter is, and whether it stands alone.
        int depth = 0, position = 0;
        qsizetype start = values + 2;
        // Depth keeps commas inside calls from moving the position; a ')' at depth 0 closes the
        // value list.
        for (qsizetype i = values + 2; i < size; ++i) {
            if (t[i].kind == Token::Open) ++depth;
            else if (t[i].kind == Token::Close) { if (depth-- == 0) break; }
            else if (t[i].kind == Token::Comma && depth == 0) { ++position; start = i + 1; }
            if (i == k) {
                // Example: in "VALUES (:n, :b)" :b is at position 1 and alone, giving the second
                // column; in "VALUES (:n, upper(:b))" it is not alone, so no column.
                const bool alone = start == k && k + 1 < size
                                   && (t[k + 1].kind == Token::Comma || t[k + 1].kind == Token::Close);
                return alone && position < columns.size() ? columns[position] : QString();
            }
        }
    }
    return {};
}

enum class ColumnKind { Unknown, Date, NotDate };

// The kind of column `column` in the tables the statement names; Unknown when no table has it,
// its declared type is empty, or two tables disagree.
ColumnKind kindOf(sqlite3 *db, const std::vector<Token> &tokens, const QString &column)
{
    ColumnKind kind = ColumnKind::Unknown;
    QStringList seen;
    for (const Token &tok : tokens) {
        if (tok.kind != Token::Name || seen.contains(tok.text)) continue;
        seen << tok.text;
        sqlite3_stmt *info = nullptr;
        const QByteArray sql = QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE lower(name) = ?").toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &info, nullptr) != SQLITE_OK) { sqlite3_finalize(info); return ColumnKind::Unknown; }
        const QByteArray table = tok.text.toUtf8(), col = column.toUtf8();
        sqlite3_bind_text(info, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(info, 2, col.constData(), int(col.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(info) == SQLITE_ROW) {
            const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(info, 0));
            const QString decl = QString::fromUtf8(type ? type : "").toLower();
            const ColumnKind k = decl.trimmed().isEmpty() ? ColumnKind::Unknown
                                 : isDateType(decl)        ? ColumnKind::Date
                                                           : ColumnKind::NotDate;
            // A table that has the column with no declared type, or two tables whose declared
            // kinds differ, make the answer Unknown at once.
            if (k == ColumnKind::Unknown || (kind != ColumnKind::Unknown && kind != k)) {
                sqlite3_finalize(info);
                return ColumnKind::Unknown;
            }
            kind = k;
        }
        sqlite3_finalize(info);
    }
    return kind;
}

// The columns, in table order, of "INSERT INTO t VALUES (...)", which lists none; empty for
// any other statement.
QStringList insertTableColumns(sqlite3 *db, const std::vector<Token> &t)
{
    // Only "insert into <name> values" in the first four tokens qualifies; "insert into t(a)
    // values" lists its columns and is left to columnAt.
    if (t.size() < 5 || t[0].kind != Token::Name || t[0].text != u"insert" || t[1].text != u"into"
        || t[2].kind != Token::Name || t[3].kind != Token::Name || t[3].text != u"values")
        return {};
    QStringList columns;
    sqlite3_stmt *info = nullptr;
    const QByteArray table = t[2].text.toUtf8();
    // Ordered by cid so the list matches the order of the values.
    if (sqlite3_prepare_v2(db, "SELECT lower(name) FROM pragma_table_info(?) ORDER BY cid", -1, &info, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(info, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(info) == SQLITE_ROW)
            columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 0)));
    }
    sqlite3_finalize(info);
    return columns;
}

} // namespace

namespace {

int schemaVersion(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

BoundColumn findBoundColumn(sqlite3_stmt *stmt, int index);

} // namespace

BoundColumn boundColumn(sqlite3_stmt *stmt, int index)
{
    // A grid saving many rows binds the same statement again and again: the answer holds until
    // the schema changes.
    struct Cache { sqlite3 *db = nullptr; int version = -1; QHash<QString, BoundColumn> answers; };
    thread_local Cache cache;   // grids may read on several threads
    // Keyed by the statement's text, so every prepared copy of one statement shares an answer.
    const char *text = sqlite3_sql(stmt);
    if (!text) return BoundColumn::Unknown;
    sqlite3 *db = sqlite3_db_handle(stmt);
    const int version = schemaVersion(db);
    if (cache.db != db || cache.version != version) {
        cache.db = db;
        cache.version = version;
        cache.answers.clear();
    }
    // Example key: "2|SELECT * FROM card WHERE born >= ? AND no = ?" for the second parameter.
    const QString key = QString::number(index) + u'|' + QString::fromUtf8(text);
    if (const auto it = cache.answers.constFind(key); it != cache.answers.constEnd()) return *it;
    const BoundColumn answer = findBoundColumn(stmt, index);
    cache.answers.insert(key, answer);
    return answer;
}

namespace {

BoundColumn findBoundColumn(sqlite3_stmt *stmt, int index)
{
    const char *text = sqlite3_sql(stmt);
    const std::vector<Token> tokens = tokenize(QString::fromUtf8(text));
    const char *raw = sqlite3_bind_parameter_name(stmt, index);
    // SQLite gives no name for a bare "?"; such a parameter is found as the index-th bare "?"
    // counted from 1, as bind indices are.
    const QString name = raw ? QString::fromUtf8(raw) : QString();
    // The places of the parameter: every use of its name, or the index-th "?".
    std::vector<qsizetype> places;
    int positional = 0;
    for (qsizetype i = 0; i < qsizetype(tokens.size()); ++i) {
        if (tokens[i].kind != Token::Param) continue;
        if (name.isEmpty()) {
            if (tokens[i].text == u"?" && ++positional == index) places.push_back(i);
        } else if (tokens[i].text.compare(name, Qt::CaseInsensitive) == 0) {
            // A named parameter may appear several times and every use is collected, compared
            // without regard to case.
            places.push_back(i);
        }
    }
    if (places.empty()) return BoundColumn::Unknown;
    sqlite3 *db = sqlite3_db_handle(stmt);
    const QStringList implicit = insertTableColumns(db, tokens);
    ColumnKind all = ColumnKind::Unknown;
    for (size_t p = 0; p < places.size(); ++p) {
        const QString column = columnAt(tokens, places[p], implicit);
        const ColumnKind k = column.isEmpty() ? ColumnKind::Unknown : kindOf(db, tokens, column);
        // Every use must find a column of the same known kind: in "born >= :d OR no = :d" a date
        // and a non-date disagree and the answer is Unknown.
        if (k == ColumnKind::Unknown || (p > 0 && k != all)) return BoundColumn::Unknown;
        all = k;
    }
    return all == ColumnKind::Date ? BoundColumn::Date : BoundColumn::Other;
}

} // namespace

QString canonicalDateLiterals(sqlite3 *db, const QString &sql)
{
    // A statement with no quote followed by four digits and a separator is returned before any
    // tokenizing or schema reads.
    static const Re dateShaped(QStringLiteral("'\\s*\\d{4}[-/.]"));
    if (!db || !dateShaped.match(sql).hasMatch()) return sql;
    const std::vector<Token> tokens = tokenize(sql);
    const QStringList implicit = insertTableColumns(db, tokens);
    QString out = sql;
    qsizetype shift = 0;
    for (qsizetype k = 0; k < qsizetype(tokens.size()); ++k) {
        const Token &tok = tokens[size_t(k)];
        if (tok.kind != Token::Literal) continue;
        DateTextParts p;
        // Only literals that read as valid dates and stand against a column declared as a date are
        // rewritten; the same text against a text column stays.
        if (readDateText(tok.text, &p) != DateShape::Valid) continue;
        const QString column = columnAt(tokens, k, implicit);
        if (column.isEmpty() || kindOf(db, tokens, column) != ColumnKind::Date) continue;
        const QString literal = u'\'' + canonicalDateTime(p) + u'\'';
        // Token positions refer to the original text; shift carries the growth of earlier
        // replacements. A literal growing from 10 to 21 characters adds 11 to every later
        // position.
        out.replace(tok.at + shift, tok.length, literal);
        shift += literal.size() - tok.length;
    }
    return out;
}

namespace {

QStringList tableNames(sqlite3 *db)
{
    QStringList names;
    sqlite3_stmt *st = nullptr;
    // The ESCAPE makes the underscore literal, so only SQLite's internal sqlite_ tables are left
    // out and a table such as sqlitex stays.
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

// (name, declared type) of each column of a table.
std::vector<std::pair<QString, QString>> tableColumns(sqlite3 *db, const QString &table)
{
    std::vector<std::pair<QString, QString>> columns;
    sqlite3_stmt *st = nullptr;
    const QByteArray t = table.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
            columns.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                                 QString::fromUtf8(type ? type : ""));
        }
    }
    sqlite3_finalize(st);
    return columns;
}

bool triggerExists(sqlite3 *db, const QString &createSql)
{
    // Reads the quoted name that moneyTriggerSql puts after IF NOT EXISTS.
    static const Re nameRe(QStringLiteral("EXISTS\\s+\"([^\"]+)\""));
    const QByteArray name = nameRe.match(createSql).captured(1).toUtf8();
    sqlite3_stmt *st = nullptr;
    bool exists = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        exists = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return exists;
}

} // namespace

int bringToStoredForms(sqlite3 *db)
{
    // A database whose dates were brought to the one form says so in its user_version, so the
    // journal's million dates are not read at every start; this program stores no other form.
    constexpr int kDatesInForm = 1;
    int version = 0;
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    // Once user_version reaches 1, date columns are no longer read; money triggers are still
    // checked at every call, so a newly created money column gets its triggers.
    const bool datesInForm = version >= kDatesInForm;
    // What is missing is found by reading first, so a database already in form is not written.
    QStringList statements;
    struct Fix { QString table, column; std::vector<std::pair<sqlite3_int64, QString>> rows; };
    std::vector<Fix> fixes;
    for (const QString &table : tableNames(db)) {
        for (const auto &[column, type] : tableColumns(db, table)) {
            if (isMoneyType(type)) {
                for (const QString &trigger : moneyTriggerSql(table, column))
                    if (!triggerExists(db, trigger)) statements << trigger;
            } else if (!datesInForm && isDateType(type)) {
                Fix fix{table, column, {}};
                // Only text values not already in the 'dddd-dd-dd dd:dd:dd' shape are read, so a
                // database in form costs one scan per date column.
                const QByteArray q = QStringLiteral("SELECT rowid, \"%2\" FROM \"%1\" WHERE typeof(\"%2\") = 'text' AND \"%2\" NOT GLOB "
                                                    "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'")
                                         .arg(table, column).toUtf8();
                sqlite3_stmt *st = nullptr;
                if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) == SQLITE_OK) {
                    while (sqlite3_step(st) == SQLITE_ROW) {
                        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
                        const QString canonical = canonicalDateText(QString::fromUtf8(text));
                        // A text canonicalDateText cannot read gives an empty result and the row
                        // is left as it is.
                        if (!canonical.isEmpty()) fix.rows.emplace_back(sqlite3_column_int64(st, 0), canonical);
                    }
                }
                sqlite3_finalize(st);
                if (!fix.rows.empty()) fixes.push_back(std::move(fix));
            }
        }
    }
    if (!datesInForm) statements << QStringLiteral("PRAGMA user_version = %1").arg(kDatesInForm);
    // Nothing missing means no transaction at all, so a database already in form is never written.
    if (statements.isEmpty() && fixes.empty()) return SQLITE_OK;
    // BEGIN IMMEDIATE takes the write lock before the first write, so the triggers, the version
    // and the rewritten dates land together or not at all.
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const QString &sql : statements)
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    for (const Fix &fix : fixes) {
        if (rc != SQLITE_OK) break;
        sqlite3_stmt *st = nullptr;
        const QByteArray q = QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE rowid = ?").arg(fix.table, fix.column).toUtf8();
        rc = sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr);
        for (const auto &[rowid, text] : fix.rows) {
            if (rc != SQLITE_OK) break;
            const QByteArray u = text.toUtf8();
            sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, rowid);
            // The first failing row stops the rest and its error code becomes the result.
            rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Rolls back only while a transaction is still open; a failed COMMIT may already have ended
    // it.
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

// ---------------------------------------------------------------------------------------
// Functions registered on the connection.

namespace {

// Year, month or day of a date text "yyyy-mm-dd[ ...]"; NULL for anything else.
template <int Part>
void datePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Only text values are read; a number stored in a date column gives NULL.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) { sqlite3_result_null(ctx); return; }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    int y = 0, m = 0, d = 0, n = 0;
    // Dashes or slashes, leading spaces allowed, and anything after the day ignored: "2021-03-07
    // 10:00:00" gives 2021, 3 and 7. No range is checked, so "2021-13-40" gives month 13.
    if (std::sscanf(text, " %d-%d-%d%n", &y, &m, &d, &n) != 3 && std::sscanf(text, " %d/%d/%d%n", &y, &m, &d, &n) != 3) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, Part == 0 ? y : Part == 1 ? m : d);
}

// Money sums: values that are four-decimal numbers (every stored money value is) are added
// as scaled integers, so no binary rounding error builds up. A value with more decimals turns
// the whole aggregate back into an ordinary floating-point sum.
struct MoneyAgg {
    // The sum in units of 1/Decimal::kOne, exact while every value fits four decimals.
    __int128 units = 0;
    // The sum of the integer values alone, used when no real value was seen.
    __int128 ints = 0;
    // The plain floating-point sum, the fallback once a value is inexact.
    double dsum = 0;
    // Non-null values only.
    long long count = 0;
    bool anyReal = false;
    bool inexact = false;
};

// The aggregate's state in SQLite's memory for it, which is aligned to 8 bytes only: the
// 16-byte sums need 16, so the state sits at the first such address inside a larger block.
// Null when `create` is false and no row was added.
MoneyAgg *moneyState(sqlite3_context *ctx, bool create)
{
    // SQLite zeroes the block on first use and no constructor runs; all-zero bits match every
    // member's default. With a size of 0 it returns null when no row was added.
    void *p = sqlite3_aggregate_context(ctx, create ? int(sizeof(MoneyAgg) + alignof(MoneyAgg)) : 0);
    if (!p) return nullptr;
    // Rounds up to the next 16-byte boundary: a block at an address ending in 8 gives a state 8
    // bytes in, which the extra alignof bytes leave room for. The same block comes back at each
    // call, so the address is stable.
    const auto at = (reinterpret_cast<std::uintptr_t>(p) + alignof(MoneyAgg) - 1) & ~std::uintptr_t(alignof(MoneyAgg) - 1);
    return reinterpret_cast<MoneyAgg *>(at);
}

void moneyStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *a = moneyState(ctx, true);
    if (!a) { sqlite3_result_error_nomem(ctx); return; }
    sqlite3_value *v = argv[0];
    int type = sqlite3_value_type(v);
    // NULLs are neither added nor counted, so avg divides by the non-null values only.
    if (type == SQLITE_NULL) return;
    // A numeric-looking text or blob is summed as the number it holds; anything not an integer
    // after that takes the real path.
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) type = sqlite3_value_numeric_type(v);
    ++a->count;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        a->ints += i;
        a->units += __int128(i) * Decimal::kOne;
        // Integers go into all three sums, so a later fallback to dsum still includes them.
        a->dsum += double(i);
        return;
    }
    a->anyReal = true;
    const double d = sqlite3_value_double(v);
    a->dsum += d;
    const double scaled = d * double(Decimal::kOne);
    // Beyond about 9e15 a double no longer holds every whole number, so the exact path gives up.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e15) { a->inexact = true; return; }
    const double r = std::nearbyint(scaled);
    const double tolerance = std::max(1e-6, std::fabs(scaled) * 1e-14);
    // A value stored at four decimals scales to a whole number up to floating error; one with a
    // fifth decimal lies a fraction of a unit away and makes the aggregate inexact.
    if (std::fabs(scaled - r) > tolerance) { a->inexact = true; return; }
    a->units += __int128(r);
}

double unitsToDouble(__int128 units)
{
    // Division of two exactly representable numbers: the nearest double of the decimal.
    return double(units) / double(Decimal::kOne);
}

enum class AggKind { Sum, Total, Avg };

template <AggKind K>
void moneyFinal(sqlite3_context *ctx)
{
    auto *a = moneyState(ctx, false);
    const long long count = a ? a->count : 0;
    // With no non-null value, total gives 0.0 and sum and avg give NULL.
    if (count == 0) {
        if (K == AggKind::Total) sqlite3_result_double(ctx, 0.0);
        else sqlite3_result_null(ctx);
        return;
    }
    if (K == AggKind::Avg) {
        if (a->inexact) { sqlite3_result_double(ctx, a->dsum / double(count)); return; }
        // Integers only: a plain division of their exact sum.
        if (!a->anyReal) { sqlite3_result_double(ctx, double(a->ints) / double(count)); return; }
        // Four decimals, halves away from zero.
        __int128 q = a->units / count, rem = a->units % count;
        if (rem < 0) rem = -rem;
        // C++ division truncates toward zero, so the remainder's size decides the rounding.
        // Example: units 5 over count 2 gives 2 with remainder 1, and 2 >= 2 rounds to 3; units -5
        // gives -2, remainder -1, rounded to -3.
        if (2 * rem >= count) q += a->units < 0 ? -1 : 1;
        sqlite3_result_double(ctx, unitsToDouble(q));
        return;
    }
    if (a->inexact) { sqlite3_result_double(ctx, a->dsum); return; }
    // A sum of integers alone stays an integer, and one outside the 64-bit range is an error
    // rather than a wrapped value.
    if (K == AggKind::Sum && !a->anyReal) {
        if (a->ints > INT64_MAX || a->ints < INT64_MIN) { sqlite3_result_error(ctx, "integer overflow", -1); return; }
        sqlite3_result_int64(ctx, sqlite3_int64(a->ints));
        return;
    }
    // total always gives a double, as does sum once any real value was seen.
    sqlite3_result_double(ctx, unitsToDouble(a->units));
}

} // namespace

int registerFunctions(sqlite3 *db)
{
    // Deterministic functions may be used in indexes and constant folding, which these can allow
    // since each result depends only on its arguments.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = SQLITE_OK;
    // Keeps the first failure; later registrations are still tried, and the return names only the
    // first error.
    auto check = [&rc](int r) { if (rc == SQLITE_OK) rc = r; };
    check(sqlite3_create_function(db, "year", 1, flags, nullptr, datePart<0>, nullptr, nullptr));
    check(sqlite3_create_function(db, "month", 1, flags, nullptr, datePart<1>, nullptr, nullptr));
    check(sqlite3_create_function(db, "day", 1, flags, nullptr, datePart<2>, nullptr, nullptr));
    // Registered under the built-in names with one argument, these replace SQLite's sum, total and
    // avg on this connection, so every query over money columns uses the exact sums. Each
    // connection needs its own call.
    check(sqlite3_create_function(db, "sum", 1, flags, nullptr, nullptr, moneyStep, moneyFinal<AggKind::Sum>));
    check(sqlite3_create_function(db, "total", 1, flags, nullptr, nullptr, moneyStep, moneyFinal<AggKind::Total>));
    check(sqlite3_create_function(db, "avg", 1, flags, nullptr, nullptr, moneyStep, moneyFinal<AggKind::Avg>));
    return rc;
}

} // namespace rt::accesssql
