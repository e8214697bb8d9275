#pragma once
// DataWindow definitions: the text form of one DataWindow object and its parsed model.
//
// A definition is a list of entries `kind(attr=value attr=value ...)`:
//   datawindow(processing=1 color=16777215)
//   header(height=76)  detail(height=72)  summary(height=0)  footer(height=0)
//   group(level=1 header.height=60 trailer.height=60 by=("user_id") newpage=no)
//   table(column=(type=char(25) name=user_id dbname="lsz.user_id" values="成功	0/失败	1/")
//         retrieve="SELECT ..." update="dgy" updatewhere=0 arguments=(("as_id", string)))
//   text(band=header name=lsh_t text="流水号" x=9 y=4 width=200 height=60 ...)
//   column(band=detail id=1 name=lsh x=9 ... color="0~tif(bz = 1, rgb(255,0,0), rgb(0,0,0))")
//   compute(band=summary name=c_total expression="sum(fse for all)" ...)
//   line(...) rectangle(...) bitmap(...) button(...)
// Quoted values use the tilde escape (~" ~' ~~ ~t ~r ~n). A property whose value is a default,
// a tab and an expression is evaluated per row. Lines starting with // are comments.
//
// What the engine and the widget read:
// - datawindow: processing=1 for a grid, style=tabular for a tabular one (freeform otherwise),
//   rows_per_detail (also on detail), print.orientation=1 for landscape paper.
// - bands: height; group: level, by=("col" ...), newpage=yes, header.height, trailer.height.
// - table columns: type (char(n), long, int, number, real, ulong, decimal(n), date, datetime,
//   timestamp, time), name, dbname ("table.column"), key=yes, update=yes, values="shown~tcode/..."
//   (the code table), initial (a value, or "today"); table: retrieve, arguments, update (the
//   table written by Update), updatewhere (0 key, 1 key and updatable, 2 key and changed).
// - objects: band, name, x, y, width, height (layout units), visible, text, expression
//   (compute), id (column number), tabsequence (0: no tab stop, no input), color,
//   background.mode (1 transparent), background.color, border, alignment (0 left, 1 right,
//   2 centre), format, font.face, font.height (negative points), font.weight, font.italic,
//   font.underline, tag; edit.codetable=yes, ddlb.*, dddw.name, checkbox.on/off,
//   radiobuttons.columns (edit styles), validation and validationmsg (the item check);
//   lines x1 y1 x2 y2 pen.color; rectangles pen.color brush.color; bitmaps filename (a picture
//   name as scripts give it); buttons action (print, preview, pagenext, pageprior).
#include <QString>
#include <QStringList>
#include <vector>

namespace rt::dw {

struct Attr {
    QString key;       // as written, e.g. "font.face"
    QString value;     // unescaped
    bool quoted = false;
    bool raw = false;  // a parenthesised list kept as written: by=("a" "b"), arguments=(...)
};

struct Item {
    QString kind;                 // lower case
    std::vector<Attr> attrs;
    std::vector<Item> children;   // table(column=(...)) entries

    // Case-insensitive property lookup; `found` tells whether it is present.
    QString get(const QString &key, bool *found = nullptr) const;
    QString get(const QString &key, const QString &dflt) const;
    bool has(const QString &key) const;
    void set(const QString &key, const QString &value, bool quoted = true);
    QString name() const { return get(QStringLiteral("name")); }
};

class Syntax {
public:
    // Parses a definition; false with `error` set when the text is malformed.
    bool parse(const QString &text, QString *error = nullptr);
    // The definition as text again, one entry a line separated by CR LF.
    QString toText() const;

    std::vector<Item> items;

    Item *find(const QString &kind);
    const Item *find(const QString &kind) const;
};

// A tilde-escaped, double-quoted form of a text.
QString quoteSyntax(const QString &text);

// Whether a value written bare reads back as itself: not empty, not beginning as a quoted
// text, a list or a comment line does, and no blank or ")" outside its own parentheses.
// toText() quotes any other value.
bool readsBackBare(const QString &value);

// Reads the quoted text that starts with the quote character at `text[pos]` (' or "); the
// tilde escapes the next character (~' ~" ~~) and gives ~t ~n ~r. On return `pos` stands after
// the closing quote. False when the text ends before the closing quote.
bool readQuoted(const QString &text, int &pos, QString &out);

} // namespace rt::dw
