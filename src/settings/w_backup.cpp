#include "settings/w_backup.h"

#include "app/backup_copy.h"
#include "app/mossgate.h"
#include "core/outside.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/style.h"
#include "runtime/dialogs.h"
#include "runtime/messagebox.h"
#include "settings/restore_copy.h"

#include <QDebug>
#include <QDir>

RT_REGISTER_WINDOW(w_backup);

w_backup::w_backup() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral("数据备份、恢复"));
    setSizeUnits(1600, 900);
    const long back = style::window_blue;
    const long yellow = style::caption_yellow;
    setBackColor(back);
    const rt::Font tahoma9 = style::tahoma(9);
    const rt::Font tahoma10 = style::tahoma(10);
    create({
        RT_CONTROL(cb_1).at(260, 130, 480, 110).text(QStringLiteral("数据备份")).font(tahoma9).tab(10),
        RT_CONTROL(cb_2).at(860, 130, 480, 110).text(QStringLiteral("数据恢复")).font(tahoma9).tab(20),
        RT_CONTROL(st_1).at(160, 320, 1280, 80).text(QStringLiteral("为了您的数据安全，请您经常备份！")).font(tahoma10)
            .textColor(yellow).backColor(back),
        RT_CONTROL(st_2).at(160, 430, 1280, 80).text(QStringLiteral("请尽量将数据备份到U盘或其他移动储存器中！"))
            .font(tahoma10).textColor(yellow).backColor(back),
        RT_CONTROL(gb_1).at(60, 30, 1480, 560).text(QStringLiteral("数据备份与恢复")).textColor(style::white)
            .backColor(back),
        RT_CONTROL(p_1).at(651, 660, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")),
    });
    bind(cb_1.onClicked, &w_backup::cb_1_clicked);
    bind(cb_2.onClicked, &w_backup::cb_2_clicked);
    bind(p_1.onClicked, &w_backup::p_1_clicked);
}

void w_backup::cb_1_clicked() { backup_to_chosen_folder(); }

void w_backup::cb_2_clicked()
{
    const QString title = QStringLiteral("恢复数据库");
    const QString folder = read_setting(ini::BackupDirectory);
    // The chooser opens in the remembered folder (the path is taken relative to it).
    QString path, file;
    const int chosen = rt::GetFileOpenName(QStringLiteral("请选择已备份的文件"), path, file, QString(),
                                           QStringLiteral("备份文件(*.bak), *.bak"), folder);
    if (chosen == 0) {
        rt::messagebox(title, QStringLiteral("用户取消恢复数据!"));
        return;
    }
    if (chosen == -1) {
        rt::messagebox(title, QStringLiteral("选择数据文件夹失败!"));
        return;
    }

    const restore_outcome r = restore_copy(path);
    QString dir = current_dir;
    setcurrentdirectorya(dir);
    // The boxes say only what happened; why goes to the program's standard error, on every
    // path on which the restore fails.
    const auto why = [&title](const QString &reason) { qWarning().noquote() << title + QStringLiteral(": ") + reason; };
    if (!r.restored) why(r.error);
    if (!r.connected) why(QStringLiteral("恢复后无法连接数据库: ") + r.connect_error);
    // Journals that lay beside the database file belong to the file it replaced, or to none
    // where no file stood: they are kept, and where is said once, since no box names them.
    if (!r.journals.isEmpty())
        why(QStringLiteral("数据库文件旁的日志文件移至: ") + QDir::toNativeSeparators(r.journals.join(QStringLiteral(", "))));
    // The restore's own box tells what the copy did, whatever the connection does afterwards. A
    // failed restore that could not put the old database's bytes back leaves them only in the
    // file it kept: the operator is told where, so that no one takes the database file for all
    // there is of the old data.
    if (r.restored) rt::messagebox(title, QStringLiteral("恢复数据库文件成功！请退出系统后重新进入后生效！"));
    else if (r.kept.isEmpty()) rt::messagebox(title, QStringLiteral("恢复数据库文件失败!"));
    else
        rt::messagebox(title, QStringLiteral("恢复数据库文件失败!\r\n原数据库文件保存在: ")
                                  + QDir::toNativeSeparators(r.kept));
    // A backup the upgrade could not bring to the current layout was not restored: the box after
    // the restore's names the backup and why. What that failure took back was the upgrade's own
    // work on the restore's copy, never the operator's, whose pending work stays as it was.
    if (!r.upgrade_error.isEmpty())
        rt::messagebox(title, QStringLiteral("备份文件无法升级到当前的数据库结构: ") + QDir::toNativeSeparators(path)
                                  + QStringLiteral("\r\n原因: ") + r.upgrade_error);
    // Without its database the program cannot go on: after the restore's box, the run ends as
    // start-up ends without one.
    if (!r.connected) end_run_without_database(r.damaged ? rt::Icon::StopSign : rt::Icon::Information);
}

void w_backup::p_1_clicked() { rt::Close(this); }
