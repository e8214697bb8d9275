/*
 * Reads and writes a definition's text form: entries `kind(key=value ...)` whose values are quoted
 * with ~ escapes, raw parenthesised texts, or bare words, with a table's column=(...) entries held
 * as children. Syntax::parse runs a Reader over the whole text and, on the first thrown message,
 * clears the items and reports it. toText writes each item through writeItem, which puts certain
 * keys first and quotes any value that would not read back as written. Keys match without regard
 * to case, and kinds are stored lower-cased.
 */
#include "runtime/datawindow/dwsyntax.h"

#include <QRegularExpression>

namespace rt::dw {

QString Item::get(const QString &key, bool *found) const
{
    // The first attribute with the key wins, so when a key appears twice, get and set both see
    // only the earlier one.
    for (const auto &a : attrs) {
        if (a.key.compare(key, Qt::CaseInsensitive) == 0) {
            if (found) *found = true;
            return a.value;
        }
    }
    if (found) *found = false;
    return {};
}

QString Item::get(const QString &key, const QString &dflt) const
{
    bool f = false;
    const QString v = get(key, &f);
    return f ? v : dflt;
}

bool Item::has(const QString &key) const
{
    bool f = false;
    get(key, &f);
    return f;
}

void Item::set(const QString &key, const QString &value, bool quoted)
{
    for (auto &a : attrs) {
        if (a.key.compare(key, Qt::CaseInsensitive) == 0) {
            a.value = value;
            a.quoted = quoted;
            a.raw = false;
            return;
        }
    }
    // A key not found is added at the end, never raw.
    attrs.push_back({key, value, quoted, false});
}

Item *Syntax::find(const QString &kind)
{
    // Kinds compare exactly; parse stores them lower-cased, so callers must pass lower case.
    for (auto &i : items) if (i.kind == kind) return &i;
    return nullptr;
}

const Item *Syntax::find(const QString &kind) const
{
    for (const auto &i : items) if (i.kind == kind) return &i;
    return nullptr;
}

namespace {

class Reader {
public:
    explicit Reader(const QString &s) : s_(s) {}

    void skipWs()
    {
        // Loops because blanks may follow a comment, which runs to the end of its line.
        for (;;) {
            while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
            // Comment lines start with //.
            if (i_ + 1 < s_.size() && s_[i_] == u'/' && s_[i_ + 1] == u'/') {
                while (i_ < s_.size() && s_[i_] != u'\n') ++i_;
                continue;
            }
            break;
        }
    }
    // Both skip blanks and comments first; peek gives a null QChar at the end.
    bool atEnd() { skipWs(); return i_ >= s_.size(); }
    QChar peek() { skipWs(); return i_ < s_.size() ? s_[i_] : QChar(); }

    QString word()
    {
        skipWs();
        const int st = i_;
        // Dots and # belong to a word, so a key like x.name reads as one.
        while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'_' || s_[i_] == u'.' || s_[i_] == u'#'))
            ++i_;
        return s_.mid(st, i_ - st);
    }

    QString quoted()
    {
        QString out;
        // readQuoted needs i_ on the opening quote and leaves it just past the closing one.
        if (!readQuoted(s_, i_, out)) throw QStringLiteral("unterminated text");
        return out;
    }

    // A balanced parenthesised text, quotes respected, returned with its parentheses.
    QString balanced()
    {
        const int st = i_;
        int depth = 0;
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            // A quoted text is skipped whole, so parentheses inside it do not count.
            if (c == u'"' || c == u'\'') { quoted(); continue; }
            ++i_;
            if (c == u'(') ++depth;
            else if (c == u')' && --depth == 0) return s_.mid(st, i_ - st);
        }
        throw QStringLiteral("unbalanced parentheses");
    }

    // A bare value: up to a blank or the closing parenthesis of the entry; parentheses inside
    // belong to it (char(25)).
    QString bare()
    {
        const int st = i_;
        int depth = 0;
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            // For `char(25) x` this reads `char(25)`; a ')' at depth zero is left unread so entry
            // sees it as the end of the entry.
            if (depth == 0 && (c.isSpace() || c == u')')) break;
            if (c == u'(') ++depth;
            else if (c == u')') --depth;
            ++i_;
        }
        return s_.mid(st, i_ - st);
    }

    void expect(QChar c)
    {
        skipWs();
        if (i_ >= s_.size() || s_[i_] != c) throw QStringLiteral("expected '%1' at %2").arg(c).arg(i_);
        ++i_;
    }

    // Entries inside entries (table(column=(...))) beyond this are refused, so a damaged
    // definition cannot nest its way past the stack.
    static constexpr int kMaxNesting = 8;

    Item entry(const QString &kind, int nesting = 0)
    {
        // Each column=(...) adds one level, and the check comes before any reading.
        if (nesting >= kMaxNesting) throw QStringLiteral("definition nested too deeply at %1").arg(i_);
        Item it;
        it.kind = kind.toLower();
        expect(u'(');
        for (;;) {
            skipWs();
            if (i_ >= s_.size()) throw QStringLiteral("unterminated entry ") + kind;
            if (s_[i_] == u')') { ++i_; break; }
            const QString key = word();
            if (key.isEmpty()) throw QStringLiteral("expected a property name at %1").arg(i_);
            expect(u'=');
            skipWs();
            if (i_ >= s_.size()) throw QStringLiteral("missing value");
            const QChar c = s_[i_];
            // Only a column key with a parenthesised value becomes a child; any other
            // parenthesised value is kept raw, parentheses included.
            if (key.compare(QLatin1String("column"), Qt::CaseInsensitive) == 0 && c == u'(') {
                it.children.push_back(entry(key, nesting + 1));
                continue;
            }
            Attr a;
            a.key = key;
            if (c == u'"' || c == u'\'') { a.value = quoted(); a.quoted = true; }
            else if (c == u'(') { a.value = balanced(); a.raw = true; }
            else a.value = bare();
            it.attrs.push_back(std::move(a));
        }
        return it;
    }

