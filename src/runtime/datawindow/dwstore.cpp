/*
 * Holds a grid's column storage: a string pool that interns texts through an open-addressed table
 * of 64-bit slots (hash in the high half, id plus one in the low half), large blocks mapped
 * straight from the system, and the data window's row creation and memory estimate. The pool
 * deduplicates until its 4096th intern finds over 3000 distinct texts; after that, and after any
 * appendAll, it only appends.
 */
#include "runtime/datawindow/datawindow_p.h"

#include <cstring>
#include <sys/mman.h>

// ---------------------------------------------------------------------------------------------
// String pool

namespace rt::dw {

void *bigAllocate(size_t bytes)
{
    // Blocks of kBigBlock bytes or more are mapped and populated at once, so bigFree must be given
    // the same byte count to choose munmap over delete.
    if (bytes >= kBigBlock) {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
    return ::operator new(bytes);
}

void bigFree(void *p, size_t bytes)
{
    if (!p) return;
    if (bytes >= kBigBlock) munmap(p, bytes);
    else ::operator delete(p);
}

static std::uint32_t hashBytes(std::string_view s)
{
    // 8 bytes at a time; texts here are short.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t k;
        std::memcpy(&k, s.data() + i, 8);
        h = (h ^ k) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 29;
    }
    std::uint64_t k = 0;
    if (s.size() > i) std::memcpy(&k, s.data() + i, s.size() - i);
    h = (h ^ k) * 0x94D049BB133111EBULL;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    return std::uint32_t(h >> 32) | 1u;   // never 0, so a slot with a hash is never empty
}

void StringPool::grow()
{
    // The table doubles from 1024 and stays a power of two so `& mask` wraps; entries are
    // reinserted by their stored hash without rehashing the texts.
    BigVector<std::uint64_t> n(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    const size_t mask = n.size() - 1;
    for (const std::uint64_t e : slots_) {
        if (!e) continue;
        size_t i = size_t(e >> 32) & mask;
        while (n[i]) i = (i + 1) & mask;
        n[i] = e;
    }
    slots_.swap(n);
}

std::uint32_t StringPool::intern(std::string_view s)
{
    if (!dedup_) return append(s);
    ++interns_;
    // After a few thousand texts, a column of nearly all different texts stops deduplicating.
    if (interns_ == 4096 && size() > 3000) {
        dedup_ = false;
        BigVector<std::uint64_t>().swap(slots_);
        return append(s);
    }
    // Keeps the table at most half full, so a probe always reaches an empty slot.
    if ((size_t(size()) + 1) * 2 > slots_.size()) grow();
    const std::uint32_t h = hashBytes(s);
    const size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    while (const std::uint64_t e = slots_[i]) {
        if (std::uint32_t(e >> 32) == h) {
            // Slots hold id + 1 so that zero means empty; an equal hash still needs the texts to
            // compare equal.
            const std::uint32_t id = std::uint32_t(e) - 1;
            if (get(id) == s) return id;
        }
        i = (i + 1) & mask;
    }
    const std::uint32_t id = append(s);
    slots_[i] = (std::uint64_t(h) << 32) | (id + 1);
    return id;
}

std::uint32_t StringPool::appendAll(const StringPool &other)
{
    const std::uint32_t first = size();
    dedup_ = false;
    BigVector<std::uint64_t>().swap(slots_);
    const std::uint32_t base = std::uint32_t(bytes_.size());
    bytes_.append(other.bytes_);
    offs_.reserve(offs_.size() + other.size());
    // The other pool's first offset is skipped and each later one is shifted by the bytes already
    // held, so its text i becomes id first + i.
    for (size_t i = 1; i < other.offs_.size(); ++i) offs_.push_back(base + other.offs_[i]);
    return first;
}

} // namespace rt::dw

namespace rt {

std::uint32_t DataWindow::Impl::newStoredRow()
{
    const auto r = std::uint32_t(status.size());
    for (auto &c : store) c.pushNull();
    status.push_back(std::uint8_t(ItemStatus::New));
    selected.push_back(0);
    return r;
}

size_t DataWindow::memoryUsage() const
{
    size_t n = 0;
    for (const auto &c : d->store)
        n += c.nums.capacity() * 8 + c.ids.capacity() * 4 + c.nulls.capacity() / 8 + c.pool.memory();
    n += (d->primary.capacity() + d->filtered.capacity() + d->deleted.capacity()) * 4;
    n += d->status.capacity() + d->selected.capacity();
    return n;
}

} // namespace rt
