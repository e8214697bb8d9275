#pragma once
// Shared set-up of the DataWindow tests: definition folders and a journal grid filled in memory.
#include "runtime/datawindow/datawindow.h"

#include <QString>

namespace dwtest {

// The delivered definitions and the small test definitions beside these tests.
void addFolders();

struct JournalRow {
    long lsh;
    const char *user_id;
    const char *user_name;
    int tsncode;
    const char *rq;
    const char *fse;   // null text: NULL
    const char *ye;
    int bz;
    const char *czy;
};

// Appends the rows to a grid showing d_lsz (rows are set directly, not retrieved).
void fill(rt::DataWindow &dw, std::initializer_list<JournalRow> rows);

// Appends the first `count` rows (at most five) of one sample journal: a use on the morning of
// 2012-06-23, a reversal by an operator whose name holds an apostrophe, a clearing with NULL
// amounts and operator just before June, an add at midnight of 06-24, an issue on 06-10.
void fillSampleJournal(rt::DataWindow &dw, int count);

// The text of a printed PDF, laid out as on the page (pdftotext -layout).
QString pdfText(const QString &path);

} // namespace dwtest
