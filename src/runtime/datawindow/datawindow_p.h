#pragma once
// Inner storage of the DataWindow engine, shared by its source files.
#include "runtime/datawindow/datawindow.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rt::dw {

// Column storage takes its large blocks straight from the system and gives them straight back,
// so a journal of a million rows leaves no memory behind in the allocator when it is read again
// or dropped.
constexpr size_t kBigBlock = 256 * 1024;
void *bigAllocate(size_t bytes);
void bigFree(void *p, size_t bytes);

template <class T>
struct BigAlloc {
    using value_type = T;
    BigAlloc() = default;
    template <class U> BigAlloc(const BigAlloc<U> &) {}
    T *allocate(size_t n) { return static_cast<T *>(bigAllocate(n * sizeof(T))); }
    void deallocate(T *p, size_t n) { bigFree(p, n * sizeof(T)); }
    template <class U> bool operator==(const BigAlloc<U> &) const { return true; }
};

template <class T> using BigVector = std::vector<T, BigAlloc<T>>;
using BigBytes = std::basic_string<char, std::char_traits<char>, BigAlloc<char>>;

// Texts of one column, packed into one byte buffer. Repeated texts (member numbers, names,
// operators) are stored once; a column whose texts are nearly all different (journal times)
// stops looking for repeats, which would only cost time and memory.
class StringPool {
public:
    StringPool() { offs_.push_back(0); }
    std::uint32_t intern(std::string_view s);
    std::string_view get(std::uint32_t id) const
    {
        return {bytes_.data() + offs_[id], size_t(offs_[id + 1] - offs_[id])};
    }
    std::uint32_t size() const { return std::uint32_t(offs_.size() - 1); }
    size_t memory() const { return bytes_.capacity() + offs_.capacity() * 4 + slots_.capacity() * 8; }
    void clear() { bytes_.clear(); offs_.assign(1, 0); slots_.clear(); interns_ = 0; dedup_ = true; }
    // Appends every text of `other`; returns the id the first of them got.
    std::uint32_t appendAll(const StringPool &other);
    bool deduplicates() const { return dedup_; }
    size_t bytes() const { return bytes_.size(); }
private:
    void grow();
    std::uint32_t append(std::string_view s)
    {
        bytes_.append(s.data(), s.size());
        offs_.push_back(std::uint32_t(bytes_.size()));
        return size() - 1;
    }
    BigBytes bytes_;
    BigVector<std::uint32_t> offs_;
    BigVector<std::uint64_t> slots_;   // hash << 32 | (id + 1); 0 for an empty slot
    std::uint64_t interns_ = 0;
    bool dedup_ = true;
};

enum class Kind : std::uint8_t { Str, Num, Date, DateTime, Time };

// One column of every row ever held (rows are never moved; buffers hold row handles).
struct ColumnStore {
    Kind kind = Kind::Str;
    bool integral = false;                  // long, int, ulong: bound as whole numbers
    BigVector<std::int64_t> nums;           // numbers in units, dates, times
    BigVector<std::uint32_t> ids;           // texts: pool ids
    BigVector<bool> nulls;
    StringPool pool;

    void clear() { nums.clear(); ids.clear(); nulls.clear(); pool.clear(); }
    // Forgets the rows from `rows` on (their texts stay in the pool).
    void truncate(size_t rows)
    {
        if (kind == Kind::Str) ids.resize(rows); else nums.resize(rows);
        nulls.resize(rows);
    }
    void reserve(size_t rows)
    {
        if (kind == Kind::Str) ids.reserve(rows); else nums.reserve(rows);
        nulls.reserve(rows);
    }
    // Gives back room left over when far more was made than used.
    void trim()
    {
        if (nums.capacity() > nums.size() + nums.size() / 4 + 1024) nums.shrink_to_fit();
        if (ids.capacity() > ids.size() + ids.size() / 4 + 1024) ids.shrink_to_fit();
    }
    bool isNull(std::uint32_t r) const { return nulls[r]; }
    std::int64_t raw(std::uint32_t r) const { return kind == Kind::Str ? std::int64_t(ids[r]) : nums[r]; }
    void pushNull()
    {
        if (kind == Kind::Str) ids.push_back(0); else nums.push_back(0);
        nulls.push_back(true);
    }
    void setRaw(std::uint32_t r, std::int64_t v, bool null)
    {
        if (kind == Kind::Str) ids[r] = std::uint32_t(v); else nums[r] = v;
        nulls[r] = null;
    }
};

struct RawItem { std::int64_t v; bool null; };

struct ComputeDef {
    int item;               // index into syntax items
    QString name;
    Expression expr;
    bool compiled = false;
};

struct SortKey {
    int column = 0;         // > 0 column, < 0 compute
    bool descending = false;
};

} // namespace rt::dw

namespace rt {

struct DataWindow::Impl {
    dw::Syntax syn;
    std::vector<ColumnInfo> cols;
    std::vector<dw::ColumnStore> store;
    std::vector<int> objects;               // syntax item indexes of visual objects
    std::vector<dw::ComputeDef> computes;
    std::vector<QString> argNames;

    dw::BigVector<std::uint32_t> primary, filtered, deleted;
    dw::BigVector<std::uint8_t> status;         // ItemStatus per stored row
    dw::BigVector<std::uint8_t> selected;
    std::unordered_map<std::uint32_t, std::vector<dw::RawItem>> originals;
    std::unordered_set<std::uint64_t> modifiedItems;   // row << 16 | column

    dw::Expression filterExpr;
    std::vector<dw::SortKey> sortKeys;

    // Property expressions, compiled on first use: key is object index << 8 | property slot.
    mutable std::unordered_map<QString, std::shared_ptr<dw::Expression>> propExprs;
    // Evaluate's expressions by their text, compiled once: an export evaluates one per cell.
    mutable std::unordered_map<QString, std::shared_ptr<const dw::Expression>> evalExprs;
    std::shared_ptr<const dw::Expression> evalExpression(const QString &text, const DataWindow &host) const;

    // Row numbers in expressions refer to this list (the primary buffer, or the candidates while
    // a filter runs).
    mutable const dw::BigVector<std::uint32_t> *view = nullptr;
    mutable int computeDepth = 0;
    // Code tables by column, parsed once: (stored code, shown text); drop-down DataWindows
    // give theirs from their rows.
    mutable std::vector<std::vector<std::pair<QString, QString>>> codes;
    mutable std::vector<std::uint8_t> codesValid;
    // The codes of each table read as numbers once (none where a code is not a number), so a
    // numeric column's display text is found without reading every code again for every row.
    mutable std::vector<std::vector<std::optional<std::int64_t>>> codeUnits;
    mutable std::map<int, std::unique_ptr<DataWindow>> children;
    // The detail band's height, read from the definition on first use (an export asks for it
    // every row); every Modify forgets it.
    mutable std::optional<long> detailHeight;
    mutable long printPage = 1;
    mutable bool paging = false;     // a page of paper or of the preview is being painted
    mutable bool printing = false;   // buttons stay off the paper

    std::uint32_t handle(long row) const { return (*view)[size_t(row - 1)]; }
    bool validRow(long row) const { return row >= 1 && size_t(row) <= view->size(); }
    std::uint32_t newStoredRow();
    // Puts each of `rows` at the end of the primary buffer or into the filtered buffer, as the
    // filter decides with `host` evaluating it.
    void pickByFilter(const dw::BigVector<std::uint32_t> &rows, const DataWindow &host);
};

} // namespace rt
