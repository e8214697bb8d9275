#include "mainwindow/main.h"

#include "core/change.h"
#include "core/globals.h"
#include "core/system_parameters.h"
#include "app/backup_copy.h"
#include "core/outside.h"
#include "core/pick_list.h"
#include "core/settings.h"
#include "core/sql_error.h"
#include "calendar/birthday.h"
#include "core/style.h"
#include "shared/f_dwsort.h"
#include "shared/grid_export.h"
#include "mainwindow/journal_filter.h"
#include "mainwindow/journal_view.h"
#include "mainwindow/main_figures.h"
#include "mainwindow/tongji.h"
#include "operators/oper.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/functions.h"
#include "runtime/hourglass.h"
#include "runtime/keyboard.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/screen.h"
#include "runtime/transaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <memory>

RT_REGISTER_WINDOW(main);

namespace {

const long kBand = style::band_blue;
const long kYellow = style::caption_yellow;
const long kWhite = style::white;
const long kGreen = style::green;
const long kListLabel = style::list_label_blue;

const rt::Font tahoma12 = style::tahoma(12);
const rt::Font tahoma12u = style::underlined(style::tahoma(12));
const rt::Font song12 = style::song(12);
const rt::Font song12b = style::song(12, 700);
const rt::Font song11 = style::song(11);
const rt::Font song10 = style::song(10);
const rt::Font xinsong11 = style::new_song(11);
const rt::Font lishu28 = style::lishu(28);

const QString kInsertOk = QStringLiteral("insert_ok");
const QString kSellOk = QStringLiteral("sell_ok");
const QString kSelectDateOk = QStringLiteral("select_date_ok");

// Card management asks the level only: administrators, supervisors and clerks.
bool level_may_manage_cards()
{
    return g_lev == oper_lev::admin || g_lev == oper_lev::supervisor || g_lev == oper_lev::clerk;
}

} // namespace

std::function<void(const QString &page)> &main::help_viewer()
{
    static std::function<void(const QString &)> viewer = [](const QString &page) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
    };
    return viewer;
}

