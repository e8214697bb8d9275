#include "core/globals.h"

QString g_oprid;
QString g_name;
QString g_lev;
QString g_passwd;
QString xt_name;
QString g_srtx;
QString g_hkbz;
QDateTime g_xtrq;
QString current_dir;
QString vg_cardno;
int vg_w_flag;
QString vg_open_flag;
QString ini_file;
QString v_set;
QString g_dbname;
QString g_start_date;
QString g_end_date;
QString g_message;
int g_valid;
int g_cardlen;
int vk_tab;
int vk_shift;

// The start values are listed once, here: the program takes them when it loads, and each test
// starts from them again.
void reset_globals()
{
    g_oprid.clear(); g_name.clear(); g_lev.clear(); g_passwd.clear();
    xt_name.clear(); g_srtx.clear(); g_hkbz.clear();
    g_xtrq = QDateTime();
    current_dir.clear();
    vg_cardno = QStringLiteral("999999");
    vg_w_flag = 0;
    vg_open_flag.clear(); ini_file.clear(); v_set.clear(); g_dbname.clear();
    g_start_date.clear(); g_end_date.clear(); g_message.clear();
    g_valid = 0;
    g_cardlen = 0;
    vk_tab = 9;
    vk_shift = 16;
}

namespace {
const bool globals_at_start = (reset_globals(), true);
}
