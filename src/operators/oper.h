#pragma once
// Operators: the table `oper`, the level and state codes, the permission string and its test.
#include <QString>

// Operator levels (oper.lev, g_lev).
namespace oper_lev {
inline const QString admin = QStringLiteral("9");       // 管理员: every permission
inline const QString supervisor = QStringLiteral("0");  // 主管: reads the permission string
inline const QString clerk = QStringLiteral("8");       // 操作员: reads the permission string
inline const QString query = QStringLiteral("1");       // 查询员: no permission
}

// Operator states (oper.flag). Only an active operator may log in.
namespace oper_flag {
inline const QString active = QStringLiteral("0");    // 正常
inline const QString closed = QStringLiteral("1");    // 销户
inline const QString disabled = QStringLiteral("2");  // 停用
}

// Permission positions of the permission string, position 1 first.
enum class Prem {
    AddPoints = 1,      // 添加积分
    UsePoints = 2,      // 使用积分
    IssueCard = 3,      // 积分卡发放
    ChangeCard = 4,     // 修改卡信息
    ExportMembers = 5,  // 客户信息导出
    ExportJournal = 6,  // 交易数据导出
    RewriteCard = 7,    // 磁卡重写磁
    QueryAllCards = 8,  // 查询所有卡信息
};

// The permission test for the logged-in operator (g_oprid) and position `in_point`:
// 1 allowed, 0 refused, -1 the operator's permission string is NULL (after the box
// "错误！"). Reads the operator's row afresh on every call; commits nothing.
int check_prems(int in_point);
inline int check_prems(Prem p) { return check_prems(int(p)); }

// The name of a level code; "未知" for any other code and for NULL (a null QString).
QString get_levname(const QString &in_lev);

// The permission string the login gives an operator whose string is NULL, by level; a null
// QString for a level that has none.
QString oper_default_prems(const QString &lev);

// Operator codes are compared without their surrounding blanks everywhere, so " 9999" and
// "9999" are one operator and no second row can be stored for it.
QString oper_code(const QString &typed);

// The WHERE condition that finds an operator by code, with the code bound as :id (trimmed
// by oper_code before binding).
inline constexpr const char *oper_id_match = "trim(oper.id) = :id";

// True when an operator with this code (trimmed) exists; the editors refuse such a code.
bool oper_id_taken(const QString &code);