main::main() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral("::::::会员积分管理系统 V3.0 短信版::::::"));
    setIconPicture(QStringLiteral("image\\logo.ico"));
    // The working area; with its frame the window fits a screen of 1024 x 768.
    setSizeUnits(4680, 2932);
    setCentered(true);
    setBackColor(kBand);

    // The band at the bottom holds two rows, for one row has no room for every label and figure
    // at their font: beside the cake the birthday line over the member count, at the right end
    // the operator over the points balance. Each label is as wide as its text and ends where its
    // figure begins; the figures of a column start together, each as wide as its largest value
    // (999,999 members, an operator's name of ten characters, a points balance of 99999999.99).
    // The birthday line takes the free room to its right: five digits of birthdays within the
    // reminder's days and five of today's, semi-bold, on one line, for a static text wraps its
    // words onto lines the band has no height for.
    create({
        RT_CONTROL(p_10).at(3703, 1796, 823, 160).picture("image\\button_sms.gif"),
        RT_CONTROL(p_9).at(27, 2668, 219, 192).picture("image\\cake1.gif").naturalSize(),
        RT_CONTROL(st_16).at(3931, 2792, 731, 88).text("10 人").font(tahoma12u).textColor(kWhite).backColor(kBand)
            .align(rt::TextAlign::Left),
        RT_CONTROL(st_15).at(3300, 2792, 631, 88).text("VIP客户积分余额：").font(tahoma12).textColor(kYellow).backColor(kBand)
            .align(rt::TextAlign::Left),
        RT_CONTROL(st_14).at(832, 2792, 599, 88).text("10 人").font(tahoma12u).textColor(kWhite).backColor(kBand)
            .align(rt::TextAlign::Left),
        RT_CONTROL(st_13).at(274, 2792, 558, 88).text("VIP客户数量为：").font(tahoma12).textColor(kYellow).backColor(kBand)
            .align(rt::TextAlign::Left),
        RT_CONTROL(st_12).at(832, 2672, 914, 88).text("10人 今日 1人").font(tahoma12u).textColor(kWhite).backColor(kBand)
            .align(rt::TextAlign::Left).pointer(rt::Pointer::Hand),
        RT_CONTROL(st_9).at(1207, 2492, 526, 84).text("显示交易操作员").font(xinsong11).backColor(kListLabel)
            .align(rt::TextAlign::Center),
        RT_CONTROL(st_8).at(46, 2492, 594, 84).text("显示流水交易周期").font(xinsong11).backColor(kListLabel)
            .align(rt::TextAlign::Center),
        RT_CONTROL(st_7).at(247, 2672, 585, 88).text("近期过生日的有：").font(tahoma12).textColor(kYellow).backColor(kBand)
            .align(rt::TextAlign::Left),
        RT_CONTROL(st_6).at(46, 368, 3474, 84).text("所有操作员交易情况统计").font(song11).textColor(kBand)
            .backColor(style::heading_blue).align(rt::TextAlign::Center),
        RT_CONTROL(phl_4).at(3063, 2480, 457, 108).picture("image\\daochu.jpg")
            .pointer(rt::Pointer::Hand).clickFocus().focusPicture("image\\daochu_1.jpg"),
        RT_CONTROL(phl_3).at(2583, 2480, 457, 108).picture("image\\统计.jpg")
            .pointer(rt::Pointer::Hand).clickFocus().focusPicture("image\\统计_1.jpg"),
        // Lists: the height is the closed box's; the dropped list is as long as it needs. The
        // operator list shows an operator's name of ten characters whole.
        RT_CONTROL(ddlb_2).at(1737, 2488, 720, 88).font(song10).unsorted().tab(30),
        RT_CONTROL(ddlb_1).at(644, 2488, 549, 88).font(song10).unsorted().vScroll().tab(20),
        RT_CONTROL(p_8).at(3611, 1496, 1006, 248).picture("image\\xxcx.gif").clickFocus().focusPicture("image\\xxcx_1.gif"),
        RT_CONTROL(st_11).at(3931, 2672, 731, 88).text("姓  名").font(song12b).textColor(kYellow).backColor(kBand)
            .align(rt::TextAlign::Left),
        RT_CONTROL(st_10).at(3538, 2672, 393, 88).text("登录操作员:").font(song12).textColor(kWhite).backColor(kBand)
            .align(rt::TextAlign::Left),
        RT_CONTROL(phl_2).at(3977, 2400, 457, 160).picture("image\\help_font.gif").naturalSize().pointer(rt::Pointer::Hand),
        RT_CONTROL(phl_1).at(3749, 2400, 219, 160).picture("image\\help.gif").naturalSize().pointer(rt::Pointer::Hand),
        RT_CONTROL(p_7).at(3703, 2176, 823, 160).picture("image\\button_exit.gif").pointer(rt::Pointer::Hand),
        // The settings picture takes the focus from its click and is lit while it keeps it, so
        // that it shows its normal image again once another picture takes the focus: only the
        // picture with the focus is lit.
        RT_CONTROL(p_6).at(3703, 1986, 823, 160).picture("image\\button_set.gif").pointer(rt::Pointer::Hand)
            .clickFocus().focusPicture("image\\button_set1.gif"),
        RT_CONTROL(p_5).at(3611, 1224, 1006, 248).picture("image\\ckgl.gif").clickFocus().focusPicture("image\\ckgl_1.gif"),
        RT_CONTROL(p_4).at(3611, 408, 1006, 248).picture("image\\tjjf.gif").clickFocus().focusPicture("image\\tjjf_1.gif"),
        RT_CONTROL(p_3).at(3611, 952, 1006, 248).picture("image\\jfkff.gif").clickFocus().focusPicture("image\\jfkff_1.gif"),
        RT_CONTROL(p_2).at(3611, 680, 1006, 248).picture("image\\syjf.gif").clickFocus().focusPicture("image\\syjf_1.gif"),
        RT_CONTROL(st_2).at(3474, 248, 457, 84).text("当前时间:").font(song12).textColor(kGreen).backColor(kBand)
            .align(rt::TextAlign::Left),
        RT_CONTROL(st_5).at(891, 248, 411, 84).text("week").font(song12).textColor(kGreen).backColor(kBand)
            .align(rt::TextAlign::Left),
        RT_CONTROL(st_4).at(3931, 248, 480, 84).text("time").font(song12).textColor(kWhite).backColor(kBand)
            .align(rt::TextAlign::Left),
        RT_CONTROL(st_3).at(91, 248, 777, 84).text("yyyy-mm-dd").font(song12).textColor(kGreen).backColor(kBand)
            .align(rt::TextAlign::Left),
        RT_CONTROL(st_1).at(91, 20, 4480, 212).text("积分管理系统").font(lishu28).textColor(kYellow).backColor(kBand),
        RT_CONTROL(dw_1).at(46, 460, 3474, 2004).text("d_lsz").tab(10)
            .scrollBars(rt::ScrollBar::AsNeeded, rt::ScrollBar::Always),
        RT_CONTROL(p_1).at(0, 0, 5029, 3000).picture("image\\bgground.gif").naturalSize(),
    });

    for (const QString &entry : {kPeriodDay, kPeriodWeek, kPeriodMonth, kPeriodYear, kPeriodAll, kPeriodCustom})
        ddlb_1.AddItem(entry);
    ddlb_1.SelectItem(0);
    journal_select_ = dw_1.GetSQLSelect();
    journal_view_.emplace(dw_1);

    // The five business pictures, top to bottom: Down and Up move along the column, wrapping;
    // Enter acts as the click.
    business_key(p_4, p_2, p_8, [this] { p_points_action(true, false); });
    business_key(p_2, p_3, p_4, [this] { p_points_action(false, false); });
    business_key(p_3, p_5, p_2, [this] { p_3_action(); });
    business_key(p_5, p_8, p_3, [this] { p_5_action(); });
    business_key(p_8, p_4, p_5, [this] { p_8_action(); });

    bind(p_4.onClicked, &main::p_4_clicked);
    bind(p_2.onClicked, &main::p_2_clicked);
    bind(p_3.onClicked, &main::p_3_action);
    bind(p_5.onClicked, &main::p_5_clicked);
    bind(p_8.onClicked, &main::p_8_action);
    bind(p_10.onClicked, &main::p_10_clicked);
    bind(p_6.onClicked, &main::p_6_clicked);
    bind(p_6.onLoseFocus, &main::p_6_losefocus);
    bind(p_7.onClicked, &main::p_7_clicked);
    bind(phl_1.onClicked, &main::help_clicked);
    bind(phl_2.onClicked, &main::help_clicked);
    bind(phl_3.onClicked, &main::phl_3_clicked);
    bind(phl_4.onClicked, &main::phl_4_clicked);
    bind(st_12.onClicked, &main::st_12_clicked);
    bind(ddlb_1.onSelectionChanged, &main::ddlb_1_selectionchanged);
    bind(ddlb_2.onSelectionChanged, &main::ddlb_2_selectionchanged);
    bind(dw_1.onClicked, &main::dw_1_clicked);
}

