#pragma once
// Writing a card number onto a member card, and the outcome the card-write flag vg_w_flag
// carries back to the window that asked for it: 1 written, 0 no outcome yet, anything else
// not written (the opener rolls its card data back).
#include <QString>

// Not-written outcomes of our own, beside -1 (no track image) and the reader's error codes
// (positive, never 0 or 1).
inline constexpr int write_wrong_length = -2;   // the card number does not have g_cardlen characters
inline constexpr int write_no_reader = -3;      // no reader family is configured
inline constexpr int write_cancelled = -4;      // the card-write window was closed before writing

// A track holds a six-character card number. When g_cardlen is another length, tells the
// operator so ("错误!" box) and returns false: neither a swipe nor a write can serve such
// card numbers.
bool card_length_fits_track();

// Writes the track image of `cardno` through the configured reader with the serial settings
// of get_port() (kept in v_set) and returns the outcome. Every outcome but 1 has shown why.
int write_card(const QString &cardno);
