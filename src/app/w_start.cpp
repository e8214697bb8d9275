#include "app/w_start.h"

#include "app/yearly_job.h"
#include "core/style.h"
#include "runtime/clock.h"

RT_REGISTER_WINDOW(w_start);

w_start::w_start() : rt::Window(rt::WindowKind::Response)
{
    // The program's own icon, as main and the login carry it; no title.
    setIconPicture(QStringLiteral("image\\logo.ico"));
    setSizeUnits(1737, 368);
    create({
        RT_CONTROL(st_1).at(338, 212, 1106, 76).text(QStringLiteral("正在生成年度生日提醒表，请稍后几分钟......"))
            .font(style::tahoma(9)).backColor(style::transparent),
        RT_CONTROL(hpb_1).at(325, 120, 1115, 64),
        // The window's background: the picture covers the working area at its own size.
        RT_CONTROL(p_1).at(0, 0, 1737, 368).picture(QStringLiteral("image\\loadingbg.jpg")).naturalSize(),
    });
    hpb_1.setMaxPosition(100);
    hpb_1.setPosition(50);
    hpb_1.setStep(10);
}

void w_start::open() { Timer(0.5); }

void w_start::timer()
{
    Timer(0);
    const yearly_outcome r = yearly_job_data(rt::today(), [this](yearly_step s) {
        if (s == yearly_step::member) hpb_1.StepIt();
        return true;
    });
    // After a failure (already shown and rolled back) the run ends here, with the old business
    // year, so the next start runs the whole job again instead of the main window marking the
    // year done without it.
    if (r == yearly_outcome::done) rt::Open(QStringLiteral("main"));
    rt::Close(this);
}
