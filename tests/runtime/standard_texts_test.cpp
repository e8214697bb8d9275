/*
 * Checks that after rt::useChineseStandardTexts the standard message-box buttons and the calendar
 * read in Chinese. Mnemonic marks such as '&' and suffixes like '(Y)' are stripped before
 * comparing the button texts.
 */
#include "runtime/application.h"
#include "support/harness.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLocale>
#include <QMessageBox>
#include <gtest/gtest.h>

// The message boxes' buttons and the calendar read in the operator's language.
TEST(StandardTexts, BoxButtonsAndCalendarReadChinese)
{
    support::app();
    ASSERT_TRUE(rt::useChineseStandardTexts()) << "Qt's Chinese texts are not installed";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    const std::pair<QMessageBox::StandardButton, const char *> cases[] = {
        {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}};
    for (auto [button, text] : cases)
        EXPECT_EQ(box.button(button)->text().remove(QLatin1Char('&')).remove(QStringLiteral("(Y)"))
                      .remove(QStringLiteral("(N)")).remove(QStringLiteral("(O)")).remove(QStringLiteral("(C)")),
                  QString::fromUtf8(text));
    QCalendarWidget calendar;
    // monthName(1) is January, so this shows the calendar's locale is Chinese.
    EXPECT_EQ(calendar.locale().monthName(1), QStringLiteral("一月"));
}

