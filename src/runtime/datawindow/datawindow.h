#pragma once
// The DataWindow engine: a definition (resources/dw/<name>.dw), rows held column by column,
// retrieve from and update to the database through a transaction object, filter and sort as
// row permutations, expressions, display texts, Describe and Modify.
//
// Rows count from 1. Computed fields are read by name like columns. Text is held as UTF-8 in a
// per-column pool of distinct values, numbers as exact four-decimal units, dates as day numbers.
//
// The operations scripts call carry the names the scripts use (Retrieve, SetFilter, GetItemString,
// Describe ...), which also keeps them apart from QWidget's own (update, find) in the control.
// Everything else (definition access, drawing, the expression host) is in lower camel case.
#include "runtime/datawindow/dwexpression.h"
#include "runtime/datawindow/dwsyntax.h"
#include "runtime/decimal.h"
#include "runtime/value.h"

#include <QDate>
#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
class QFont;
class QPaintDevice;
class QPainter;

namespace rt {

class Transaction;

enum class ItemStatus { NotModified, DataModified, New, NewModified };

// Who reports a DataWindow's own database errors (retrieve and update). The default shows the
// "数据库错误" box; the application installs its `sql_error`. Returns the previous handler.
using DbErrorHandler = std::function<void(long sqldbcode, const QString &sqlerrtext, const QString &sql)>;
DbErrorHandler setDbErrorHandler(DbErrorHandler handler);

class DataWindow : public dw::EvalHost {
public:
    DataWindow();
    ~DataWindow() override;
    DataWindow(const DataWindow &) = delete;
    DataWindow &operator=(const DataWindow &) = delete;

    // ---- Definitions
    // Folders searched for "<name>.dw", in this order: the folders added (tests add their own),
    // POINTS_DW_PATH, then the delivered definitions compiled into the program (resources/dw).
    static void addDefinitionFolder(const QString &folder);
    // Back to the folders known when the libraries loaded (tests).
    static void resetDefinitionFolders();
    static QString findDefinition(const QString &name);
    // Loads the named DataWindow object (the DataObject property). Resets rows, filter, sort,
    // selection and header marks. False (and an empty grid) when it cannot be found or read.
    bool setDataObject(const QString &name);
    const QString &dataObject() const { return dataObject_; }
    // Loads a definition given as text (Create).
    bool Create(const QString &syntax, QString *error = nullptr);
    const dw::Syntax &syntax() const;

    // ---- Database
    void SetTransObject(Transaction &t);
    Transaction *transObject() const { return trans_; }
    // A plain SELECT of at least this many rows (200,000) is read in parallel parts when the
    // connection holds no pending changes to the tables it reads; tests lower it.
    static void setParallelThreshold(long rows);
    // Retrieves every row; the arguments bind the definition's retrieve arguments in order, by
    // the transaction's rules (Transaction::bind: a date text normalised, one naming no real day
    // fails). Returns the number of rows, -1 on failure (the error handler has been told).
    long Retrieve(const std::vector<Value> &args = {});
    // A retrieve that adds the rows it reads after the rows held, instead of replacing them: the
    // grid then stands as after a Retrieve that read the rows held (with the values they hold,
    // each in the buffer the filter put it in) followed by the new ones. The filter decides for
    // the new rows alone, so it must be the one the rows held were filtered by; a sort set on
    // the grid orders every row as after Retrieve. Deleted rows, states, selection, current row
    // and first row shown are as after Retrieve. Returns the number of rows, -1 on failure (the
    // error handler has been told, and the rows held stay as they were).
    long RetrieveAppend(const std::vector<Value> &args = {});
    // Whether the last retrieve read tables that this connection has changed and not yet
    // committed: its rows may then hold work that is still to be taken back.
    bool readPendingChanges() const { return readPending_; }
    QString GetSQLSelect() const;
    bool SetSQLSelect(const QString &sql);
    // Writes inserted, changed and deleted rows: 1 success (also with nothing to do), -1 failure
    // with the error in the transaction object. Values bind as the transaction's own statements
    // bind them. Does not commit.
    int Update(bool acceptText = true, bool resetFlags = true);
    void ResetUpdate();

    // The DataWindow's own database-error event: runs first on a retrieve or update error; a
    // result of 1 keeps the application's handler (the database-error box) from running.
    std::function<int(long sqldbcode, const QString &sqlerrtext)> onDbError;

