// The simulator as a person runs it: the tool on a pseudo-terminal behind a link, with its
// card built from the settings file and changed by a command on its standard input.
#include "core/outside.h"
#include "card/card_track.h"
#include "card/reader_access.h"
#include "card_fixture.h"
#include "support/waits.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

namespace {

using cardtest::CardFiles;

TEST_F(CardFiles, TheSimulatorToolServesTheProgramsReads)
{
    write_card_section(QStringLiteral("SHOP_CODE=0000001\r\nBATCH_NO=001\r\nVAL_DATE=3012\r\nTYPE=%1\r\n"
                                      "SERIAL=COM1\r\nBAUDRATE=9600\r\nTRACK=2\r\n").arg(reader_family_1));
    const QString link = harness.path("com1");
    // Every wait on the tool: far longer than it takes, stretched as every bounded wait is.
    const int waitMs = support::wait_ms(5000);
    QProcess tool;
    tool.start(QStringLiteral(POINTS_BINARY_DIR "/bin/cardsim"),
               {"--family", "1", "--link", link, "--ini", ini_file, "--card", "000001"});
    ASSERT_TRUE(tool.waitForStarted(waitMs));
    ASSERT_TRUE(tool.waitForReadyRead(waitMs));
    EXPECT_TRUE(tool.readLine().startsWith("reader of family 1 on /dev/"));
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    qputenv("POINTS_COM1", link.toLocal8Bit());

    v_set = get_port();
    EXPECT_EQ(read_card(), creat_cardno("000001"));

    tool.write("swipe 000002\n");
    tool.waitForBytesWritten(waitMs);
    const QString second = creat_cardno("000002");
    QString track;
    for (QDeadlineTimer deadline(waitMs); !deadline.hasExpired() && track != second;) track = read_card();
    EXPECT_EQ(track, second);

    tool.write("quit\n");
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(waitMs));
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(link));
    qunsetenv("POINTS_COM1");
}

} // namespace
