#pragma once
// A database file built from the delivered resources/schema.sql and seed.sql, the way
// scripts/make-workdir builds the one a shop receives.
#include <QString>

namespace testdb {

// Creates `dir`/points from the delivered schema and rows; returns its path, or an empty
// string with the reason in `*error`.
QString makeDelivered(const QString &dir, QString *error = nullptr);

} // namespace testdb
