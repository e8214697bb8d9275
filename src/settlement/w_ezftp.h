#pragma once
// The network backup window: one click copies the database file, uploads the copy to the FTP
// server of [FTP Setup] and, when the day's backup is due (state 'f'), marks it done ('0').
// The button then reads "关   闭" and the next click closes the window.
#include "runtime/controls.h"
#include "runtime/window.h"
#include "settlement/ftp_client.h"

class w_ezftp : public rt::Window {
public:
    w_ezftp();

    rt::StaticText st_1;
    rt::CommandButton cb_2;
    FtpClient ole_1;
    rt::GroupBox gb_1;

protected:
    void cb_2_clicked();
    void ole_1_externalexception(int resultcode, const QString &description);

private:
    // 1 while the FTP client has reported no failure since the click set it.
    int ret = 1;
};
