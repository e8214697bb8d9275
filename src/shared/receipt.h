#pragma once
// The receipt of a points transaction: the newest journal row printed through d_printlsz in
// the print job "交易清单打印". The add-points posting, its reprint button and the use-points
// window all print it the same way.
namespace rt {
class DataWindow;
}

// Asks for the printer, selects the journal row with the largest lsh into `dw_1` (a
// DataWindow holding d_printlsz) and prints it, telling the operator how printing ended. The
// outcome changes nothing the caller does: a failed print never undoes a posting.
void print_receipt(rt::DataWindow &dw_1);