    // ---- Rows
    int Reset();
    long RowCount() const { return rowCount(); }
    long rowCount() const override;
    long FilteredCount() const;
    long DeletedCount() const;
    long ModifiedCount() const;
    // Inserts an empty row before `before` (0 appends); returns its number.
    long InsertRow(long before = 0);
    int DeleteRow(long row);
    int RowsDiscard(long first, long last);

    ItemStatus GetItemStatus(long row, const QString &column = {}) const;

    // ---- Items (columns and computed fields by name or "#n")
    Value GetItem(long row, const QString &column) const;
    Value GetItem(long row, int column) const;
    // The same item in the engine's own form: a text is borrowed from the grid's storage and
    // stays valid until the grid's rows change.
    dw::EVal itemValue(long row, int column) const;
    QString GetItemString(long row, const QString &column) const;
    double GetItemNumber(long row, const QString &column) const;
    Decimal GetItemDecimal(long row, const QString &column) const;
    QDate GetItemDate(long row, const QString &column) const;
    QDateTime GetItemDateTime(long row, const QString &column) const;
    QTime GetItemTime(long row, const QString &column) const;
    // 1 when stored, -1 for a bad row or column or a value of the wrong kind.
    int SetItem(long row, const QString &column, const Value &v);
    int SetItem(long row, int column, const Value &v);
    // The display text of an item: code table, check box or display format applied.
    QString getDisplayText(long row, const QString &object) const;
    // A column's item through its code table alone, as LookUpDisplay(column) gives it: the
    // text of the item's code, else the item as text, nothing for a null item.
    QString codeTableText(long row, int column) const;

    // ---- Filter, sort, find
    int SetFilter(const QString &expression);
    QString filterText() const { return filter_; }
    int Filter();
    int SetSort(const QString &keys);
    QString sortText() const { return sort_; }
    int Sort();
    // First row from `start` to `end` (either direction) where the expression is true; 0 none,
    // negative on a bad expression.
    long Find(const QString &expression, long start, long end) const;
    long FindGroupChange(long row, int level) const;

    // ---- Current row, selection, redraw
    long GetRow() const { return currentRow_; }
    int SetRow(long row);
    int ScrollToRow(long row);
    long firstVisibleRow() const { return firstVisible_; }
    void setFirstVisibleRow(long row);
    QString GetColumnName() const;
    int GetColumn() const { return currentColumn_; }
    int SetColumn(int column);
    int SetColumn(const QString &column);
    int SelectRow(long row, bool select);   // row 0: every row
    bool IsSelected(long row) const;
    long GetSelectedRow(long after) const;
    int SetRedraw(bool on);
    bool redraw() const { return redraw_; }
    // The edit text of the current cell, as an edit control would hold it.
    virtual QString GetText() const { return editText_; }
    int SetText(const QString &text);
    // Writes a pending cell edit through the item checks; 1, or -1 when it is refused.
    virtual int AcceptText();

    // ---- Describe, Modify, Evaluate
    QString Describe(const QString &request) const;
    // Returns "" on success, else an error text.
    QString Modify(const QString &request);
    // Evaluates an expression for one row (Describe("evaluate('...', row)")).
    Value evaluate(const QString &expression, long row) const;
    // The same as Describe's answer to "evaluate('expression', row)": the value as text,
    // "true"/"false" for a condition, "!" when the expression is not valid.
    QString evaluateText(const QString &expression, long row) const;
    // An expression compiled once against this grid's names, for evaluating it row after row
    // without looking its text up again (an export asks a few per cell). The tree stays valid
    // while the caller holds it; a later Modify is seen only by a newly asked one.
    std::shared_ptr<const dw::Expression> compiledExpression(const QString &expression) const;
    // Its value for a row of the primary buffer, in the engine's own form (no text made).
    dw::EVal evaluateCompiled(const dw::Expression &expression, long row) const;

    // ---- Definition facts used by the widget and the printer
    struct ColumnInfo {
        QString name;
        QString type;        // as declared: char(40), long, decimal(4), date, datetime ...
        QString dbname;
        bool key = false;
        bool updatable = false;
        QString codeTable;   // "display<TAB>value/..." as written
    };
    int columnCount() const;
    const ColumnInfo &columnInfo(int column) const;   // 1-based
    // By the column's name or the name of the object showing it; 0 when none.
    int columnNumber(const QString &name) const;
    // The code table of a column as (stored code, shown text): its values, or the rows of its
    // drop-down DataWindow.
    const std::vector<std::pair<QString, QString>> &codeTable(int column) const;
    // The drop-down DataWindow of a column (created on first use with this one's transaction);
    // nullptr for a column without one.
    DataWindow *GetChild(const QString &column);
    enum class Style { Grid, Tabular, Freeform };
    Style dwStyle() const;

