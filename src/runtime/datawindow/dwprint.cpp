#include "runtime/datawindow/dwprint.h"
#include "runtime/datawindow/datawindow.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <map>
#include <memory>

namespace rt {

namespace {

QString &target()
{
    static QString t;
    return t;
}

PrinterStandIn *&standIn()
{
    static PrinterStandIn *s = nullptr;
    return s;
}

struct Job {
    QString name;
    std::unique_ptr<QBuffer> buffer;   // the stand-in's pages are drawn here
    std::unique_ptr<QPagedPaintDevice> device;
    std::unique_ptr<QPainter> painter;
    bool started = false;
    int pages = 0;
};

std::map<long, Job> &jobs()
{
    static std::map<long, Job> j;
    return j;
}

std::unique_ptr<QPagedPaintDevice> openDevice(const QString &name)
{
    if (!target().isEmpty()) {
        auto pdf = std::make_unique<QPdfWriter>(target());
        pdf->setTitle(name);
        pdf->setResolution(300);
        pdf->setPageSize(QPageSize(QPageSize::A4));
        pdf->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        return pdf;
    }
    // A missing printer is a failure the caller reports, never a silent success.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(name);
    if (!printer->isValid()) return nullptr;
    return printer;
}

// Draws every page of `dw` into the job, starting on a new page unless it is the first.
// A definition that asks for landscape (print.orientation=1) gets landscape paper, and a list
// still wider than the paper is drawn smaller to fit its width, so no column is cut off.
bool printPages(Job &job, const DataWindow &dw)
{
    QPagedPaintDevice &device = *job.device;
    QPainter &p = *job.painter;
    const bool landscape = dw.Describe(QStringLiteral("datawindow.print.orientation")).trimmed() == QLatin1String("1");
    // The paper's orientation applies from the next page on: the first page opens the painter.
    device.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!p.isActive() && !p.begin(&device)) return false;
    double scale = device.logicalDpiY() / 96.0;
    bool turned = false;
    for (int pg = 1;; ++pg) {
        if (job.started && !device.newPage()) return false;
        job.started = true;
        if (!turned) {
            // The page size is known once the page is open.
            turned = true;
            const double wide = double(dw.contentWidth()) * scale;
            if (wide > device.width()) scale *= double(device.width()) / wide;
        }
        const QSizeF size(device.width(), device.height());
        dw.paintPage(p, pg, size, scale);
        ++job.pages;
        if (standIn() && !standIn()->printPage(job.name, job.pages)) return false;
        if (pg >= dw.pageCount(size.height(), scale, nullptr)) break;
    }
    return true;
}

} // namespace

void setPrintTarget(const QString &pdfPath) { target() = pdfPath; }
void setPrinterStandIn(PrinterStandIn *s) { standIn() = s; }
QString printTarget() { return target(); }

long PrintOpen(const QString &jobName)
{
    Job job;
    job.name = jobName;
    std::unique_ptr<QPagedPaintDevice> device;
    if (standIn()) {
        if (!standIn()->openJob(jobName)) return -1;
        job.buffer = std::make_unique<QBuffer>();
        job.buffer->open(QIODevice::WriteOnly);
        auto pdf = std::make_unique<QPdfWriter>(job.buffer.get());
        pdf->setResolution(300);
        pdf->setPageSize(QPageSize(QPageSize::A4));
        device = std::move(pdf);
    } else {
        device = openDevice(jobName);
    }
    if (!device) return -1;
    // The painter opens with the first page, whose orientation the first grid printed decides.
    job.painter = std::make_unique<QPainter>();
    job.device = std::move(device);
    static long next = 0;
    const long id = ++next;
    jobs().emplace(id, std::move(job));
    return id;
}

int PrintDataWindow(long job, const DataWindow &dw)
{
    auto it = jobs().find(job);
    if (it == jobs().end()) return -1;
    return printPages(it->second, dw) ? 1 : -1;
}

int PrintClose(long job)
{
    auto it = jobs().find(job);
    if (it == jobs().end()) return -1;
    const bool ok = !it->second.painter->isActive() || it->second.painter->end();
    if (standIn()) standIn()->closeJob(it->second.name);
    jobs().erase(it);
    return ok ? 1 : -1;
}

int DataWindow::Print(const QString &jobName) const
{
    const long job = PrintOpen(jobName.isEmpty() ? dataObject() : jobName);
    if (job < 0) return -1;
    const int r = PrintDataWindow(job, *this);
    const int c = PrintClose(job);
    return r == 1 && c == 1 ? 1 : -1;
}

} // namespace rt
