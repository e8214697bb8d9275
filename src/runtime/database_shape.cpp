#include "runtime/database_shape.h"

#include "runtime/accesssql.h"
#include "runtime/dbheader.h"
#include "runtime/fileops.h"

#include <QFile>
#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

using namespace fileops;

QString database_header_refusal(const QByteArray &header)
{
    const DatabaseHeader read(header);
    if (read.walMode()) return QStringLiteral("数据库文件使用WAL日志模式");
    if (!read.writable()) return QStringLiteral("不是数据库文件");
    return {};
}

namespace {

// Every row of `sql` as texts (a null QString for NULL), with `bound` as its one parameter when
// given; false with the driver's words when it fails.
bool allRows(sqlite3 *db, const char *sql, const QString &bound, std::vector<QStringList> *rows, QString *error)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK && !bound.isNull()) {
        const QByteArray utf8 = bound.toUtf8();
        rc = sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    rows->clear();
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
            row << (text ? QString::fromUtf8(text) : QString());
        }
        rows->push_back(row);
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// Texts of the first column of every row of `sql` ("" for NULL), with `bound` as its one
// parameter when given; false with the driver's words when it fails.
bool allValues(sqlite3 *db, const char *sql, const QString &bound, QStringList *values, QString *error)
{
    std::vector<QStringList> rows;
    values->clear();
    if (!allRows(db, sql, bound, &rows, error)) return false;
    for (const QStringList &row : rows) *values << (row.value(0).isNull() ? QStringLiteral("") : row.value(0));
    return true;
}

// The first column of the first row of `sql` as text (empty when no row comes); false with the
// driver's words when it fails.
bool firstValue(sqlite3 *db, const char *sql, const QString &bound, QString *value, QString *error)
{
    QStringList values;
    if (!allValues(db, sql, bound, &values, error)) return false;
    *value = values.value(0);
    return true;
}

// Names in `*foreign` what the schema of `db` holds that would act inside the program's saves:
// a view, or a trigger other than the rounding of one of its tables' money columns. False with
// the driver's words when the schema cannot be read.
bool findForeignSchemaObject(sqlite3 *db, QString *foreign, QString *error)
{
    foreign->clear();
    QStringList names;
    if (!allValues(db, "SELECT name FROM sqlite_master WHERE type = 'view'", {}, &names, error)) return false;
    if (!names.isEmpty()) {
        *foreign = QStringLiteral("含有视图 ") + names.first();
        return true;
    }
    // The rounding triggers as SQLite keeps their texts: without the IF NOT EXISTS of the
    // statement that made them.
    std::set<QString> own;
    QStringList tables;
    if (!allValues(db, "SELECT name FROM sqlite_master WHERE type = 'table'", {}, &tables, error)) return false;
    for (const QString &table : tables) {
        QStringList columns, types;
        if (!allValues(db, "SELECT name FROM pragma_table_info(?1)", table, &columns, error)
            || !allValues(db, "SELECT type FROM pragma_table_info(?1)", table, &types, error))
            return false;
        for (qsizetype i = 0; i < columns.size() && i < types.size(); ++i) {
            if (!accesssql::isMoneyType(types[i])) continue;
            for (QString sql : accesssql::moneyTriggerSql(table, columns[i]))
                own.insert(sql.replace(QLatin1String("CREATE TRIGGER IF NOT EXISTS "), QLatin1String("CREATE TRIGGER ")));
        }
    }
    QStringList texts;
    if (!allValues(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name", {}, &names, error)
        || !allValues(db, "SELECT sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name", {}, &texts, error))
        return false;
    for (qsizetype i = 0; i < names.size() && i < texts.size(); ++i)
        if (!own.count(texts[i])) {
            *foreign = QStringLiteral("含有触发器 ") + names[i];
            break;
        }
    return true;
}

// A piece of an SQL text: a bare word (in upper case; a number is one too), a quoted name (as it
// stands between its quotes), a quoted text, or one other character.
struct SqlToken {
    enum Kind { Word, Name, Text, Symbol } kind;
    QString text;
    bool isWord(const char *word) const { return kind == Word && text == QLatin1String(word); }
    bool isSymbol(char16_t c) const { return kind == Symbol && text.size() == 1 && text[0] == c; }
};

// The pieces of `sql`, its comments left out.
std::vector<SqlToken> sqlTokens(const QString &sql)
{
    std::vector<SqlToken> tokens;
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? sql.size() : end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A doubled quote stands for itself (not inside brackets, which have none).
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString body;
            qsizetype j = i + 1;
            for (; j < sql.size(); ++j) {
                if (sql[j] != close) {
                    body += sql[j];
                } else if (close != u']' && j + 1 < sql.size() && sql[j + 1] == close) {
                    body += close;
                    ++j;
                } else {
                    break;
                }
            }
            tokens.push_back({c == u'\'' ? SqlToken::Text : SqlToken::Name, body});
            i = j + 1;
        } else if (wordChar(c)) {
            qsizetype end = i;
            while (end < sql.size() && wordChar(sql[end])) ++end;
            tokens.push_back({SqlToken::Word, sql.mid(i, end - i).toUpper()});
            i = end;
        } else {
            tokens.push_back({SqlToken::Symbol, QString(c)});
            ++i;
        }
    }
    return tokens;
}

