#include "support/program.h"

#include "app/mossgate.h"
#include "runtime/application.h"
#include "runtime/transaction.h"

namespace support {

::testing::AssertionResult program_starts(Harness &harness)
{
    rt::Transaction &sqlca = rt::sqlca();
    if (sqlca.isConnected()) {
        sqlca.rollback();
        sqlca.disconnect();
    }
    const size_t boxesBefore = harness.boxes().size();
    harness.start([] {
        the_application().create();
        the_application().open(QString());
    });
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (harness.boxes().size() != boxesBefore) {
        const Box &box = harness.boxes().back();
        result = ::testing::AssertionFailure() << "the start showed " << box.title.toStdString() << " / "
                                               << box.text.toStdString();
    } else if (!harness.is_open(QStringLiteral("w_login"))) {
        result = ::testing::AssertionFailure() << "the start opened no login window";
    }
    if (rt::Window *login = harness.window(QStringLiteral("w_login"))) rt::Close(login);
    if (sqlca.isConnected()) {
        sqlca.rollback();
        sqlca.disconnect();
    }
    return result;
}

} // namespace support