void main::p_4_clicked() { p_points_action(true, true); }
void main::p_2_clicked() { p_points_action(false, true); }

void main::p_5_clicked()
{
    p_5.setPictureName(QStringLiteral("image\\ckgl_1.gif"));
    p_5_action();
}

void main::p_10_clicked() { rt::Open(QStringLiteral("w_sms")); }

void main::p_6_clicked()
{
    p_6.setPictureName(QStringLiteral("image\\button_set1.gif"));
    rt::Open(QStringLiteral("w_setup"), this);
}

void main::p_6_losefocus() { p_6.setPictureName(QStringLiteral("image\\button_set.gif")); }

void main::business_key(rt::Picture &picture, rt::Picture &down, rt::Picture &up, const std::function<void()> &action)
{
    picture.onKey = [&down, &up, action](int) {
        if (rt::KeyDown(rt::KeyDownArrow)) down.SetFocus();
        else if (rt::KeyDown(rt::KeyUpArrow)) up.SetFocus();
        else if (rt::KeyDown(rt::KeyEnter)) action();
    };
}

void main::open()
{
    show_clock();

    // Today is the business date from now on: main's own change, committed at once, so that no
    // box of the reads below waits for the operator while the date's write holds the file. When
    // it cannot be committed it is rolled back and the database-error box says why; main opens
    // all the same.
    Change today;
    today.exec(QStringLiteral("update xtcs set current_data =:d"), {{QStringLiteral("d"), QDateTime(rt::today(), QTime(0, 0))}});
    static_cast<void>(today.commit());
    read_xtcs();
    sql_error();
    st_1.setText(xt_name + QStringLiteral("客户积分管理系统"));

    bool store_all = false;
    const int entry = lscycle_entry(read_setting(ini::LsCycle), &store_all);
    ddlb_1.SelectItem(entry);
    if (store_all) write_setting(ini::LsCycle, QStringLiteral("5"));
    sql_error();

    // The active operators, highest code first, then every operator.
    fill_pick_list(ddlb_2, QStringLiteral("SELECT name FROM oper WHERE flag ='0' order by id DESC"));
    ddlb_2.AddItem(kAllOperators);
    int own = ddlb_2.TotalItems();
    if (g_name != QStringLiteral("管理员")) {
        for (int i = 1; i <= ddlb_2.TotalItems(); ++i)
            if (ddlb_2.Text(i) == g_name) { own = i; break; }
    }
    ddlb_2.SelectItem(own);

    Timer(0.5);
    filter_journal(Place::Open);
    st_11.setText(g_name);
    show_figures();
    rebuild_shengritmp();
    show_birthdays();
}