// Whether the CREATE TABLE text `sql` holds a CHECK rule: the word CHECK outside quotes and
// comments (a column so named must be quoted, CHECK being a keyword).
bool hasCheckRule(const QString &sql)
{
    const std::vector<SqlToken> tokens = sqlTokens(sql);
    return std::any_of(tokens.begin(), tokens.end(), [](const SqlToken &t) { return t.isWord("CHECK"); });
}

// The conflict clauses (ON CONFLICT ...) that the CREATE TABLE text `sql` gives its columns,
// each as the rule it belongs to and its resolution ("PRIMARY KEY REPLACE", "NOT NULL IGNORE",
// "UNIQUE FAIL"), by column name in lower case; a rule of the table's own (PRIMARY KEY (a, b)
// ON CONFLICT ...) counts for each of its columns.
std::map<QString, QStringList> conflictClauses(const QString &sql)
{
    const std::vector<SqlToken> t = sqlTokens(sql);
    std::map<QString, QStringList> clauses;
    const auto wordAt = [&](size_t i) { return i < t.size() && t[i].kind == SqlToken::Word ? t[i].text : QString(); };
    // The definitions: what stands between the first bracket and its match, split at the commas
    // outside inner brackets.
    size_t i = 0;
    while (i < t.size() && !t[i].isSymbol(u'(')) ++i;
    for (++i; i < t.size();) {
        size_t end = i;
        for (int depth = 0; end < t.size(); ++end) {
            if (t[end].isSymbol(u'(')) ++depth;
            else if (t[end].isSymbol(u')') && depth-- == 0) break;
            else if (t[end].isSymbol(u',') && depth == 0) break;
        }
        size_t k = wordAt(i) == QLatin1String("CONSTRAINT") ? i + 2 : i;
        const QString first = wordAt(k);
        if (first == QLatin1String("PRIMARY") || first == QLatin1String("UNIQUE")) {
            // A rule of the table's own: its columns are the first name of each item in its brackets.
            const QString rule = first == QLatin1String("PRIMARY") ? QStringLiteral("PRIMARY KEY") : first;
            QStringList columns;
            while (k < end && !t[k].isSymbol(u'(')) ++k;
            bool itemStarts = true;
            for (int depth = 0; ++k < end;) {
                if (t[k].isSymbol(u'(')) ++depth;
                else if (t[k].isSymbol(u')') && depth-- == 0) break;
                else if (t[k].isSymbol(u',') && depth == 0) itemStarts = true;
                else if (itemStarts && depth == 0) {
                    columns << t[k].text.toLower();
                    itemStarts = false;
                }
            }
            for (; k + 2 < end; ++k)
                if (t[k].isWord("ON") && t[k + 1].isWord("CONFLICT"))
                    for (const QString &column : columns) clauses[column] << rule + u' ' + wordAt(k + 2);
        } else if (first != QLatin1String("CHECK") && first != QLatin1String("FOREIGN") && i < end) {
            // A column: its name, then its rules, each conflict clause after the rule it ends.
            const QString column = t[i].text.toLower();
            QString rule;
            for (k = i + 1; k < end; ++k) {
                if (t[k].isWord("PRIMARY")) rule = QStringLiteral("PRIMARY KEY");
                else if (t[k].isWord("NOT") && wordAt(k + 1) == QLatin1String("NULL"))
                    rule = QStringLiteral("NOT NULL");
                else if (t[k].isWord("UNIQUE")) rule = QStringLiteral("UNIQUE");
                else if (t[k].isWord("ON") && wordAt(k + 1) == QLatin1String("CONFLICT"))
                    clauses[column] << rule + u' ' + wordAt(k + 2);
            }
        }
        if (end >= t.size() || t[end].isSymbol(u')')) break;
        i = end + 1;
    }
    for (auto &[column, list] : clauses) list.sort();
    return clauses;
}

