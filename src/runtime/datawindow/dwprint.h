#pragma once
// Print jobs: PrintOpen / PrintDataWindow / PrintClose, and where printed pages go.
#include <QString>

namespace rt {

class DataWindow;

// Opens a print job on the default printer; returns its number, or -1 when there is no
// printer (nothing is printed then, and the caller is told).
long PrintOpen(const QString &jobName = {});
// Prints every row of the DataWindow into the job, from a new page, on landscape paper when its
// definition asks for it and drawn smaller when it is wider than the paper; 1 or -1.
int PrintDataWindow(long job, const DataWindow &dw);
// Ends the job and sends it; 1 or -1.
int PrintClose(long job);

// Sends every later print job to this PDF file instead of a printer (tests, and machines
// whose printing goes to files). An empty path returns to the default printer.
void setPrintTarget(const QString &pdfPath);
QString printTarget();

// A stand-in for the printer (tests): while one is set, every print job goes to it instead of
// a printer or the print target. It may refuse a job (as a machine without a printer does),
// fail a page, or take the pages; the pages are still drawn, so drawing faults show.
class PrinterStandIn {
public:
    virtual ~PrinterStandIn() = default;
    // false: the job is refused (PrintOpen answers -1).
    virtual bool openJob(const QString &jobName) = 0;
    // Page `page` (from 1) of the job has been drawn; false: the page failed to print.
    virtual bool printPage(const QString &jobName, int page) = 0;
    virtual void closeJob(const QString &jobName) = 0;
};
// Null returns to the printer.
void setPrinterStandIn(PrinterStandIn *standIn);

} // namespace rt
