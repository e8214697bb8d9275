// Planted: code outside the runtime that reaches the program's one connection through Qt SQL,
// by its name, and commits every window's work through it. It must not build: the runtime
// keeps Qt SQL to itself.
#include <QSqlDatabase>

int main()
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("rt_transaction_0"));
    return db.commit() ? 0 : 1;
}
