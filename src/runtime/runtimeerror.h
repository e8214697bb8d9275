#pragma once
// The runtime errors a script does not catch itself (null object, array bounds, division by
// zero, a number beyond its type's range): one exception type, caught where the system's entry points catch them.
#include <QString>
#include <stdexcept>

namespace rt {

class RuntimeError : public std::runtime_error {
public:
    enum Kind { NullObject, ArrayBounds, DivideByZero, BadArgument, Other, Overflow };
    RuntimeError(Kind kind, const QString &what)
        : std::runtime_error(what.toStdString()), kind_(kind) {}
    Kind kind() const { return kind_; }
    QString text() const { return QString::fromStdString(what()); }
private:
    Kind kind_;
};

} // namespace rt
