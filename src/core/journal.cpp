/*
 * Builds the statements that create the journal table and its indexes, and writes journal rows.
 * lsz_create_statements joins the table text from lsz_create_sql with one index statement for each
 * entry of lsz_indexes. write_journal_row binds one JournalRow and runs it at once on sqlca.
 * journal_rows_of_balances only returns an insert-select with its values, for a Change to run
 * beside its other steps. Both pass the row's optional columns through column, so an unset one is
 * bound as NULL.
 */
#include "core/journal.h"

#include "runtime/transaction.h"

QString lsz_create_sql()
{
    // The one text of the journal's layout: the business-date setting and the system
    // initialisation both create the journal from it (lsz_create_statements).
    static const char *const fragments[] = {
        "CREATE TABLE LSZ ",
        "(lsh counter,",
        "rq  datetime NOT NULL,",
        "tsncode byte,",
        "user_id varchar(21) NOT NULL,",
        "user_name varchar(10) NOT NULL,",
        "user_dw varchar(40),",
        "user_bm varchar(40),",
        "fse  currency,",
        "ye currency,",
        "bz byte,",
        "jfsp varchar(40),",
        "dgy varchar(20),",
        "jfdhsp varchar(40),",
        "beiyong1 varchar(40),",
        "beiyong2 varchar(40),",
        "beiyong3 varchar(40)) ; ",
    };
    // The fragments are joined with no separator, so each carries its own trailing comma or blank,
    // and the result ends with ") ; ".
    QString sql;
    for (const char *p : fragments) sql += QString::fromUtf8(p);
    return sql;
}

QString lsz_index_sql(const JournalIndex &index)
{
    // For the second entry of lsz_indexes this gives "CREATE INDEX idx_lsz_rq ON lsz ( rq )".
    return QStringLiteral("CREATE INDEX %1 ON lsz ( %2 )")
        .arg(QString::fromUtf8(index.name), QString::fromUtf8(index.columns));
}

QStringList lsz_create_statements()
{
    // The table comes first, because each index statement after it needs the table to exist.
    QStringList statements{lsz_create_sql()};
    for (const JournalIndex &index : lsz_indexes) statements << lsz_index_sql(index);
    return statements;
}

namespace {

// A column the row names is bound as its text; one it leaves unset stays NULL.
rt::Value column(const std::optional<QString> &value) { return value ? rt::Value(*value) : rt::Value(); }

} // namespace

void write_journal_row(const JournalRow &row)
{
    // lsh is not named, so the counter column numbers the row itself. tsncode is bound as its
    // integer code.
    rt::sqlca().execute(
        QStringLiteral("insert into lsz ( rq , user_id , tsncode , user_name , user_dw , user_bm , fse , ye , bz , "
                       "jfsp , dgy , jfdhsp , beiyong1 ) values ( :rq , :id , :code , :name , :dw , :bm , :fse , "
                       ":ye , :bz , :jfsp , :dgy , :jfdhsp , :oper )"),
        {{QStringLiteral("rq"), row.rq},
         {QStringLiteral("id"), row.user_id},
         {QStringLiteral("code"), int(row.tsncode)},
         {QStringLiteral("name"), row.user_name},
         {QStringLiteral("dw"), row.user_dw},
         {QStringLiteral("bm"), column(row.user_bm)},
         {QStringLiteral("fse"), row.fse},
         {QStringLiteral("ye"), row.ye},
         {QStringLiteral("bz"), row.bz},
         {QStringLiteral("jfsp"), column(row.jfsp)},
         {QStringLiteral("dgy"), column(row.dgy)},
         {QStringLiteral("jfdhsp"), column(row.jfdhsp)},
         {QStringLiteral("oper"), column(row.beiyong1)}});
}

JournalStatement journal_rows_of_balances(const JournalRow &row, const QString &members_where,
                                          const rt::Params &params)
{
    JournalStatement st;
    st.params = params;
    // The row's values take j_-prefixed names and are appended after the caller's params, so one
    // list binds both the select's values and the condition's :names.
    st.params.insert(st.params.end(), {{QStringLiteral("j_rq"), row.rq},
                                       {QStringLiteral("j_code"), int(row.tsncode)},
                                       {QStringLiteral("j_bm"), column(row.user_bm)},
                                       {QStringLiteral("j_ye"), row.ye},
                                       {QStringLiteral("j_bz"), row.bz},
                                       {QStringLiteral("j_jfsp"), column(row.jfsp)},
                                       {QStringLiteral("j_dgy"), column(row.dgy)},
                                       {QStringLiteral("j_jfdhsp"), column(row.jfdhsp)},
                                       {QStringLiteral("j_oper"), column(row.beiyong1)}});
    // A member without a name still gets its row: the journal's name column takes no NULL.
    st.sql = QStringLiteral("insert into lsz ( rq , user_id , tsncode , user_name , user_dw , user_bm , fse , ye , bz , "
                            "jfsp , dgy , jfdhsp , beiyong1 ) select :j_rq , id , :j_code , coalesce ( name , '' ) , "
                            "dw , :j_bm , ye , :j_ye , :j_bz , :j_jfsp , :j_dgy , :j_jfdhsp , :j_oper from sell_user "
                            "where ")
        + members_where;
    return st;
}