// SQLite's affinity of a declared column type, by its rules: INT makes INTEGER; CHAR, CLOB or
// TEXT makes TEXT; BLOB or no type makes BLOB; REAL, FLOA or DOUB makes REAL; anything else
// NUMERIC.
QString affinityOf(const QString &type)
{
    const QString t = type.toUpper();
    if (t.contains(QLatin1String("INT"))) return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    if (t.contains(QLatin1String("BLOB")) || t.trimmed().isEmpty()) return QStringLiteral("BLOB");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

// How `table` of `db` declares each of its columns, in order (none when there is no such
// table). False with the driver's words when the schema cannot be read.
bool columnDeclarations(sqlite3 *db, const QString &table, std::vector<ColumnDeclaration> *declared, QString *error)
{
    declared->clear();
    std::vector<QStringList> rows;
    QStringList keyIndexes, sql;
    if (!allRows(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)", table, &rows, error)
        || !allValues(db, "SELECT name FROM pragma_index_list(?1) WHERE origin = 'pk'", table, &keyIndexes, error)
        || !allValues(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)", table, &sql,
                      error))
        return false;
    const std::map<QString, QStringList> conflicts = conflictClauses(sql.value(0));
    const auto keyColumns =
        std::count_if(rows.begin(), rows.end(), [](const QStringList &r) { return r.value(4) != QLatin1String("0"); });
    const QByteArray tableName = table.toUtf8();
    for (const QStringList &r : rows) {
        ColumnDeclaration d;
        d.name = r.value(0);
        d.type = r.value(1);
        d.affinity = affinityOf(d.type);
        d.kind = accesssql::isMoneyType(d.type)  ? QStringLiteral("money")
                 : accesssql::isDateType(d.type) ? QStringLiteral("date")
                                                 : QString();
        d.notNull = r.value(2) == QLatin1String("1");
        if (!r.value(3).isNull() && r.value(3).compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
            d.defaultValue = r.value(3);
        d.keyPosition = r.value(4).toInt();
        // A key of one column that no index holds is the rowid under the column's name.
        d.rowid = d.keyPosition == 1 && keyColumns == 1 && keyIndexes.isEmpty();
        const char *collation = nullptr;
        int autoincrement = 0;
        if (sqlite3_table_column_metadata(db, "main", tableName.constData(), d.name.toUtf8().constData(), nullptr,
                                          &collation, nullptr, nullptr, &autoincrement)
            != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        d.collation = QString::fromUtf8(collation ? collation : "BINARY").toUpper();
        d.autoincrement = autoincrement != 0;
        if (const auto c = conflicts.find(d.name.toLower()); c != conflicts.end()) d.conflicts = c->second;
        declared->push_back(d);
    }
    return true;
}

// The columns (lower case, joined by ",") of every UNIQUE rule of `table`: its key, its UNIQUE
// constraints and indexes ("?" for an expression). False with the driver's words when they
// cannot be read.
bool uniqueKeysOf(sqlite3 *db, const QString &table, QStringList *keys, QString *error)
{
    keys->clear();
    QStringList indexes;
    if (!allValues(db, "SELECT name FROM pragma_index_list(?1) WHERE \"unique\" = 1", table, &indexes, error)) return false;
    for (const QString &index : indexes) {
        QStringList columns;
        if (!allValues(db, "SELECT coalesce(lower(name), '?') FROM pragma_index_info(?1) ORDER BY seqno", index, &columns, error))
            return false;
        keys->append(columns.join(u','));
    }
    return true;
}

// Names in `*foreign` a rule of a table of `shape` in `db` that would refuse the program's
// writes: no rowid (the rounding triggers find a row by it), not an ordinary table, a generated
// column, a CHECK rule, a UNIQUE rule the shape does not have. False with the driver's words
// when the schema cannot be read.
bool findForeignRule(sqlite3 *db, const DatabaseShape &shape, QString *foreign, QString *error)
{
    foreign->clear();
    const auto keysOf = [&](const QString &table) {
        for (const auto &[t, keys] : shape.uniqueKeys)
            if (t.compare(table, Qt::CaseInsensitive) == 0) return keys;
        return QStringList();
    };
    for (const auto &entry : shape.tables) {
        const QString &table = entry.first;
        QStringList kind, generated, sql, keys;
        if (!allValues(db, "SELECT type || ' ' || wr FROM pragma_table_list(?1) WHERE schema = 'main'", table, &kind, error)
            || !allValues(db, "SELECT name FROM pragma_table_xinfo(?1) WHERE hidden IN (2, 3)", table, &generated, error)
            || !allValues(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)", table, &sql, error)
            || !uniqueKeysOf(db, table, &keys, error))
            return false;
        if (kind.isEmpty()) continue;   // a missing table is told by the shape
        if (kind.first() != QLatin1String("table 0")) *foreign = QStringLiteral("数据表 %1 不是带rowid的普通表").arg(table);
        else if (!generated.isEmpty()) *foreign = QStringLiteral("数据表 %1 含有计算列 %2").arg(table, generated.first());
        else if (!sql.isEmpty() && hasCheckRule(sql.first())) *foreign = QStringLiteral("数据表 %1 含有CHECK约束").arg(table);
        else {
            // Each key of the shape once: a second rule on its columns may resolve its conflicts
            // otherwise.
            QStringList own = keysOf(table);
            for (const QString &key : keys)
                if (!own.removeOne(key)) {
                    *foreign = QStringLiteral("数据表 %1 含有唯一约束 (%2)").arg(table, key);
                    break;
                }
        }
        if (!foreign->isEmpty()) return true;
    }
    return true;
}

// The declarations `shape` accepts for `column` of `table`: the delivered one and those of the
// statements that add it.
std::vector<const ColumnDeclaration *> acceptedDeclarations(const DatabaseShape &shape, const QString &table,
                                                            const QString &column)
{
    std::vector<const ColumnDeclaration *> accepted;
    const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    for (const auto &[t, d] : shape.columns)
        if (same(t, table) && same(d.name, column)) accepted.push_back(&d);
    for (const std::vector<SchemaAddition> &group : shape.addable)
        for (const SchemaAddition &a : group)
            if (same(a.table, table))
                for (const ColumnDeclaration &d : a.declarations)
                    if (same(d.name, column)) accepted.push_back(&d);
    return accepted;
}

// Names in `*foreign` a column of a table of `shape` in `db` that is declared otherwise than
// the shape declares it, or that the shape does not declare at all. False with the driver's
// words when the schema cannot be read.
bool findForeignDeclaration(sqlite3 *db, const DatabaseShape &shape, QString *foreign, QString *error)
{
    foreign->clear();
    for (const auto &entry : shape.tables) {
        const QString &table = entry.first;
        std::vector<ColumnDeclaration> declared;
        if (!columnDeclarations(db, table, &declared, error)) return false;
        for (const ColumnDeclaration &d : declared) {
            const std::vector<const ColumnDeclaration *> accepted = acceptedDeclarations(shape, table, d.name);
            if (accepted.empty()) {
                *foreign = QStringLiteral("数据表 %1 含有本系统没有的列 %2").arg(table, d.name);
                return true;
            }
            if (std::none_of(accepted.begin(), accepted.end(),
                             [&](const ColumnDeclaration *a) { return a->sameAs(d); })) {
                *foreign = QStringLiteral("数据表 %1 的列 %2 声明为 %3, 应为 %4")
                               .arg(table, d.name, d.text(), accepted.front()->text());
                return true;
            }
        }
    }
    return true;
}

// Names in `*foreign` a table of `shape.positionalTables` in `db` whose columns are not those of
// the shape in the shape's order. A table missing whole is told by findMissing. False with the
// driver's words when the schema cannot be read.
bool findColumnsOutOfOrder(sqlite3 *db, const DatabaseShape &shape, QString *foreign, QString *error)
{
    foreign->clear();
    for (const auto &[table, columns] : shape.tables) {
        if (!shape.positionalTables.contains(table, Qt::CaseInsensitive)) continue;
        QStringList present, delivered;
        if (!allValues(db, "SELECT lower(name) FROM pragma_table_info(?1)", table, &present, error)) return false;
        for (const QString &column : columns) delivered << column.toLower();
        if (present.isEmpty() || present == delivered) continue;
        *foreign =
            QStringLiteral("数据表 %1 的列顺序为 %2, 应为 %3").arg(table, present.join(u','), delivered.join(u','));
        return true;
    }
    return true;
}

// Names in `*foreign` an index on a table of `shape` in `db` that does more than sort plain
// columns: a partial index (WHERE), one on an expression, or one in a collation SQLite does
// not have built in. The indexes that the table's own rules make are its declarations and keys,
// looked at there. False with the driver's words when the schema cannot be read.
bool findForeignIndex(sqlite3 *db, const DatabaseShape &shape, QString *foreign, QString *error)
{
    foreign->clear();
    static const QStringList builtIn = {QStringLiteral("BINARY"), QStringLiteral("NOCASE"), QStringLiteral("RTRIM")};
    for (const auto &entry : shape.tables) {
        std::vector<QStringList> indexes, keyColumns;
        if (!allRows(db, "SELECT name, partial FROM pragma_index_list(?1) WHERE origin = 'c'", entry.first, &indexes,
                     error))
            return false;
        for (const QStringList &index : indexes) {
            const QString name = index.value(0);
            if (!allRows(db, "SELECT cid, coll FROM pragma_index_xinfo(?1) WHERE key = 1", name, &keyColumns, error))
                return false;
            if (index.value(1) != QLatin1String("0"))
                *foreign = QStringLiteral("数据表 %1 含有部分索引 %2").arg(entry.first, name);
            for (const QStringList &column : keyColumns) {
                if (!foreign->isEmpty()) break;
                if (column.value(0) == QLatin1String("-2"))
                    *foreign = QStringLiteral("数据表 %1 含有表达式索引 %2").arg(entry.first, name);
                else if (!builtIn.contains(column.value(1).toUpper()))
                    *foreign =
                        QStringLiteral("数据表 %1 的索引 %2 使用排序规则 %3").arg(entry.first, name, column.value(1));
            }
            if (!foreign->isEmpty()) return true;
        }
    }
    return true;
}

// Numbers a row counter (AUTOINCREMENT) must have left for new rows: more than a till writes
// in its life (one row a second for a century is about 2^32).
constexpr qint64 kCounterRoom = qint64(1) << 32;

// Names in `*foreign` a table of `shape` in `db` whose row counter (AUTOINCREMENT) has no room
// left: its next number would pass the largest one SQLite has, so every new row would fail
// ("database or disk is full"). The counter is the larger of what sqlite_sequence holds for
// the table and its largest rowid. False with the driver's words when it cannot be read.
bool findCounterWithoutRoom(sqlite3 *db, const DatabaseShape &shape, QString *foreign, QString *error)
{
    foreign->clear();
    for (const auto &entry : shape.tables) {
        std::vector<ColumnDeclaration> declared;
        if (!columnDeclarations(db, entry.first, &declared, error)) return false;
        if (std::none_of(declared.begin(), declared.end(), [](const ColumnDeclaration &d) { return d.autoincrement; }))
            continue;
        QString quoted = entry.first;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        // A counter that is no number at all compares above every number, and is refused too.
        const QByteArray sql =
            QStringLiteral("SELECT max(coalesce((SELECT max(seq) FROM sqlite_sequence WHERE lower(name) = "
                           "lower(?1)), 0), coalesce((SELECT max(rowid) FROM \"%1\"), 0)) > %2")
                .arg(quoted)
                .arg(std::numeric_limits<qint64>::max() - kCounterRoom)
                .toUtf8();
        QString full;
        if (!firstValue(db, sql.constData(), entry.first, &full, error)) return false;
        if (full != QLatin1String("0")) {
            *foreign = QStringLiteral("数据表 %1 的编号已近上限").arg(entry.first);
            return true;
        }
    }
    return true;
}

// What of `shape` the file `db` lacks beyond what it may lack (a group of shape.addable
// missing whole), as the refusal's words; empty when nothing. False with the driver's words
// when the schema cannot be read.
bool findMissing(sqlite3 *db, const DatabaseShape &shape, QString *missing, QString *error)
{
    missing->clear();
    // What is there: each table of the shape that exists, with its columns (lower case).
    std::map<QString, QStringList> present;
    for (const auto &entry : shape.tables) {
        QString count;
        QStringList columns;
        if (!firstValue(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)", entry.first,
                        &count, error)
            || !allValues(db, "SELECT lower(name) FROM pragma_table_info(?1)", entry.first, &columns, error))
            return false;
        if (count == QLatin1String("1")) present[entry.first.toLower()] = columns;
    }
    const auto has = [&](const QString &table, const QString &column) {
        const auto t = present.find(table.toLower());
        return t != present.end() && (column.isNull() || t->second.contains(column.toLower()));
    };
    // The groups missing whole, which the upgrade then adds.
    std::set<std::pair<QString, QString>> addable;   // (table, column), a null column for a table
    for (const std::vector<SchemaAddition> &group : shape.addable) {
        bool whole = true;
        for (const SchemaAddition &a : group) {
            if (a.wholeTable) whole = whole && !has(a.table, {});
            else
                for (const QString &column : a.columns) whole = whole && has(a.table, {}) && !has(a.table, column);
        }
        if (!whole) continue;
        for (const SchemaAddition &a : group) {
            if (a.wholeTable) addable.emplace(a.table.toLower(), QString());
            for (const QString &column : a.columns) addable.emplace(a.table.toLower(), column.toLower());
        }
    }
    for (const auto &[table, columns] : shape.tables) {
        if (!has(table, {})) {
            if (addable.count({table.toLower(), QString()})) continue;
            *missing = QStringLiteral("缺少数据表 ") + table;
            return true;
        }
        for (const QString &column : columns)
            if (!has(table, column) && !addable.count({table.toLower(), column.toLower()})) {
                *missing = QStringLiteral("数据表 %1 缺少列 %2").arg(table, column);
                return true;
            }
    }
    return true;
}

} // namespace