void main::show_clock()
{
    st_3.setText(main_date_text(rt::today()));
    st_4.setText(main_time_text(rt::timeNow()));
    st_5.setText(now_week());
}

void main::show_figures()
{
    st_14.setText(member_count_text(get_jfkkhs()));
    st_16.setText(balance_text(get_jfkye()));
}

void main::show_birthdays()
{
    // Counted once a day at the least, even when the refill fails (its box is shown once).
    birthdays_day_ = rt::today();
    const int days = g_srtx.trimmed().toInt();
    ins_shengritmp(days);
    st_12.setText(birthdaycount(days));
    if (st_12.Text().contains(QStringLiteral("无人"))) {
        p_9.setPictureName(QStringLiteral("image\\cake1.gif"));
    } else {
        st_12.SetWeight(600);
        p_9.setPictureName(QStringLiteral("image\\dcake.gif"));
    }
}

void main::filter_journal(Place place)
{
    // A refresh lets the operator act first: the period and the operator are read after it, so
    // the grid and its caption show what the lists show.
    if (place == Place::Refresh) {
        st_6.SetWeight(700);
        myyield(30000);
        st_6.SetWeight(500);
    }
    const QString period = ddlb_1.Text();
    const QString oper = ddlb_2.Text();
    // The custom period stays applied by every later refresh and by the operator list, as
    // long as the list shows it.
    const CustomPeriod custom{place == Place::Refresh || place == Place::OperatorList, g_start_date, g_end_date};
    const PeriodBounds bounds = journal_period_bounds(period, rt::today(), custom);
    const CaptionRule rule = place == Place::Refresh ? CaptionRule::WithCustomDays
        : place == Place::OperatorList                ? CaptionRule::ShortOnly
                                                      : CaptionRule::PeriodOrShort;

    // The database hands over only rows the filter can keep, so a refresh on a large journal
    // reads the period's rows (through the index on the journal's time) rather than the whole
    // journal. The filter stays set on the grid and decides.
    JournalRead read{journal_select_, {}, journal_filter(bounds, oper)};
    if (oper != kAllOperators) {
        read.select += QStringLiteral(" AND lsz.beiyong1 = :rt_czy");
        read.args.emplace_back(oper);
    }
    if (!bounds.start.isEmpty()) {
        read.select += QStringLiteral(" AND lsz.rq >= :rt_start AND lsz.rq <= :rt_end");
        read.args.emplace_back(bounds.start);
        read.args.emplace_back(bounds.end);
    }
    // Every period is read in journal order, whatever plan the database's statistics lead it
    // to: the rows a refresh reads after the newest it holds then stand where a whole read puts
    // them, and rows a header sort finds equal keep that order.
    const QString inJournalOrder = QStringLiteral(" ORDER BY lsz.lsh");
    const QString select = read.select + inJournalOrder;
    dw_1.SetTransObject(rt::sqlca());
    long long after = 0;
    if (place == Place::Refresh && journal_view_->only_rows_after(read, &after)) {
        // After a posting the grid lacks only the journal rows added since it last read: they
        // alone are read and put after the rows it holds, picked by the same filter.
        dw_1.SetRedraw(false);
        dw_1.SetSQLSelect(read.select + QStringLiteral(" AND lsz.lsh > :rt_after") + inJournalOrder);
        std::vector<rt::Value> args = read.args;
        args.emplace_back(after);
        const long rows = dw_1.RetrieveAppend(args);
        dw_1.SetSQLSelect(select);
        if (rows < 0 || dw_1.readPendingChanges()) journal_view_->forget();
    } else {
        journal_view_->before_whole_read(read);
        dw_1.SetSQLSelect(select);
        dw_1.SetFilter(read.filter);
        dw_1.SetRedraw(false);
        dw_1.Filter();
        if (place != Place::Refresh) dw_1.SetRedraw(true);
        // Rows another window may still take back are no base for reading only what is added.
        if (dw_1.Retrieve(read.args) < 0 || dw_1.readPendingChanges()) journal_view_->forget();
    }
    // The newest rows come into view: the grid's last row, however long the journal.
    if (place == Place::Open || place == Place::Refresh) dw_1.ScrollToRow(dw_1.RowCount());
    if (place == Place::Refresh) dw_1.SetRedraw(true);

    const QString caption = journal_caption(period, oper, bounds, rule);
    if (place == Place::PeriodList || place == Place::OperatorList) {
        st_6.SetWeight(700);
        st_6.setText(caption);
        myyield(20000);
        st_6.SetWeight(500);
    } else {
        st_6.setText(caption);
    }
}

