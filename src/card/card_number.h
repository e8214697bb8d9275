#pragma once
// Card numbers as operators type them, and the names of card states.
#include <QString>

// The stored form of a typed card number: blanks at both ends removed, one pair of track
// sentinels removed (";" or "；" in front together with "?" or "？" at the end), then zeros in
// front up to g_cardlen characters. A longer text is returned as it stands.
QString chg_cardno(QString in_sletext);

// The name of a card state code (sell_user.bz): "正常", "冻结", "挂失", "销户", or "卡状态错"
// for any other code or none.
QString get_cardbz(const QString &vf_card_bz);
