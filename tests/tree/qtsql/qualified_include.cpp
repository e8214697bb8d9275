// Planted: the same reach with the header named through Qt's own include folder, which every Qt
// module shares. It compiles, and must not link: the runtime keeps the Qt SQL library to itself.
#include <QtSql/QSqlDatabase>

int main()
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("rt_transaction_0"));
    return db.commit() ? 0 : 1;
}