void main::timer()
{
    show_clock();
    rt::Message &message = rt::message();
    const bool posted = message.StringParm == kInsertOk || g_message == kSellOk;
    const bool refresh = posted || message.StringParm == kSellOk || message.StringParm == kSelectDateOk;
    // A window left open past midnight counts the birthdays from the new day at once (the SMS
    // window's lists read the same table), not only after the next posting.
    const bool newDay = birthdays_day_ != rt::today();
    if (!refresh && !newDay) return;
    // A tick that falls due while a refresh yields finds the words still set and leaves them
    // to the running refresh.
    if (refreshing_) return;
    refreshing_ = true;
    // Cleared however the refresh ends, a runtime error included.
    const std::unique_ptr<bool, void (*)(bool *)> done(&refreshing_, [](bool *flag) { *flag = false; });

    if (refresh) {
        st_1.setText(xt_name + QStringLiteral("客户积分管理系统"));
        read_xtcs();
        sql_error();
        filter_journal(Place::Refresh);
        show_figures();
    }
    if (posted || newDay) show_birthdays();
    if (!refresh) return;
    message.StringParm = QString();
    g_message = QString();
}

void main::ddlb_1_selectionchanged()
{
    const QString period = ddlb_1.Text();
    if (period == kPeriodCustom) {
        rt::Open(QStringLiteral("w_qlsz_by_rq"), this);
        return;
    }
    const QString code = lscycle_code(period);
    if (!code.isEmpty()) write_setting(ini::LsCycle, code);
    filter_journal(Place::PeriodList);
}

