#pragma once
// The second network backup window: one click uploads the prepared file of the data folder to
// the FTP server and folder of [FTP Setup], showing the bytes sent, and, when the day's backup
// is due (state 'f'), marks it done ('0'). The button then reads "关    闭".
#include "runtime/controls.h"
#include "runtime/window.h"
#include "settlement/ftp_client.h"

class w_ftp : public rt::Window {
public:
    w_ftp();

    FtpClient ole_1;
    rt::StaticText st_1;
    rt::SingleLineEdit sle_1;
    rt::CommandButton cb_1;

protected:
    void cb_1_clicked();
    void ole_1_connected(bool fconnected);
    void ole_1_progress(long long bytestransfered);
    void ole_1_externalexception(int resultcode, const QString &description);

private:
    bool is_con = false;
    long long lengths = -1;
};
