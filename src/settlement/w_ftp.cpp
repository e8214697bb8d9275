/*
 * Uploads the data folder's zavezi.mdb to the configured FTP folder in one click. Connection
 * state, progress and errors appear in sle_1 through the client's callbacks. When the transfer
 * succeeds, it ends the day's backup.
 */
#include "settlement/w_ftp.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/style.h"
#include "settlement/backup_upload.h"

#include <QApplication>
#include <QFileInfo>

RT_REGISTER_WINDOW(w_ftp);

namespace {
const long kBack = style::window_blue;
const QString kStart = QStringLiteral("开始备份");
const QString kClose = QStringLiteral("关    闭");
}

w_ftp::w_ftp() : rt::Window(rt::WindowKind::Popup)
{
    setTitle(QStringLiteral("网络传输..."));
    setBackColor(kBack);
    setSizeUnits(1504, 640);
    const rt::Font arial = style::arial(10);
    create({
        RT_CONTROL(st_1).at(91, 80, 1317, 88).font(arial).backColor(kBack),
        RT_CONTROL(sle_1).at(91, 192, 1317, 100).font(arial).displayOnly(),
        RT_CONTROL(cb_1).at(539, 384, 421, 112).text(kStart).font(arial).tab(10),
    });
    bind(cb_1.onClicked, &w_ftp::cb_1_clicked);
    // The callbacks run inside connect and putfile, so is_con is already set when connect returns.
    ole_1.onConnected = [this](bool on) { ole_1_connected(on); };
    ole_1.onProgress = [this](long long n) { ole_1_progress(n); };
    ole_1.onException = [this](int code, const QString &text) { ole_1_externalexception(code, text); };
}

void w_ftp::ole_1_connected(bool fconnected)
{
    sle_1.setText(fconnected ? QStringLiteral("连接成功！") : QStringLiteral("连接失败！"));
    is_con = fconnected;
}

void w_ftp::ole_1_progress(long long bytestransfered)
{
    sle_1.setText(QStringLiteral("已传输 ") + QString::number(bytestransfered) + QStringLiteral(" 字节..... "));
}

void w_ftp::ole_1_externalexception(int, const QString &)
{
    sle_1.setText(QStringLiteral("外部错误,可能网络不通"));
}

void w_ftp::cb_1_clicked()
{
    const QString hostname = read_setting(ini::FtpServerName), username = read_setting(ini::FtpUserName),
                  password = read_setting(ini::FtpPassword), destdir = read_setting(ini::FtpDestDir);
    const QString f_sou = current_dir + QStringLiteral("/data/zavezi.mdb");
    const QString f_tar = upload_date_text() + g_srtx + QStringLiteral(".test");
    // Once the button has become the close button, a click closes the window instead of starting a
    // transfer.
    if (cb_1.Text() != kStart) {
        rt::Close(this);
        return;
    }
    sle_1.setText(QStringLiteral("正在连接....."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cb_1.SetEnabled(false);
    // On a failed log-in, onException writes its text first, and then onConnected(false)
    // overwrites it with "连接失败！", which is what stays on screen.
    ole_1.connect(hostname, username, password, destdir);
    // Every exit after connecting runs this: it re-enables the button and renames it, so the next
    // click closes the window.
    const auto finish = [&] {
        cb_1.SetEnabled(true);
        QApplication::restoreOverrideCursor();
        cb_1.setText(kClose);
    };
    if (!is_con) return finish();
    const QFileInfo local(f_sou);
    // -1 marks a missing path or one that is not a regular file; no upload is tried in that case.
    lengths = local.isFile() ? local.size() : -1;
    if (lengths == -1) {
        sle_1.setText(QStringLiteral("文件不存在!"));
        return finish();
    }
    sle_1.setText(QStringLiteral("开始传输...."));
    // The prepared file goes into the prepared folder; only a transfer that succeeded ends the
    // day's backup, a failed one keeps its failure text.
    if (ole_1.putfile(f_sou, destdir + QStringLiteral("/") + f_tar) == 0) {
        // On failure, putfile has already shown the exception text through onException, and that
        // text stays. Only a transfer that returned 0 reaches finish_day_backup.
        sle_1.setText(QStringLiteral("传输完毕！"));
        finish_day_backup();
    }
    finish();
}
