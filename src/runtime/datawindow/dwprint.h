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

} // namespace rt