bool ColumnDeclaration::sameAs(const ColumnDeclaration &o) const
{
    return name.compare(o.name, Qt::CaseInsensitive) == 0 && affinity == o.affinity && kind == o.kind
           && notNull == o.notNull && defaultValue == o.defaultValue && keyPosition == o.keyPosition && rowid == o.rowid
           && autoincrement == o.autoincrement && collation == o.collation && conflicts == o.conflicts;
}

QString ColumnDeclaration::text() const
{
    QStringList words{
        QStringLiteral("\"%1\" (%2%3)").arg(type, affinity, kind.isEmpty() ? QString() : QStringLiteral(" ") + kind)};
    if (notNull) words << QStringLiteral("NOT NULL");
    if (!defaultValue.isNull()) words << QStringLiteral("DEFAULT ") + defaultValue;
    if (keyPosition > 0)
        words << QStringLiteral("PRIMARY KEY %1%2%3")
                     .arg(keyPosition)
                     .arg(rowid ? QStringLiteral(" ROWID") : QString(),
                          autoincrement ? QStringLiteral(" AUTOINCREMENT") : QString());
    words << QStringLiteral("COLLATE ") + collation;
    for (const QString &c : conflicts) words << QStringLiteral("ON CONFLICT (%1)").arg(c);
    return words.join(u' ');
}

