#pragma once
// Display texts of the journal's transaction codes and statuses, and the net points of the
// successful uses and adds of the whole journal.
#include "runtime/decimal.h"

#include <QString>
#include <optional>

// "使用积分" (1), "添加积分" (2), "使用积分冲正" (3), "添加积分冲正" (4), "销户" (5), "开户" (6);
// "其他交易" for any other code and for none.
QString chg_tcode(std::optional<int> in_tcode);
// "成功" (0), "失败" (1); "不确定交易" for any other status and for none.
QString chg_bz(std::optional<int> in_bz);

// Net points of the successful uses and use reversals (codes 1 and 3): -1 when no such row
// exists or a statement fails; nullopt for a sum that reads as null.
std::optional<rt::Decimal> lsz_ljje();
// The same over the successful adds and add reversals (codes 2 and 4).
std::optional<rt::Decimal> get_czje();
