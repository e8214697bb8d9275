/*
 * Compiles DataWindow expression text into a tree of Nodes by recursive descent, resolving column
 * and computed-field names through the EvalHost while parsing, and then walks that tree once per
 * row. The Parser reports errors by throwing a QString, which only parse() catches, and limits
 * both call nesting and tree depth so that evaluating and freeing a tree stays within the stack.
 * eval() follows SQL-like null rules and counts its own recursion in a thread-local counter.
 * Expression::compile runs the Parser, and Expression::evaluate turns any RuntimeError from
 * evaluation into a NULL result.
 */
#include "runtime/datawindow/dwexpression.h"
#include "runtime/datawindow/dwexpression_p.h"
#include "runtime/datawindow/dwsyntax.h"
#include "runtime/runtimeerror.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rt::dw {

// ---------------------------------------------------------------------------------------------
// Tree

using namespace expr;

namespace {

// Single-use parser over one text; it keeps only a reference to the host, so the host must outlive
// it, as it does inside compile().
class Parser {
public:
    Parser(const QString &text, const EvalHost &host) : s_(text), host_(host) {}

    // Every parse routine reports errors through fail(), so it must run under this try. The
    // trailing check makes the whole text count: "a = 1 )" parses "a = 1" and then fails with
    // "unexpected text: )".
    std::unique_ptr<Node> parse(QString &error)
    {
        try {
            auto n = parseOr();
            skipWs();
            if (i_ < s_.size()) fail(QStringLiteral("unexpected text: ") + s_.mid(i_));
            return n;
        } catch (const QString &e) {
            error = e;
            return nullptr;
        }
    }

private:
    [[noreturn]] void fail(const QString &msg) { throw msg; }

    // One level of recursive descent, refused beyond kMaxNesting.
    struct Nest {
        explicit Nest(Parser &p) : p_(p) { if (++p_.nesting_ > kMaxNesting) p_.fail(QStringLiteral("expression nested too deeply")); }
        ~Nest() { --p_.nesting_; }
        Parser &p_;
    };
    // A node's depth is one more than its deepest child. The loops in parseOr, parseAnd, parseCmp,
    // parseAdd and parseMul do not recurse, so only this check bounds a chain like "a=1 or a=2 or
    // ...", whose left-leaning nodes grow one level per operator.
    std::unique_ptr<Node> deep(std::unique_ptr<Node> n)
    {
        for (const auto &k : n->kids) n->depth = std::max(n->depth, k->depth + 1);
        if (n->depth > kMaxTreeDepth) fail(QStringLiteral("expression too long"));
        return n;
    }

    void skipWs() { while (i_ < s_.size() && s_[i_].isSpace()) ++i_; }

    // Matches case-insensitively but needs a word boundary after the word, so "order" is not read
    // as "or" because the 'd' that follows is a letter. It does not advance the cursor.
    bool peekWord(const char *w)
    {
        skipWs();
        const int n = int(std::strlen(w));
        if (s_.mid(i_, n).compare(QLatin1String(w), Qt::CaseInsensitive) != 0) return false;
        const int j = i_ + n;
        return j >= s_.size() || !(s_[j].isLetterOrNumber() || s_[j] == u'_');
    }
    bool acceptWord(const char *w) { if (!peekWord(w)) return false; i_ += int(std::strlen(w)); return true; }
    // Exact, case-sensitive match with no boundary check, which is why callers must try longer
    // operators first.
    bool accept(const char *t)
    {
        skipWs();
        const int n = int(std::strlen(t));
        if (s_.mid(i_, n) != QLatin1String(t)) return false;
        i_ += n;
        return true;
    }

    std::unique_ptr<Node> make(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b = nullptr)
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->kids.push_back(std::move(a));
        if (b) n->kids.push_back(std::move(b));
        return deep(std::move(n));
    }

