#pragma once
// The writers' unbounded arrays: positions count from 1, assigning past the end grows the
// array, reading past the end gives the element type's empty value (null for references),
// and position 0 or below is the runtime's array-bounds error.
#include "runtime/runtimeerror.h"

#include <QString>
#include <vector>

template <class T>
class xls_array {
public:
    // Reads position `i`; past the end gives T{} and does not grow the array.
    T value(qint64 i) const
    {
        check(i);
        return i <= qint64(items_.size()) ? items_[size_t(i - 1)] : T{};
    }
    // The element at position `i` for assignment; grows the array up to `i`.
    T &at(qint64 i)
    {
        check(i);
        if (i > qint64(items_.size())) items_.resize(size_t(i));
        return items_[size_t(i - 1)];
    }
    // The highest position assigned so far.
    qint64 upperBound() const { return qint64(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    void clear() { items_.clear(); }

    typename std::vector<T>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T>::const_iterator end() const { return items_.end(); }

private:
    static void check(qint64 i)
    {
        if (i < 1)
            throw rt::RuntimeError(rt::RuntimeError::ArrayBounds,
                                   QStringLiteral("Array boundary exceeded: position %1").arg(i));
    }
    std::vector<T> items_;
};
