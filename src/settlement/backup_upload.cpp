#include "settlement/backup_upload.h"

#include "core/change.h"
#include "core/globals.h"
#include "runtime/messagebox.h"
#include "settlement/day_end.h"

#include <QDebug>

QString upload_copy_path() { return g_dbname + QStringLiteral("_bak"); }

QString upload_date_text() { return g_xtrq.date().toString(QStringLiteral("yyyy-MM-dd")); }

void finish_day_backup()
{
    if (g_srtx != QLatin1String(jdbz::Posted)) return;
    // Exactly the state 'f' turns into '0': a state changed meanwhile is not overwritten. A
    // failed update is told by the backup's own box alone; the driver's text goes to the
    // standard error.
    Change c;
    c.exec(QStringLiteral("update xtcs set jdbz ='0' where jdbz ='f' "), {}, Rows::Some);
    const bool committed = c.commit(Change::DatabaseBox::ShownByCaller);
    if (c.database_failed()) qWarning().noquote() << "备份数据库" << c.error_text();
    reread_srtx();
    rt::messagebox(QStringLiteral("备份数据库"),
                   committed ? QStringLiteral("备份数据库文件成功!") : QStringLiteral("备份数据库文件失败!"));
}