    std::unique_ptr<Node> parseOr()
    {
        auto l = parseAnd();
        while (acceptWord("or")) l = make(Op::Or, std::move(l), parseAnd());
        return l;
    }
    std::unique_ptr<Node> parseAnd()
    {
        auto l = parseNot();
        while (acceptWord("and")) l = make(Op::And, std::move(l), parseNot());
        return l;
    }
    std::unique_ptr<Node> parseNot()
    {
        // Each NOT and each level of parentheses passes through here and through parseUnary, so
        // one pair of parentheses costs two nesting levels: 2 + 2×100 = 202 exceeds kMaxNesting,
        // so about 100 nested parentheses are refused.
        const Nest nest(*this);
        if (acceptWord("not")) return make(Op::Not, parseNot());
        return parseCmp();
    }
    std::unique_ptr<Node> parseCmp()
    {
        auto l = parseAdd();
        for (;;) {
            Op op;
            // Two-character operators are tested before their one-character prefixes; otherwise
            // "<=" would match "<" and leave "=" for parsePrimary, which cannot read it.
            if (accept("<>") || accept("!=")) op = Op::Ne;
            else if (accept("<=")) op = Op::Le;
            else if (accept(">=")) op = Op::Ge;
            else if (accept("=")) op = Op::Eq;
            else if (accept("<")) op = Op::Lt;
            else if (accept(">")) op = Op::Gt;
            else return l;
            // Comparisons chain left to right: "a < b < c" compares the result of "a < b" with c.
            l = make(op, std::move(l), parseAdd());
        }
    }
    std::unique_ptr<Node> parseAdd()
    {
        auto l = parseMul();
        for (;;) {
            if (accept("+")) l = make(Op::Add, std::move(l), parseMul());
            else if (accept("-")) l = make(Op::Sub, std::move(l), parseMul());
            else return l;
        }
    }
    std::unique_ptr<Node> parseMul()
    {
        auto l = parseUnary();
        for (;;) {
            if (accept("*")) l = make(Op::Mul, std::move(l), parseUnary());
            else if (accept("/")) l = make(Op::Div, std::move(l), parseUnary());
            else return l;
        }
    }
    // A sign binds more loosely than ^, so "-2^2" becomes Neg(Pow(2,2)), which is -4. Because the
    // right operand of ^ is parsed by this same routine, 2^3^2 groups as 2^(3^2), and "2^-1" is
    // accepted.
    std::unique_ptr<Node> parseUnary()
    {
        const Nest nest(*this);
        if (accept("-")) return make(Op::Neg, parseUnary());
        if (accept("+")) return parseUnary();
        auto l = parsePrimary();
        if (accept("^")) return make(Op::Pow, std::move(l), parseUnary());
        return l;
    }

    // Literal nodes skip deep(); they have no children, so their depth stays 1.
    std::unique_ptr<Node> literal(EVal v)
    {
        auto n = std::make_unique<Node>();
        n->op = Op::Lit;
        n->lit = std::move(v);
        return n;
    }

