/*
 * Keeps the global functions in one map from lower-cased name to std::any, built on first use, so
 * definitions made during static initialisation find it ready.
 */
#include "runtime/functions.h"

#include <map>

namespace rt {

namespace {
std::map<QString, std::any> &table()
{
    static std::map<QString, std::any> t;
    return t;
}
} // namespace

namespace detail {

void storeFunction(const QString &name, std::any f)
{
    // An empty any erases the entry.
    if (!f.has_value()) table().erase(name.toLower());
    else table()[name.toLower()] = std::move(f);
}

const std::any *findFunction(const QString &name)
{
    auto it = table().find(name.toLower());
    return it == table().end() ? nullptr : &it->second;
}

} // namespace detail

bool functionExists(const QString &name) { return detail::findFunction(name) != nullptr; }

void resetFunctions()
{
    // The static copy is made on the first call only; every call restores that snapshot.
    static const std::map<QString, std::any> atLoad = table();
    table() = atLoad;
}

} // namespace rt
