#pragma once
// Header-click sorting of any grid. The caption of column C in the header band is the text
// object "C_t"; its tag holds the direction of the next click on it ("CA" or "CD", anything
// else counts as "CA"). A click on such an object sorts the grid by C alone, alternating per
// header, and marks only that header's caption with "▲" (ascending) or "▼" (descending).
// A click on any object whose name holds no "_t" changes nothing.
#include <QString>

namespace rt { class DataWindow; }

void f_dwsort(rt::DataWindow &fdw_dw, const QString &fdwo_dwo);
