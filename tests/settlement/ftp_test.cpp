// The network backup windows against a local FTP server on 127.0.0.1: the upload delivers the
// file byte for byte under its name and ends the day's backup; a refused log-in, no server,
// a read-only folder and a full folder each give their failure and change no state.
#include "settlement_fixture.h"

#include "settlement/check_return_code.h"
#include "settlement/ftp_client.h"
#include "settlement/w_ezftp.h"
#include "settlement/w_ftp.h"
#include "support/files.h"
#include "support/waits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using settlementtest::DayEnd;

// pyftpdlib serving `root` on a free port of 127.0.0.1 (tests/settlement/ftp_server.py).
class FtpServer {
public:
    explicit FtpServer(const QString &root)
    {
        server_.setProgram(QStringLiteral("/usr/bin/python3"));
        server_.setArguments({QStringLiteral(POINTS_SOURCE_DIR "/tests/settlement/ftp_server.py"), root});
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start();
        // Far longer than it takes to start, stretched as every bounded wait is.
        const QDeadlineTimer started(support::wait_ms(30000));
        if (!server_.waitForStarted(int(started.remainingTime()))) return;
        // The server says its port once it accepts connections.
        while (port_ == 0 && !started.hasExpired()) {
            if (!server_.canReadLine()) {
                server_.waitForReadyRead(300);
                continue;
            }
            const QByteArray line = server_.readLine().trimmed();
            if (line.startsWith("port ")) port_ = line.mid(5).toInt();
        }
    }
    ~FtpServer()
    {
        server_.kill();
        server_.waitForFinished(support::wait_ms(5000));
    }
    int port() const { return port_; }
    // What the server said on its error channel (why it did not start).
    QString errors() { return QString::fromUtf8(server_.readAllStandardError()); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    QProcess server_;
    int port_ = 0;
};

// A port of 127.0.0.1 where nothing listens.
int closed_port()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

class Upload : public DayEnd {
protected:
    void SetUp() override
    {
        DayEnd::SetUp();
        root = harness.path("ftproot");
        QDir().mkpath(root + "/bak");
        server = std::make_unique<FtpServer>(root);
        ASSERT_NE(server->port(), 0) << "the local FTP server did not start: " << server->errors().toStdString();
        set_state("f");
        setup(server->address(), "shop", "secret", "/bak");
    }
    void setup(const QString &host, const QString &user, const QString &password, const QString &dir)
    {
        set_ini("FTP Setup", "FTP ServerName", host);
        set_ini("FTP Setup", "UserName", user);
        set_ini("FTP Setup", "PassWord", password);
        set_ini("FTP Setup", "DestDir", dir);
    }
    QString root;
    std::unique_ptr<FtpServer> server;
};

// The copy of the database goes to DestDir + "/" + date + state + ".bak" byte for byte; the
// day's backup ends ('f' becomes '0'); the button then closes the window. The settings come
// from the working folder's daru.ini wherever the current folder is.
TEST_F(Upload, TheBackupArrivesByteForByteAndEndsTheDaysBackup)
{
    auto &w = harness.open<w_ezftp>();
    EXPECT_EQ(w.st_1.Text(), "点击“备份按钮”进行网络备份");
    ASSERT_TRUE(QDir::setCurrent(harness.path("data")));
    harness.answer_next("备份数据库", rt::Ok);
    w.cb_2.click();
    ASSERT_TRUE(QDir::setCurrent(current_dir));
    EXPECT_EQ(w.st_1.Text(), "文件传输成功！");
    EXPECT_EQ(last_box(), "备份数据库 / 备份数据库文件成功!");
    const QByteArray sent = support::readFile(g_dbname + "_bak");
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(support::readFile(root + "/bak/2012-06-23f.bak"), sent);
    EXPECT_EQ(support::committedValue(root + "/bak/2012-06-23f.bak", "select jdbz from xtcs"), "f");
    EXPECT_EQ(state(), "0");
    EXPECT_EQ(g_srtx, "0");
    EXPECT_EQ(w.cb_2.Text(), "关   闭");
    w.cb_2.click();
    EXPECT_FALSE(harness.is_open("w_ezftp"));

    // Not due any more: the next upload changes no state and shows no box.
    auto &v = harness.open<w_ezftp>();
    v.cb_2.click();
    EXPECT_EQ(v.st_1.Text(), "文件传输成功！");
    EXPECT_TRUE(QFile::exists(root + "/bak/2012-06-230.bak"));
    EXPECT_EQ(state(), "0");
}

// Each failure shows its status, and the client reports its return code and text; the state
// stays 'f', no box, and the button closes next.
TEST_F(Upload, EveryFailureIsToldAndChangesNoState)
{
    struct Case {
        const char *what, *user, *password;
        bool server;
        const char *status;
        int code;
        const char *text;
    } cases[] = {
        {"refused log-in", "shop", "wrong", true, "网络服务器连接错误！", 1009, "Server Rejects User ID & Password"},
        {"no server", "shop", "secret", false, "网络服务器连接错误！", 2003, "Error During Connection"},
        {"read-only folder", "ro", "secret", true, "文件传输错误！", 1011, "Host Refused The Transfer"},
        {"full folder", "full", "secret", true, "文件传输错误！", 5002, "Insufficient Free Resources"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setup(c.server ? server->address() : QStringLiteral("127.0.0.1:%1").arg(closed_port()), c.user, c.password,
              "/bak");
        harness.clear_boxes();
        auto &w = harness.open<w_ezftp>();
        w.cb_2.click();
        EXPECT_EQ(w.st_1.Text(), c.status);
        EXPECT_EQ(w.ole_1.lastCode(), c.code);
        EXPECT_EQ(check_return_code(w.ole_1.lastCode()), c.text);
        EXPECT_TRUE(harness.boxes().empty());
        EXPECT_EQ(w.cb_2.Text(), "关   闭");
        EXPECT_FALSE(QFile::exists(root + "/bak/2012-06-23f.bak"));
        EXPECT_EQ(state(), "f");
        EXPECT_EQ(g_srtx, "f");
        w.cb_2.click();
        EXPECT_FALSE(harness.is_open("w_ezftp"));
    }
}

// A log-in value holding a line break would carry commands of its own to the server (here
// one that deletes a file): the client refuses a user name, password or folder with a
// carriage return or a line feed before it connects, as a refused log-in.
TEST_F(Upload, TheClientRefusesLogInValuesHoldingALineBreakBeforeConnecting)
{
    const QByteArray kept("kept");
    const struct {
        const char *what, *user, *password, *folder;
    } values[] = {
        {"user name", "shop\r\nPASS secret\r\nDELE /bak/keep.bak", "secret", "/bak"},
        {"password", "shop", "secret\r\nDELE /bak/keep.bak", "/bak"},
        {"password, line feed", "shop", "secret\nDELE /bak/keep.bak", "/bak"},
        {"password, carriage return", "shop", "secret\rDELE /bak/keep.bak", "/bak"},
        {"folder", "shop", "secret", "/bak\r\nDELE /bak/keep.bak"},
    };
    for (const auto &v : values) {
        SCOPED_TRACE(v.what);
        ASSERT_TRUE(support::writeFile(root + "/bak/keep.bak", kept));
        FtpClient client;
        std::vector<int> exceptions;
        std::vector<bool> connected;
        client.onException = [&](int code, const QString &) { exceptions.push_back(code); };
        client.onConnected = [&](bool on) { connected.push_back(on); };
        EXPECT_EQ(client.connect(server->address(), v.user, v.password, v.folder), 1009);
        EXPECT_FALSE(client.isConnected());
        EXPECT_EQ(exceptions, std::vector<int>{1009});
        EXPECT_EQ(connected, std::vector<bool>{false});
        client.disconnect();
        EXPECT_EQ(support::readFile(root + "/bak/keep.bak"), kept);
    }
}

// A daru.ini edited by hand can hold a carriage return inside a value: both windows take
// their folder to the client with the log-in values, and such a value ends the attempt as a
// refused log-in, with no upload and no change of state.
TEST_F(Upload, BothWindowsEndAnAttemptWithALineBreakInALogInValueAsARefusedLogIn)
{
    ASSERT_TRUE(support::writeFile(harness.path("data/zavezi.mdb"), "data"));
    const struct {
        const char *what, *key;
    } keys[] = {{"user name", "UserName=shop"}, {"password", "PassWord=secret"}, {"folder", "DestDir=/bak"}};
    const QByteArray ini = support::readFile(ini_file);
    for (const auto &k : keys) {
        SCOPED_TRACE(k.what);
        QByteArray edited = ini;
        ASSERT_TRUE(edited.contains(k.key));
        edited.replace(k.key, QByteArray(k.key) + "\rx");
        ASSERT_TRUE(support::writeFile(ini_file, edited));
        auto &e = harness.open<w_ezftp>();
        e.cb_2.click();
        EXPECT_EQ(e.st_1.Text(), "网络服务器连接错误！");
        EXPECT_EQ(e.ole_1.lastCode(), 1009);
        rt::Close(&e);
        auto &f = harness.open<w_ftp>();
        f.cb_1.click();
        EXPECT_EQ(f.sle_1.Text(), "连接失败！");
        EXPECT_EQ(f.ole_1.lastCode(), 1009);
        rt::Close(&f);
        EXPECT_EQ(QDir(root + "/bak").entryList(QDir::Files), QStringList());
        EXPECT_EQ(state(), "f");
        EXPECT_TRUE(harness.boxes().empty());
    }
}

// A copy of the database that cannot be made stops the attempt before any connection.
TEST_F(Upload, ACopyThatCannotBeMadeIsToldAndChangesNoState)
{
    g_dbname = harness.path("data/missing");
    auto &w = harness.open<w_ezftp>();
    w.cb_2.click();
    EXPECT_EQ(w.st_1.Text(), "拷贝文件失败!");
    EXPECT_FALSE(w.ole_1.isConnected());
    EXPECT_EQ(QDir(root + "/bak").entryList(QDir::Files), QStringList());
    EXPECT_EQ(state(), "f");
    EXPECT_EQ(g_srtx, "f");
    EXPECT_EQ(w.cb_2.Text(), "关   闭");
}

// w_ftp uploads the prepared file of the data folder into DestDir under date + state +
// ".test", showing the bytes sent; a missing file or a failed log-in changes no state.
TEST_F(Upload, TheSecondWindowUploadsThePreparedFileToThePreparedFolder)
{
    QByteArray bytes(100000, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    auto &m = harness.open<w_ftp>();
    m.cb_1.click();
    EXPECT_EQ(m.sle_1.Text(), "文件不存在!");
    EXPECT_EQ(m.cb_1.Text(), "关    闭");
    EXPECT_TRUE(m.cb_1.Enabled());
    EXPECT_EQ(state(), "f");
    m.cb_1.click();
    EXPECT_FALSE(harness.is_open("w_ftp"));

    ASSERT_TRUE(support::writeFile(harness.path("data/zavezi.mdb"), bytes));
    setup(server->address(), "shop", "wrong", "/bak");
    auto &f = harness.open<w_ftp>();
    f.cb_1.click();
    EXPECT_EQ(f.sle_1.Text(), "连接失败！");
    EXPECT_EQ(state(), "f");
    rt::Close(&f);

    setup(server->address(), "shop", "secret", "/bak");
    auto &w = harness.open<w_ftp>();
    harness.answer_next("备份数据库", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(w.sle_1.Text(), "传输完毕！");
    EXPECT_EQ(support::readFile(root + "/bak/2012-06-23f.test"), bytes);
    EXPECT_EQ(last_box(), "备份数据库 / 备份数据库文件成功!");
    EXPECT_EQ(state(), "0");
    EXPECT_EQ(g_srtx, "0");
}

} // namespace

namespace {

// The client on its own: an upload before a connection is refused as "User Is Not Connected";
// during an upload it reports the bytes sent, up to the whole file; a name with blanks and
// Chinese characters arrives as given.
TEST_F(Upload, TheClientReportsTheBytesSentAndRefusesAnUploadWithoutConnection)
{
    const QByteArray bytes(300000, 'x');
    ASSERT_TRUE(support::writeFile(harness.path("data/send.bin"), bytes));
    FtpClient client;
    std::vector<int> exceptions;
    client.onException = [&](int code, const QString &) { exceptions.push_back(code); };
    EXPECT_EQ(client.putfile(harness.path("data/send.bin"), "/bak/x"), 1003);
    EXPECT_EQ(check_return_code(client.lastCode()), "User Is Not Connected");
    long long sent = 0;
    client.onProgress = [&](long long n) { sent = n; };
    ASSERT_EQ(client.connect(server->address(), "shop", "secret"), 0);
    EXPECT_EQ(client.putfile(harness.path("data/send.bin"), "/bak/备份 一.bak"), 0);
    EXPECT_EQ(sent, bytes.size());
    EXPECT_EQ(support::readFile(root + "/bak/备份 一.bak"), bytes);
    EXPECT_EQ(exceptions, std::vector<int>{1003});
}

} // namespace