DatabaseShape shape_of_schema(const QString &schemaSql, QString *error)
{
    DatabaseShape shape;
    sqlite3 *db = nullptr;
    QString why;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK
        || sqlite3_exec(db, schemaSql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    } else {
        QStringList tables;
        if (allValues(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                          "ORDER BY rowid",
                      {}, &tables, &why)) {
            for (const QString &table : tables) {
                QStringList columns, keys;
                std::vector<ColumnDeclaration> declared;
                if (!allValues(db, "SELECT name FROM pragma_table_info(?1)", table, &columns, &why)
                    || !uniqueKeysOf(db, table, &keys, &why) || !columnDeclarations(db, table, &declared, &why))
                    break;
                shape.tables.emplace_back(table, columns);
                shape.uniqueKeys.emplace_back(table, keys);
                for (ColumnDeclaration &d : declared) shape.columns.emplace_back(table, std::move(d));
            }
        }
    }
    sqlite3_close(db);
    if (!why.isEmpty()) {
        shape = {};
        if (error) *error = why;
    }
    return shape;
}

std::vector<SchemaAddition> schema_added_by(const QString &ddl)
{
    const accesssql::Mapped m = accesssql::map(ddl);
    if (!m.error.isEmpty() || m.noop || m.declaredTables.isEmpty()) return {};
    sqlite3 *db = nullptr;
    std::vector<SchemaAddition> added;
    if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
        const QByteArray sql = m.sql.toUtf8();
        // A statement that adds columns needs its table: one with a column of its own stands in.
        static const QString standIn = QStringLiteral("stand-in column");
        const bool whole = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        bool ran = whole;
        if (!whole) {
            for (const QString &table : m.declaredTables) {
                const QByteArray create = QStringLiteral("CREATE TABLE \"%1\" (\"%2\")").arg(table, standIn).toUtf8();
                sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
            }
            ran = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        for (const QString &table : m.declaredTables) {
            QStringList columns;
            std::vector<ColumnDeclaration> declared;
            QString error;
            if (!ran || !allValues(db, "SELECT name FROM pragma_table_info(?1)", table, &columns, &error)
                || !columnDeclarations(db, table, &declared, &error)) {
                ran = false;
                break;
            }
            columns.removeAll(standIn);
            std::erase_if(declared, [](const ColumnDeclaration &d) { return d.name == standIn; });
            added.push_back({table, columns, whole, declared});
        }
        if (!ran) added.clear();
    }
    sqlite3_close(db);
    return added;
}