void main::ddlb_2_selectionchanged() { filter_journal(Place::OperatorList); }

void main::dw_1_clicked(long row, const QString &dwo) { f_dwsort(dw_1, dwo); }

void main::phl_3_clicked()
{
    bool kept = false;
    {
        const rt::Hourglass hourglass;
        kept = tongji_compute(ddlb_1.Text(), ddlb_2.Text(), rt::today(), g_start_date, g_end_date);
    }
    // After a failed refill the table holds an earlier run's row, which the viewer would show
    // as this period's figures; the failure box has told why there are none.
    if (kept) rt::Open(QStringLiteral("w_jytongji"), this);
}

void main::phl_4_clicked()
{
    export_grid(dw_1, Prem::ExportJournal, QStringLiteral("该柜员没有导出交易数据的权限！"));
}

void main::p_points_action(bool add, bool byClick)
{
    if (add && byClick) p_4.setPictureName(QStringLiteral("image\\tjjf_1.gif"));
    vg_open_flag = add ? QStringLiteral("w_addvalue") : QStringLiteral("w_post");
    if (check_prems(add ? Prem::AddPoints : Prem::UsePoints) != 1) {
        rt::messagebox(QStringLiteral("提示！"),
                       add ? QStringLiteral("该用户没有添加积分的权限！") : QStringLiteral("该用户没有使用积分卡的权限！"),
                       rt::Icon::Information, rt::Buttons::Ok);
        return;
    }
    if (g_hkbz == QStringLiteral("1"))
        rt::Open(add ? QStringLiteral("w_addvalue") : QStringLiteral("w_usepoint"), this);
    else
        rt::Open(QStringLiteral("w_readcard"), this);
}

// Click and Enter ask the same permission: the operator's card-issue position.
void main::p_3_action()
{
    if (check_prems(Prem::IssueCard) != 1) {
        rt::messagebox(QStringLiteral("提示！"), QStringLiteral("该用户没有发放积分卡的权限！"), rt::Icon::Information, rt::Buttons::Ok);
        return;
    }
    rt::Open(QStringLiteral("w_sellcard"), this);
}

void main::p_5_action()
{
    if (!level_may_manage_cards()) {
        rt::messagebox(QStringLiteral("提示！"), QStringLiteral("该用户没有积分卡管理的权限！"), rt::Icon::Information, rt::Buttons::Ok);
        return;
    }
    rt::Open(QStringLiteral("w_manage"), this);
}

void main::p_8_action()
{
    p_8.setPictureName(QStringLiteral("image\\xxcx_1.gif"));
    rt::Open(QStringLiteral("w_query"), this);
}

void main::p_7_clicked()
{
    p_7.setPictureName(QStringLiteral("image\\button_exit1.gif"));
    const QString stored = read_setting(ini::BackupWringDate).trimmed();
    // A reminder declined fewer than 7 days ago lets the operator leave at once; an unreadable
    // date offers the backup again.
    if (!backup_reminder_due(stored, rt::today())) {
        rt::Close(this);
        return;
    }
    rt::Open(QStringLiteral("w_exit"));
}

void main::help_clicked()
{
    if (help_viewer()) help_viewer()(current_dir + QStringLiteral("/help/index.html"));
}

void main::st_12_clicked() { rt::Open(QStringLiteral("w_birthdaybook"), this); }

int main::rsize_control()
{
    const QSize screen = rt::screenSize();
    if (!screen.isValid()) return 0;
    const double ratio = std::min(screen.width() / 1024.0, screen.height() / 768.0);
    if (ratio == 1.0) return 0;
    scaleBy(ratio);
    // The grids keep their fonts; their objects are drawn at the same ratio instead.
    const QString zoom = QString::number(int(ratio * 100));
    for (rt::Control *c : controls())
        if (auto *grid = dynamic_cast<rt::DataWindowControl *>(c)) grid->Modify(QStringLiteral("DataWindow.Zoom=") + zoom);
    return 0;
}