    std::unique_ptr<Node> parsePrimary()
    {
        skipWs();
        if (i_ >= s_.size()) fail(QStringLiteral("unexpected end of expression"));
        const QChar c = s_[i_];
        if (c == u'(') {
            ++i_;
            auto n = parseOr();
            if (!accept(")")) fail(QStringLiteral("missing )"));
            return n;
        }
        if (c == u'\'' || c == u'"') return literal(EVal::text(readString()));
        // A leading point is accepted (".5"). Digits and points are collected together, so "1.2.3"
        // reaches Decimal::parse as a single token.
        if (c.isDigit() || (c == u'.' && i_ + 1 < s_.size() && s_[i_ + 1].isDigit())) {
            int j = i_;
            while (j < s_.size() && (s_[j].isDigit() || s_[j] == u'.')) ++j;
            // Exponents are rare here; digits and one point are what the definitions hold.
            const auto d = Decimal::parse(s_.mid(i_, j - i_));
            if (!d) fail(QStringLiteral("bad number"));
            i_ = j;
            return literal(EVal::num(*d));
        }
        // "#3" names column 3 by position and is checked by asking the host to resolve "#3" back
        // to 3. A bare "#" gives toInt of an empty string, which is 0, and so fails.
        if (c == u'#') {
            int j = i_ + 1;
            while (j < s_.size() && s_[j].isDigit()) ++j;
            const int col = s_.mid(i_ + 1, j - i_ - 1).toInt();
            i_ = j;
            auto n = std::make_unique<Node>();
            n->op = Op::Col;
            n->index = col;
            if (col <= 0 || host_.resolveName(u'#' + QString::number(col)) != col) fail(QStringLiteral("bad column number"));
            return n;
        }
        // After the first character a name may also contain '$' and '#'. A name followed by '(',
        // even with blanks in between, is a function call.
        if (c.isLetter() || c == u'_') {
            int j = i_;
            while (j < s_.size() && (s_[j].isLetterOrNumber() || s_[j] == u'_' || s_[j] == u'$' || s_[j] == u'#')) ++j;
            const QString name = s_.mid(i_, j - i_);
            i_ = j;
            skipWs();
            if (i_ < s_.size() && s_[i_] == u'(') {
                ++i_;
                return parseCall(name);
            }
            const QString lower = name.toLower();
            // true and false are tested before the host resolves the name, so a column named
            // "true" cannot be reached by its name.
            if (lower == QLatin1String("true")) return literal(EVal::boolean(true));
            if (lower == QLatin1String("false")) return literal(EVal::boolean(false));
            const int idx = host_.resolveName(name);
            if (idx == 0) fail(QStringLiteral("unknown name: ") + name);
            auto n = std::make_unique<Node>();
            // The host returns positive numbers for columns and negative numbers for computed
            // fields; a result of -2 becomes Comp with index 2.
            n->op = idx > 0 ? Op::Col : Op::Comp;
            n->index = idx > 0 ? idx : -idx;
            return n;
        }
        fail(QStringLiteral("unexpected character: ") + QString(c));
    }

    // A quoted literal; the tilde escapes the next character (~' ~" ~~) and gives ~t ~n ~r.
    std::string readString()
    {
        QString out;
        if (!dw::readQuoted(s_, i_, out)) fail(QStringLiteral("unterminated string"));
        return out.toStdString();
    }

    std::unique_ptr<Node> parseCall(const QString &name)
    {
        const QString lower = name.toLower();
        const FnInfo *info = nullptr;
        // The table names are compared with the lower-cased name, so only entries spelled in lower
        // case can ever match.
        for (const auto &f : kFunctions) if (lower == QLatin1String(f.name)) { info = &f; break; }
        if (!info) fail(QStringLiteral("unknown function: ") + name);
        auto n = std::make_unique<Node>();
        n->op = Op::Call;
        n->fn = info->fn;
        // An immediate ")" leaves the call with no arguments, as in "today()"; the argument count
        // check below still applies.
        if (!accept(")")) {
            for (;;) {
                n->kids.push_back(parseOr());
                // A range clause may follow any argument of an aggregate. Only "for group N" sets
                // scope; "for all", "for page" and "for crosstab" leave it at 0. "for group" with
                // no digits also gives 0. "distinct" is accepted but not recorded in the node.
                if (isAggregate(info->fn) && acceptWord("for")) {
                    if (acceptWord("group")) {
                        skipWs();
                        int j = i_;
                        while (j < s_.size() && s_[j].isDigit()) ++j;
                        n->scope = s_.mid(i_, j - i_).toInt();
                        i_ = j;
                    } else if (!acceptWord("all") && !acceptWord("page") && !acceptWord("crosstab")) {
                        fail(QStringLiteral("bad aggregate range"));
                    }
                    acceptWord("distinct");
                }
                if (accept(")")) break;
                if (!accept(",")) fail(QStringLiteral("expected , or )"));
            }
        }
        const int argc = int(n->kids.size());
        // The argument count is checked only after the whole list has been parsed.
        if (argc < info->minArgs || argc > info->maxArgs) fail(QStringLiteral("wrong argument count for ") + name);
        if (info->fn == Fn::LookupDisplay && n->kids[0]->op != Op::Col) fail(QStringLiteral("LookUpDisplay needs a column"));
        // A colour of three literal parts (the colour expressions' rgb(255,0,0)) is the same
        // number for every row: it is worked out here once. One beyond the exact range keeps
        // its call, whose evaluation then has no value, as before.
        if (info->fn == Fn::Rgb
            && std::all_of(n->kids.begin(), n->kids.end(), [](const auto &k) { return k->op == Op::Lit; })) {
            try {
                // Row 0 is passed because the arguments are all literals and do not depend on a
                // row.
                EVal value = callFn(*n, host_, 0);
                auto lit = std::make_unique<Node>();
                lit->op = Op::Lit;
                lit->lit = std::move(value);
                return lit;
            } catch (const RuntimeError &) {
            }
        }
        return deep(std::move(n));
    }

