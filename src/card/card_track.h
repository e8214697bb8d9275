#pragma once
// The track image every member card carries: 37 characters between the start sentinel ";" and
// the end sentinel "?", holding the shop code and card batch twice, the card number, the
// validity month and a check value. Both functions read the card-making parameters (section
// "CARD" of ini_file: SHOP_CODE, BATCH_NO, VAL_DATE) at every call and keep no state.
//
//   pos  1     ";"
//   pos  2-8   shop code (trimmed)         pos 21-24  validity YYMM (trimmed)
//   pos  9-11  batch number (trimmed)      pos 25-31  shop code again
//   pos 12-13  "00"                        pos 32-34  batch number again
//   pos 14-19  card number, as given       pos 35-36  check value of the card number
//   pos 20     "="                         pos 37     "?"
#include <QString>

// Length of a complete track image, and of one read without its end sentinel.
inline constexpr int track_image_length = 37;

// The two-character check value of a card number (see card_track.cpp for the rule).
QString track_check_value(const QString &cardno);

// The image for `cardno` built from the given parameters (each trimmed), whatever its length.
QString track_image(const QString &shop_code, const QString &batch_no, const QString &val_date,
                    const QString &cardno);

// The image for `in_cardno` from the configured parameters, or "FFFFFF" after the box "错误!"
// when it would not have 37 characters.
QString creat_cardno(QString in_cardno);

// 0 when `in_cardno` (with or without its end sentinel) is an image of this shop that passes
// every test; -9 when it does not have the image's length, -1 for a foreign card or a failed
// consistency test. Every refusal shows its own box.
int check_card(QString in_cardno);

// The card number held in an image that check_card accepted: characters 14-19, trimmed.
QString track_cardno(const QString &track);
