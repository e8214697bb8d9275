#pragma once
// Global functions reached by name. One deliverable defines a function under its name (the
// program defines "f_dw2excel"), the other looks it up by that name and calls it; neither links
// against the other's symbols.
//
//   rt::defineFunction<int(rt::DataWindow &)>("f_dw2excel", &f_dw2excel);
//   if (auto f = rt::function<int(rt::DataWindow &)>("f_dw2excel")) f(dw_1);
#include "runtime/runtimeerror.h"

#include <QString>
#include <any>
#include <functional>
#include <typeinfo>

namespace rt {

namespace detail {
void storeFunction(const QString &name, std::any f);
const std::any *findFunction(const QString &name);
} // namespace detail

// Defines (or replaces) the global function `name`. Names compare case-insensitively, as
// scripts write them in any case. An empty function removes the name.
template <class Sig>
void defineFunction(const QString &name, std::function<Sig> f)
{
    detail::storeFunction(name, f ? std::any(std::move(f)) : std::any());
}

// The function called `name`, or an empty function when none is defined. Asking for it with a
// different signature than it was defined with is a programming error and throws.
template <class Sig>
std::function<Sig> function(const QString &name)
{
    const std::any *a = detail::findFunction(name);
    if (!a || !a->has_value()) return {};
    if (const auto *f = std::any_cast<std::function<Sig>>(a)) return *f;
    throw RuntimeError(RuntimeError::BadArgument,
                       QStringLiteral("global function %1 called with the wrong arguments").arg(name));
}

bool functionExists(const QString &name);
// Tests: the first call remembers the functions defined while the libraries loaded; every call
// puts the table back to them.
void resetFunctions();

// Defines a function when a library loads: static rt::FunctionRegistration<int(X&)> r("f", f);
template <class Sig>
struct FunctionRegistration {
    FunctionRegistration(const QString &name, std::function<Sig> f) { defineFunction<Sig>(name, std::move(f)); }
};

} // namespace rt
