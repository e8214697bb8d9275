#pragma once
// What the two network backup windows share: the remote file's name and the end of the day's
// backup once a transfer has succeeded.
#include <QString>

// The local copy of the database that a network backup makes and uploads: g_dbname + "_bak".
QString upload_copy_path();

// The business date as the remote file names carry it: "yyyy-mm-dd".
QString upload_date_text();

// After a successful transfer while the day's backup is due ('f' in g_srtx): moves the state
// from 'f' to '0' and commits, telling the outcome under "备份数据库"; g_srtx is read back
// afterwards. In any other state nothing happens.
void finish_day_backup();
