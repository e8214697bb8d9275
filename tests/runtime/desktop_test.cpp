#include "runtime/desktop.h"
#include "support/harness.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A workbook that no application of the desktop opens is reported as not opened, so the
// operator is told instead of waiting for a window that never comes.
TEST(Desktop, AFileNoApplicationOpensIsNotOpened)
{
    support::app();
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) GTEST_SKIP() << "no xdg-mime";
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QByteArray dir = empty.path().toLocal8Bit();
    const char *vars[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    QByteArray saved[4];
    for (int i = 0; i < 4; ++i) {
        saved[i] = qgetenv(vars[i]);
        qputenv(vars[i], dir);
    }
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_FALSE(rt::openWithDefaultApplication(empty.filePath(QStringLiteral("report.xls"))));
    for (int i = 0; i < 4; ++i) {
        if (saved[i].isNull()) qunsetenv(vars[i]);
        else qputenv(vars[i], saved[i]);
    }
    if (!desktop.isNull()) qputenv("XDG_CURRENT_DESKTOP", desktop);
}