    // Objects of the definition (texts, columns, computed fields, lines, ...), in order.
    int objectCount() const;
    const dw::Item &object(int i) const;
    // By the object's name, or a column's name for the object showing it; -1 when none.
    int objectIndex(const QString &name) const;
    // A property of an object for a row: the expression part evaluated when it has one.
    QString objectProperty(int object, const QString &prop, long row, const QString &dflt = {}) const;
    // The font an object draws its text in for a row, on `device` at `scale`: its size on
    // screen, or on paper for a printer, whatever the device's resolution.
    QFont objectFont(int object, long row, const QPaintDevice &device, double scale = 1.0) const;
    long bandHeight(const QString &band) const;
    // A property of a band (header, detail, summary, footer) for a row, its expression evaluated.
    QString bandProperty(const QString &band, const QString &prop, long row) const;
    // The text an object shows for a row (column display text, computed value, text object).
    QString objectText(int object, long row) const;

    // Draws one band (header, detail, summary, footer, header.N, trailer.N) for a row with its
    // top-left corner at `origin`, at `scale` device pixels per screen pixel.
    void paintBand(QPainter &p, const QString &band, long row, QPointF origin, double scale = 1.0) const;
    // Width and height of the definition in screen pixels (grid and tabular: the widest object).
    int contentWidth() const;
    // Pages of the given height (device pixels at `scale` per screen pixel), and the rows
    // each page holds.
    int pageCount(double pageHeight, double scale, long *rowsPerPage) const;
    // Draws one page (from 1): header, the page's rows, the summary on the last page, footer.
    // On paper the buttons are left out; the print preview shows them.
    void paintPage(QPainter &p, int page, QSizeF pageSize, double scale, bool paper = true) const;
    // Prints to the default printer (or where setPrintTarget sends print jobs): 1 printed,
    // -1 when there is no printer or the job fails.
    int Print(const QString &jobName = {}) const;

    // ---- Expression host
    int resolveName(const QString &name) const override;
    dw::EVal columnValue(int column, long row) const override;
    dw::EVal computeValue(int compute, long row) const override;
    long currentRow() const override { return currentRow_; }
    QString lookupDisplay(int column, long row) const override;
    QString editText() const override { return editText_; }
    long page(long row) const override;
    long pageCount() const override;
    long rowHeight(long row) const override;
    void groupRange(int level, long row, long &first, long &last) const override;
    QDateTime now() const override;   // the runtime's clock, which tests set

    // Memory held by the rows (storage, pools, buffers), for the benchmark.
    size_t memoryUsage() const;

protected:
    // Called after anything visible changed; the widget repaints unless redraw is off.
    virtual void changed() {}
    virtual void rowFocusChanged(long row) { (void)row; }
    // Rows the widget shows at once; ScrollToRow brings a row just into view.
    virtual long visibleRowCount() const { return 1; }
    // The rows are about to be replaced (Retrieve, Reset) or moved (Sort, Filter): a cell being
    // edited must not write into whatever row then stands in its place.
    virtual void rowsReplaced() {}
    virtual void rowsMoving() {}

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    Transaction *trans_ = nullptr;
    QString dataObject_;
    QString filter_;
    QString sort_;
    long currentRow_ = 0;
    long firstVisible_ = 1;
    int currentColumn_ = 0;
    bool redraw_ = true;
    QString editText_;
    mutable long pageCount_ = 1;
    size_t retrieveHint_ = 0;   // rows of the last retrieve: room is made for them at once
    bool readPending_ = false;

    bool loadSyntax(const QString &text, QString *error);
    QString itemProperty(const dw::Item &it, const QString &key, const QString &prop, long row, const QString &dflt) const;
    void reportDbError(long code, const QString &text, const QString &sql);
    bool readParallel(sqlite3 *db, const QString &sql, const std::vector<std::pair<QString, Value>> &params, std::uint32_t &rows);
    long retrieveRows(const std::vector<Value> &args, bool append);
    int applyFilter();
    int applySort();
    void notify();
    friend class DataWindowPrinter;
};

} // namespace rt