    // s_ is a private copy; i_ is the read position within it, and nesting_ counts the Nest guards
    // now open.
    QString s_;
    const EvalHost &host_;
    int i_ = 0;
    int nesting_ = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Evaluation

namespace {

EVal arith(Op op, const EVal &a, const EVal &b)
{
    // A NULL on either side makes the result NULL, including when text is joined.
    if (a.isNull() || b.isNull()) return {};
    if (op == Op::Add && (a.t == EVal::Str || b.t == EVal::Str)) {
        // Text joins text; a number joined to a text is converted first.
        std::string s(a.t == EVal::Str ? std::string(a.str()) : a.toQString().toStdString());
        s += b.t == EVal::Str ? std::string(b.str()) : b.toQString().toStdString();
        // The limit applies to the UTF-8 byte length of the joined text.
        if (qsizetype(s.size()) > kMaxText) return {};
        return EVal::text(std::move(s));
    }
    if ((a.t == EVal::Date || a.t == EVal::DateTime) && (op == Op::Add || op == Op::Sub) && b.t == EVal::Num) {
        // Only whole days are added: the division truncates toward zero, so date + 2.7 moves two
        // days and date - 1.5 moves one day back. __int128 keeps the sum from wrapping before the
        // range check.
        const std::int64_t k = b.n / Decimal::kOne;
        const __int128 days = op == Op::Add ? __int128(k) : -__int128(k);
        if (a.t == EVal::Date) return dateOrNull(a.n + days);
        const __int128 ms = a.n + days * kMsPerDay;
        // A date-time is valid from the start of kFirstDay up to, but not including, the start of
        // the day after kLastDay.
        if (ms < __int128(kFirstDay) * kMsPerDay || ms >= (__int128(kLastDay) + 1) * kMsPerDay) return {};
        return EVal::dateTime(std::int64_t(ms));
    }
    std::int64_t x, y;
    if (!toNumber(a, x) || !toNumber(b, y)) return {};
    const Decimal da = Decimal::fromUnits(x), db = Decimal::fromUnits(y);
    switch (op) {
    case Op::Add: return EVal::num(da + db);
    case Op::Sub: return EVal::num(da - db);
    case Op::Mul: return EVal::num(da * db);
    // Dividing by zero gives NULL rather than an error.
    case Op::Div: if (db.isZero()) return {}; return EVal::num(da / db);
    case Op::Pow: return EVal::num(Decimal::fromDouble(std::pow(da.toDouble(), db.toDouble())));
    default: return {};
    }
}

// Evaluations in progress on this thread, computed fields using one another included. Every
// node of every evaluation counts it, so it is reached directly, not through the look-up a
// shared library's thread variables otherwise take (the library is loaded with the program).
#if defined(__GNUC__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local int evalDepth = 0;

} // namespace

namespace expr {

EVal eval(const Node &n, const EvalHost &h, long row)
{
    struct Depth {
        // The counter is decremented before throwing because a destructor does not run when a
        // constructor throws; without that step every refused evaluation would leave the count one
        // higher.
        Depth() { if (++evalDepth > kMaxEvalDepth) { --evalDepth; throw RuntimeError(RuntimeError::Other, QStringLiteral("expression nested too deeply")); } }
        ~Depth() { --evalDepth; }
    } depth;
    switch (n.op) {
    case Op::Lit: {
        // Borrow literal text rather than copying it for every row.
        if (n.lit.t == EVal::Str) return EVal::view(n.lit.str());
        // Only the type and the number are copied; a non-text literal has no string to carry.
        EVal v;
        v.t = n.lit.t;
        v.n = n.lit.n;
        return v;
    }
    case Op::Col: return h.columnValue(n.index, row);
    case Op::Comp: return h.computeValue(n.index, row);
    case Op::Neg: {
        EVal v = eval(*n.kids[0], h, row);
        std::int64_t u;
        if (v.isNull() || !toNumber(v, u)) return {};
        return EVal::num(-Decimal::fromUnits(u));
    }
    case Op::Not: {
        const EVal v = eval(*n.kids[0], h, row);
        if (v.isNull()) return {};
        return EVal::boolean(!v.isTrue());
    }
    // Three-valued AND: a non-null false on either side gives false even when the other side is
    // NULL, so NULL and false is false, while NULL and true is NULL. The right side is still
    // evaluated when the left side is NULL.
    case Op::And: {
        const EVal a = eval(*n.kids[0], h, row);
        if (!a.isNull() && !a.isTrue()) return EVal::boolean(false);
        const EVal b = eval(*n.kids[1], h, row);
        if (!b.isNull() && !b.isTrue()) return EVal::boolean(false);
        if (a.isNull() || b.isNull()) return {};
        return EVal::boolean(true);
    }
    case Op::Or: {
        const EVal a = eval(*n.kids[0], h, row);
        // isTrue() holds only for a non-zero Bool or Num, so text is never true here. NULL or
        // false gives NULL; false or false gives false.
        if (a.isTrue()) return EVal::boolean(true);
        const EVal b = eval(*n.kids[1], h, row);
        if (b.isTrue()) return EVal::boolean(true);
        if (a.isNull() || b.isNull()) return {};
        return EVal::boolean(false);
    }
    case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Pow:
        return arith(n.op, eval(*n.kids[0], h, row), eval(*n.kids[1], h, row));
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge: {
        const EVal a = eval(*n.kids[0], h, row);
        // A NULL left side returns NULL before the right side is evaluated.
        if (a.isNull()) return {};
        const EVal b = eval(*n.kids[1], h, row);
        if (b.isNull()) return {};
        bool ok;
        const int c = compare(a, b, ok);
        switch (n.op) {
        case Op::Eq: return EVal::boolean(c == 0);
        case Op::Ne: return EVal::boolean(c != 0);
        case Op::Lt: return EVal::boolean(c < 0);
        case Op::Gt: return EVal::boolean(c > 0);
        case Op::Le: return EVal::boolean(c <= 0);
        default: return EVal::boolean(c >= 0);
        }
    }
    case Op::Call: return callFn(n, h, row);
    }
    // Reached only by an op value that the switch does not list; the result is NULL.
    return {};
}

} // namespace expr

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression &&) noexcept = default;
Expression &Expression::operator=(Expression &&) noexcept = default;

// The Expression always keeps its text. On failure root_ stays null and error_ holds the parser's
// message.
Expression Expression::compile(const QString &text, const EvalHost &host)
{
    Expression e;
    e.text_ = text;
    Parser p(text, host);
    e.root_ = p.parse(e.error_);
    return e;
}

EVal Expression::evaluate(const EvalHost &host, long row) const
{
    // An expression that failed to compile evaluates to NULL for every row.
    if (!root_) return {};
    // A number beyond the exact range (a sum, a product, a date moved too far) has no value:
    // the result is NULL, never a wrapped number.
    try {
        return eval(*root_, host, row);
    } catch (const RuntimeError &) {
        return {};
    }
}

} // namespace rt::dw
