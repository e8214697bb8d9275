/*
 * Runs one network backup per click. It copies the database, logs in to the configured FTP server
 * and uploads the copy, and on success it hands over to finish_day_backup. The status line shows
 * where the attempt stopped.
 */
#include "settlement/w_ezftp.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/style.h"
#include "runtime/dbcopy.h"
#include "settlement/backup_upload.h"

#include <QApplication>

RT_REGISTER_WINDOW(w_ezftp);

namespace {
const long kBack = style::window_blue, kYellow = style::caption_yellow, kWhite = style::white;
const QString kClose = QStringLiteral("关   闭");
}

w_ezftp::w_ezftp() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral("上传数据备份"));
    setBackColor(kBack);
    setSizeUnits(1504, 640);
    const rt::Font arial = style::arial(10);
    create({
        RT_CONTROL(st_1).at(91, 112, 1317, 88).text(QStringLiteral("点击“备份按钮”进行网络备份")).font(arial)
            .textColor(kYellow).backColor(kBack),
        RT_CONTROL(cb_2).at(539, 352, 421, 112).text(QStringLiteral("开始备份")).font(arial).tab(10),
        RT_CONTROL(gb_1).at(46, 24, 1408, 256).font(arial).textColor(kWhite).backColor(kBack),
    });
    bind(cb_2.onClicked, &w_ezftp::cb_2_clicked);
    // Any client failure, reported from inside connect or putfile, sets ret to 0. cb_2_clicked
    // tests ret after each call rather than the returned code.
    ole_1.onException = [this](int code, const QString &text) { ole_1_externalexception(code, text); };
}

void w_ezftp::ole_1_externalexception(int, const QString &)
{
    st_1.setText(QStringLiteral("连接错误！"));
    ret = 0;
}

void w_ezftp::cb_2_clicked()
{
    if (cb_2.Text() == kClose) {
        rt::Close(this);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // ret is reset on each click so that a failure from an earlier attempt cannot block this one.
    ret = 1;
    const QString host = read_setting(ini::FtpServerName), user = read_setting(ini::FtpUserName),
                  password = read_setting(ini::FtpPassword), destdir = read_setting(ini::FtpDestDir);
    // The remote name is the folder, "/", the business date as yyyy-MM-dd, the state letter and
    // ".bak". In state 'f' the name ends in "f.bak".
    const QString remotefile = destdir + QStringLiteral("/") + upload_date_text() + g_srtx + QStringLiteral(".bak");
    // The copy holds what has been committed; a copy that cannot be made stops the attempt.
    const QString localfile = upload_copy_path();
    if (!rt::backup_database(g_dbname, localfile).ok) {
        st_1.setText(QStringLiteral("拷贝文件失败!"));
    } else {
        ole_1.connect(host, user, password, destdir);
        if (ret == 0) {
            st_1.setText(QStringLiteral("网络服务器连接错误！"));
        } else {
            st_1.setText(QStringLiteral("文件传输中,请稍侯......"));
            ole_1.putfile(localfile, remotefile);
            if (ret == 0) {
                st_1.setText(QStringLiteral("文件传输错误！"));
            } else {
                st_1.setText(QStringLiteral("文件传输成功！"));
                for (int i = 0; i < 5; ++i) QApplication::beep();
                // finish_day_backup changes the state only when g_srtx is 'f'. In any other state
                // the upload stands alone.
                finish_day_backup();
            }
        }
    }
    // Whatever the outcome, the button becomes the close button and the FTP session is released.
    cb_2.setText(kClose);
    ole_1.disconnect();
    QApplication::restoreOverrideCursor();
}
