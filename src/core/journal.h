#pragma once
// The transaction journal `lsz`.
#include "runtime/decimal.h"
#include "runtime/transaction.h"

#include <QString>
#include <QStringList>
#include <optional>

// Journal transaction codes (lsz.tsncode).
enum class Tsncode {
    UsePoints = 1,          // 使用积分
    AddPoints = 2,          // 添加积分
    UsePointsReversal = 3,  // 使用积分冲正
    AddPointsReversal = 4,  // 添加积分冲正
    CloseCard = 5,          // 销户
    OpenCard = 6,           // 开户
    ClearPoints = 7,        // 清理积分
    TransferOut = 8,        // 销户转出
    TransferIn = 9,         // 开户转入
};

// The text that creates the journal after its old table has been dropped. It is sent as it
// stands (Access dialect); the card-number column is created 21 characters wide, as the schema
// upgrade leaves it, so that every card-number length the parameters allow fits.
QString lsz_create_sql();

// An index of the journal: its name and the columns it orders the rows by.
struct JournalIndex {
    const char *name;
    const char *columns;
};

// Every index the journal has. Without the first, a card's points and history would read the
// whole journal; without the second, main's journal grid and the statistics would read it whole
// for a period. The delivered database holds both, the journal made anew gets both
// (lsz_create_statements), and the upgrade at log-in and on a restored backup makes each one a
// file lacks, so that every counter reads by them from a restored file's first moment.
inline constexpr JournalIndex lsz_indexes[] = {
    {"idx_lsz_user_id", "user_id , rq"},   // a card's rows by time
    {"idx_lsz_rq", "rq"},                  // a period's rows
};

// The statement that makes `index` on the journal.
QString lsz_index_sql(const JournalIndex &index);

// Every statement that makes the journal anew, in order: the table, then its indexes. The
// initialisation and the business-date setting run them after dropping the old table.
QStringList lsz_create_statements();

// The no-date value: "not set" in date columns.
inline constexpr const char *no_date_text = "1899-12-31";

// One journal row as the windows write it. The columns a kind of row does not name stay NULL:
// a goods, staff or operator column is written only when it is set, and then as it is set,
// the empty text included (a posting whose staff list shows nothing still names its staff).
struct JournalRow {
    QString rq;                          // "yyyy-mm-dd hh:mm:ss"
    QString user_id;                     // the card number
    Tsncode tsncode = Tsncode::AddPoints;
    QString user_name;
    QString user_dw;
    rt::Decimal fse;                     // the change of the balance
    rt::Decimal ye;                      // the balance after it
    int bz = 0;                          // 0 成功, 1 失败
    std::optional<QString> jfsp;         // the goods
    std::optional<QString> dgy;          // the staff member
    std::optional<QString> beiyong1;     // the operator's name
    std::optional<QString> user_bm;
    std::optional<QString> jfdhsp;
};

// Inserts `row` into lsz on sqlca; the outcome stays in sqlca (sqlcode 0 or -1).
void write_journal_row(const JournalRow &row);

// A statement with its values, to be run as one step of a Change.
struct JournalStatement {
    QString sql;
    rt::Params params;
};

// The statement that writes one journal row for each member row of sell_user that
// `members_where` chooses (a condition on sell_user whose :names are bound from `params`):
// `user_id`, `user_name` and `user_dw` are the member's id, name and dw, `fse` is the member's
// balance `ye`, and every other column is taken from `row` as write_journal_row writes it (NULL
// where `row` leaves it unset). Bulk work that journals a whole selection of members at once
// (clearing their balances) writes its rows through it, in one statement.
JournalStatement journal_rows_of_balances(const JournalRow &row, const QString &members_where,
                                          const rt::Params &params);
