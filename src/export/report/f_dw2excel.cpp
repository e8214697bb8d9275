#include "export/report/f_dw2excel.h"

#include "export/biff5/n_xls_workbook_v5.h"
#include "export/biff8/n_xls_workbook_v97.h"
#include "export/report/n_dwr_service.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/desktop.h"
#include "runtime/dialogs.h"
#include "runtime/functions.h"
#include "runtime/messagebox.h"

#include <QFileInfo>
#include <memory>

namespace {

// The application's working folder, restored after the save dialog (which may move it).
void restore_current_dir()
{
    const auto current_dir = rt::function<QString()>(QStringLiteral("current_dir"));
    const auto setcurrentdirectorya = rt::function<bool(QString &)>(QStringLiteral("setcurrentdirectorya"));
    if (!current_dir || !setcurrentdirectorya) return;
    QString dir = current_dir();
    setcurrentdirectorya(dir);
}

// The BIFF8 workbook for version "97" exactly (blanks count); any other version, none
// included, is the BIFF5 workbook.
std::unique_ptr<n_xls_workbook> make_writer(const std::optional<QString> &version)
{
    if (version && *version == u"97") return std::make_unique<n_xls_workbook_v97>();
    return std::make_unique<n_xls_workbook_v5>();
}

} // namespace

qint16 uf_dw_as_excel_parm(rt::DataWindow &adw_dw, const QString &as_filename, const n_dwr_service_parm *anvo_parm)
{
    n_dwr_service_parm defaults;
    if (!anvo_parm) anvo_parm = &defaults;
    auto service = std::make_unique<n_dwr_service>();
    auto writer = make_writer(anvo_parm->is_version);
    int result = service->of_create(&adw_dw, writer.get(), as_filename, anvo_parm);
    if (result == 1) result = service->of_process();
    // Only a workbook that holds what it is to hold is stored; a workbook that is never
    // stored leaves the file as it was.
    if ((result == 1 || result == n_dwr_service::sheet_full) && service->of_close() != 1) result = -1;
    writer.reset();
    service.reset();
    return qint16(result);
}

qint16 uf_dw_as_excel(rt::DataWindow &adw_dw, const QString &as_filename)
{
    n_dwr_service_parm parm;
    return uf_dw_as_excel_parm(adw_dw, as_filename, &parm);
}

int f_dw2excel(rt::DataWindow &adw_data)
{
    QString ls_path, ls_file;
    const int li_rc = rt::GetFileSaveName(QStringLiteral("Select File"), ls_path, ls_file, QStringLiteral("XLS"),
                                          QStringLiteral("XLS Files (*.XLS),*.XLS"), QStringLiteral("C:\\My Documents"));
    restore_current_dir();
    if (li_rc != 1) return 0;
    // An existing file is replaced only once the new one is complete, so a refused or failed
    // export leaves it as it was.
    if (QFileInfo::exists(ls_path)
        && rt::messagebox(QStringLiteral("提示"), QStringLiteral("文件 ") + ls_file + QStringLiteral(" 已经存在,是否继续?"),
                          rt::Icon::Question, rt::Buttons::YesNo, 1) != rt::Yes)
        return 0;
    const qint16 result = uf_dw_as_excel(adw_data, ls_path);
    // A report cut at the sheet's last row is stored too, and may be opened like a whole one.
    if (result != 1 && result != n_dwr_service::sheet_full) return result;
    if (rt::messagebox(QStringLiteral("提示"),
                       QStringLiteral("\r\n报表已成功导出到< ") + ls_path + QStringLiteral(" >!\r\n你是否需要现在就打开这个Excel文件?\r\n\r\n"),
                       rt::Icon::Question, rt::Buttons::YesNo, 2) != rt::Yes)
        return result;
    if (!rt::openWithDefaultApplication(ls_path))
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("不能运行Excel程序,请检查是否已安装Microsoft Excel软件!"),
                       rt::Icon::Information);
    return result;
}

void register_export_functions()
{
    rt::defineFunction<int(rt::DataWindow &)>(QStringLiteral("f_dw2excel"), std::function<int(rt::DataWindow &)>(f_dw2excel));
}