bool integrity_check(sqlite3 *db, QString *verdict, QString *error)
{
    return firstValue(db, "PRAGMA integrity_check", {}, verdict, error);
}

QString check_database(const QString &file, const DatabaseShape &shape)
{
    struct stat st {};
    if (::stat(native(file).constData(), &st) != 0) return QStringLiteral("文件不存在: ") + file;
    if (!S_ISREG(st.st_mode)) return QStringLiteral("不是普通文件: ") + file;
    // Looked at before SQLite opens it: a connection to a file in WAL mode makes files beside it.
    const int fd = ::open(native(file).constData(), O_RDONLY | O_CLOEXEC);
    const QString refused = fd < 0 ? QStringLiteral("无法读取") : database_header_refusal(headerOf(fd));
    if (fd >= 0) ::close(fd);
    if (!refused.isEmpty()) return refused + QStringLiteral(": ") + file;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(native(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = QStringLiteral("不是数据库文件: ") + QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return why;
    }
    QString why;
    QString value, error;
    // Every page is read: a copy cut short or damaged anywhere is found here, not after the restore.
    if (!integrity_check(db, &value, &error))
        why = QStringLiteral("不是完整的数据库文件: ") + error;
    else if (value != QLatin1String("ok"))
        why = QStringLiteral("数据库文件已损坏: ") + value;
    if (why.isEmpty() && !findMissing(db, shape, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !findForeignSchemaObject(db, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !findForeignRule(db, shape, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !findForeignDeclaration(db, shape, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !findColumnsOutOfOrder(db, shape, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !findForeignIndex(db, shape, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !findCounterWithoutRoom(db, shape, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !shape.oneRowTable.isEmpty()) {
        QString quoted = shape.oneRowTable;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const QByteArray sql = (QStringLiteral("SELECT count(*) FROM \"") + quoted + QStringLiteral("\"")).toUtf8();
        if (!firstValue(db, sql.constData(), {}, &value, &error))
            why = QStringLiteral("无法读取: ") + error;
        else if (value != QLatin1String("1"))
            why = QStringLiteral("数据表 %1 应有一行, 实有 %2 行").arg(shape.oneRowTable, value);
    }
    sqlite3_close(db);
    return why;
}

} // namespace rt