private:
    const QString &s_;
    int i_ = 0;
};

// A value the reader would take otherwise (an empty one would swallow the next property) is
// written quoted.
QString valueText(const Attr &a)
{
    // Raw values already carry their parentheses and are written as read.
    if (a.raw) return a.value;
    if (a.quoted || !readsBackBare(a.value)) return quoteSyntax(a.value);
    return a.value;
}

void writeItem(QString &out, const Item &it, const QString &lineBreak)
{
    out += it.kind + u'(';
    bool first = true;
    auto sep = [&] { if (!first) out += u' '; first = false; };
    // A table's column children are written first, each on its own line, followed by a line break
    // before the table's own attributes.
    if (it.kind == QLatin1String("table")) {
        for (const auto &c : it.children) {
            sep();
            out += lineBreak + QStringLiteral(" column=(");
            bool f2 = true;
            for (const auto &a : c.attrs) {
                if (!f2) out += u' ';
                f2 = false;
                out += a.key + u'=' + valueText(a);
            }
            out += u')';
        }
        if (!it.children.empty()) out += lineBreak + u' ';
    }
    // The object's own name comes first so that a reader finds it before any "x.name=", and a
    // group's level right after "group(" where readers look for "group(level=N". Readers take a
    // group's definition no further than the ")" after its by=(...), so its newpage comes before
    // that list; they take a value up to the next blank, so a column's row_in_detail follows its
    // name and the line never ends on either.
    QStringList leading = {QStringLiteral("level"), QStringLiteral("band"), QStringLiteral("id"), QStringLiteral("name")};
    if (it.kind == QLatin1String("group")) leading << QStringLiteral("newpage") << QStringLiteral("by");
    if (it.kind == QLatin1String("column")) leading << QStringLiteral("row_in_detail");
    std::vector<const Attr *> order;
    // Leading keys follow this list's order, then the rest keep their stored order; a key present
    // twice is written twice.
    for (const QString &key : leading)
        for (const auto &a : it.attrs) if (a.key.compare(key, Qt::CaseInsensitive) == 0) order.push_back(&a);
    for (const auto &a : it.attrs)
        if (!leading.contains(a.key, Qt::CaseInsensitive)) order.push_back(&a);
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const Attr *a : order) {
        sep();
        // A name stands bare (name=lsh), as readers of the text take it up to the next blank.
        const bool bareName = a->key.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 && plainName.match(a->value).hasMatch();
        out += a->key + u'=' + (bareName ? a->value : valueText(*a));
    }
    if (!order.empty() && (order.back()->key.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0
                           || order.back()->key.compare(QLatin1String("row_in_detail"), Qt::CaseInsensitive) == 0))
        out += u' ';
    out += u')';
}

} // namespace

bool readQuoted(const QString &text, int &pos, QString &out)
{
    // The character at pos is the quote that also closes the text. ~t, ~n and ~r give tab, newline
    // and return, and ~ before any other character gives that character, so ~" and ~~ read as a
    // quote and a tilde; false if the text ends first.
    const QChar q = text[pos++];
    out.clear();
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c == q) return true;
        if (c == u'~' && pos < text.size()) {
            const QChar e = text[pos++];
            if (e == u't') out += u'\t';
            else if (e == u'n') out += u'\n';
            else if (e == u'r') out += u'\r';
            else out += e;
            continue;
        }
        out += c;
    }
    return false;
}

bool readsBackBare(const QString &v)
{
    // An empty value, a quote or parenthesis at the start, or a leading // (read as a comment)
    // would not come back bare.
    if (v.isEmpty() || v[0] == u'"' || v[0] == u'\'' || v[0] == u'(' || v.startsWith(QLatin1String("//")))
        return false;
    int depth = 0;
    for (QChar c : v) {
        if (depth == 0 && (c.isSpace() || c == u')')) return false;
        if (c == u'(') ++depth;
        else if (c == u')') --depth;
    }
    // Unbalanced parentheses also fail: `f(` would swallow what follows.
    return depth == 0;
}

QString quoteSyntax(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        // Inverse of readQuoted: `say "hi"` becomes `"say ~"hi~""`.
        if (c == u'~') out += QStringLiteral("~~");
        else if (c == u'"') out += QStringLiteral("~\"");
        else if (c == u'\t') out += QStringLiteral("~t");
        else if (c == u'\r') out += QStringLiteral("~r");
        else if (c == u'\n') out += QStringLiteral("~n");
        else out += c;
    }
    out += u'"';
    return out;
}

bool Syntax::parse(const QString &text, QString *error)
{
    items.clear();
    Reader r(text);
    try {
        // Each entry is a kind word followed by its parenthesised body; anything else stops the
        // parse with a message.
        while (!r.atEnd()) {
            const QString kind = r.word();
            if (kind.isEmpty()) throw QStringLiteral("expected an entry");
            items.push_back(r.entry(kind));
        }
    } catch (const QString &e) {
        if (error) *error = e;
        items.clear();
        return false;
    }
    return true;
}

QString Syntax::toText() const
{
    // Entries are separated, and table columns broken, by CR LF.
    const QString br = QStringLiteral("\r\n");
    QString out;
    for (const auto &it : items) {
        if (!out.isEmpty()) out += br;
        writeItem(out, it, br);
    }
    return out;
}

} // namespace rt::dw
