/*
 * Starts the application on the harness's working folder and reports what an operator would see at
 * the start. Boxes are non-strict during the start, so a refusal box is recorded rather than
 * failing the test. Any connection is rolled back and dropped both before and after the start.
 */
#include "support/program.h"

#include "app/mossgate.h"
#include "runtime/application.h"
#include "runtime/transaction.h"

namespace support {

::testing::AssertionResult program_starts(Harness &harness)
{
    const QString shown = what_the_start_shows(harness);
    if (shown.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the start showed " << shown.toStdString();
}

QString what_the_start_shows(Harness &harness)
{
    rt::Transaction &sqlca = rt::sqlca();
    if (sqlca.isConnected()) {
        sqlca.rollback();
        sqlca.disconnect();
    }
    const size_t boxesBefore = harness.boxes().size();
    harness.strict_boxes(false);
    harness.start([] {
        the_application().create();
        the_application().open(QString());
    });
    harness.strict_boxes(true);
    QString shown;
    // A box is noticed by the recorded count growing. Only the last new box is reported, and a box
    // wins over a missing login window.
    if (harness.boxes().size() != boxesBefore) {
        const Box &box = harness.boxes().back();
        shown = box.title + QStringLiteral(" / ") + box.text;
    } else if (!harness.is_open(QStringLiteral("w_login"))) {
        shown = QStringLiteral("no login window");
    }
    if (rt::Window *login = harness.window(QStringLiteral("w_login"))) rt::Close(login);
    if (sqlca.isConnected()) {
        sqlca.rollback();
        sqlca.disconnect();
    }
    return shown;
}

} // namespace support
