#pragma once
// The application's global variables. Every script reads and writes them directly by name;
// there are no accessors. Strings start empty and integers at 0 unless noted.
#include <QDateTime>
#include <QString>

extern QString g_oprid;       // code of the logged-in operator (oper.id)
extern QString g_name;        // name of the logged-in operator (oper.name)
extern QString g_lev;         // level code of the logged-in operator: "9", "0", "8", "1"
extern QString g_passwd;      // stored password of the logged-in operator
extern QString xt_name;       // shop name (xtcs.name)
extern QString g_srtx;        // one character: xtcs.jdbz, the birthday reminder days
extern QString g_hkbz;        // one character: xtcs.hkbz, "0" swipe, "1" typed entry
extern QDateTime g_xtrq;      // business date (xtcs.current_data); invalid stands for NULL
extern QString current_dir;   // the process's current folder at start
extern QString vg_cardno;     // card number handed from the swipe window; "999999" at start
extern int vg_w_flag;         // outcome of the last card write: 1 = written
extern QString vg_open_flag;  // which window the swipe window opens after a swipe
extern QString ini_file;      // current_dir + "/daru.ini"
extern QString v_set;         // serial-port settings text of the card reader
extern QString g_dbname;      // current_dir + "/data/points", no extension
extern QString g_start_date;  // first day of the custom journal period
extern QString g_end_date;    // last day of that period
extern QString g_message;     // result word of a business window for main
extern int g_valid;           // set by the card issue and its validity dialog
extern int g_cardlen;         // length of a card number (xtcs.cardlen)
extern int vk_tab;            // virtual key of Tab: 9
extern int vk_shift;          // virtual key of Shift: 16

// Puts every global back to its value at start (tests start each case from a fresh run).
void reset_globals();
