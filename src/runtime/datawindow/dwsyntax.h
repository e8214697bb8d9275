#pragma once
// DataWindow definitions: the text form of one DataWindow object and its parsed model.
//
// A definition is a list of entries `kind(attr=value attr=value ...)`:
//   datawindow(units=0 processing=1 color=16777215)
//   header(height=76)  detail(height=72)  summary(height=0)  footer(height=0)
//   group(level=1 header.height=60 trailer.height=60 by=("user_id") newpage=no)
//   table(column=(type=char(25) name=user_id dbname="lsz.user_id" values="成功	0/失败	1/")
//         retrieve="SELECT ..." update="dgy" updatewhere=0 arguments=(("as_id", string)))
//   text(band=header name=lsh_t text="流水号" x=9 y=4 width=200 height=60 ...)
//   column(band=detail id=1 name=lsh x=9 ... color="0~tif(bz = 1, rgb(255,0,0), rgb(0,0,0))")
//   compute(band=summary name=c_total expression="sum(fse for all)" ...)
//   line(...) rectangle(...) bitmap(...) button(...)
// Quoted values use the tilde escape (~" ~' ~~ ~t ~r ~n). A property whose value is a default,
// a tab and an expression is evaluated per row.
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

} // namespace rt::dw
