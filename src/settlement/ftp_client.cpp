/*
 * Wraps one libcurl easy handle that logs in to an FTP server, uploads files and is then released.
 * connect() checks the log-in values, creates the handle and performs a request that only logs in.
 * putfile() reuses that handle with fresh options for one upload, and disconnect() frees it.
 * Failures pass through fail(), which records the code and calls onException before the public
 * call returns. return_code turns each libcurl outcome into the codes that check_return_code
 * describes.
 */
#include "settlement/ftp_client.h"

#include "settlement/check_return_code.h"

#include <QFile>
#include <QUrl>
#include <curl/curl.h>

#include <cstdio>

namespace {

// The return code of a failed transfer, from libcurl's outcome and the server's last answer.
int return_code(CURLcode rc, long answer)
{
    // Several libcurl outcomes share one code; for example, CURLE_SEND_ERROR and CURLE_RECV_ERROR
    // both give 2005. Any outcome not listed gives 3001, "Unexpected Answer".
    switch (rc) {
    case CURLE_OK: return 0;
    case CURLE_URL_MALFORMAT: return 1000;
    case CURLE_LOGIN_DENIED: return 1009;
    case CURLE_COULDNT_RESOLVE_HOST: return 2001;
    case CURLE_GOT_NOTHING: return 2002;
    case CURLE_COULDNT_CONNECT: return 2003;
    case CURLE_WEIRD_SERVER_REPLY: return 2004;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return 2005;
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT: return 2006;
    case CURLE_OPERATION_TIMEDOUT: return 2007;
    case CURLE_FTP_COULDNT_SET_TYPE: return 3002;
    case CURLE_QUOTE_ERROR: return 3003;
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT: return 3005;
    case CURLE_READ_ERROR: return 1004;
    case CURLE_REMOTE_ACCESS_DENIED: return 1011;
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_OUT_OF_MEMORY: return 5002;
    case CURLE_ABORTED_BY_CALLBACK: return -1;
    // For a refused upload, the server's last reply decides: 452 or 552 gives 5002 and 550 gives
    // 1011. Any other reply gives 1008, including 0 when no reply was read.
    case CURLE_UPLOAD_FAILED:
        // 452 and 552: no room left; 550: the folder takes no file.
        if (answer == 452 || answer == 552) return 5002;
        if (answer == 550) return 1011;
        return 1008;
    default: return 3001;
    }
}

// "ftp://host/" + the remote path, each part of it percent-encoded; a path from the root
// starts with an encoded "/", as FTP URLs name paths from the log-in folder otherwise.
QByteArray url_of(const QString &host, const QString &path)
{
    QByteArray url = "ftp://" + QUrl::toPercentEncoding(host, ":[]") + "/";
    QString rest = path;
    if (rest.startsWith(u'/')) {
        url += "%2F";
        rest.remove(0, 1);
    }
    return url + QUrl::toPercentEncoding(rest, "/");
}

// libcurl's read callback copies the next bytes of the open file. A return of 0 at end of file
// tells libcurl the upload is complete.
size_t read_file(char *buffer, size_t size, size_t count, void *file)
{
    return std::fread(buffer, size, count, static_cast<FILE *>(file));
}

} // namespace

struct FtpClient::Impl {
    CURL *curl = nullptr;
    QString host, user, password;
    bool connected = false;
    // The libcurl library is set up once for the run.
    static void global_init()
    {
        // A function-local static is initialised once, so curl_global_init runs only when the
        // first client is constructed.
        static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        (void)done;
    }
    // The settings of every request: the log-in and the bounds of every wait.
    void set_common()
    {
        // Resetting first drops the options of the previous request, such as NOBODY from connect
        // or UPLOAD from an earlier putfile. A low-speed limit of 1 byte per second over
        // kStalledSeconds means a transfer that sends nothing for 60 seconds ends as
        // CURLE_OPERATION_TIMEDOUT, which maps to 2007.
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kAnswerSeconds);
        curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, kAnswerSeconds * 1000L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    }
};

FtpClient::FtpClient() : d(std::make_unique<Impl>()) { Impl::global_init(); }

FtpClient::~FtpClient() { disconnect(); }

int FtpClient::fail(int code)
{
    last_ = code;
    if (onException) onException(code, check_return_code(code));
    return code;
}

namespace {

bool breaks_a_line(const QString &value) { return value.contains(u'\r') || value.contains(u'\n'); }

} // namespace

int FtpClient::connect(const QString &host, const QString &user, const QString &password, const QString &folder)
{
    // Any earlier handle is released first, so a second connect starts a fresh session.
    disconnect();
    if (breaks_a_line(user) || breaks_a_line(password) || breaks_a_line(folder)) {
        fail(1009);
        if (onConnected) onConnected(false);
        return last_;
    }
    d->host = host;
    d->user = user;
    d->password = password;
    d->curl = curl_easy_init();
    if (!d->curl) {
        fail(5002);
        if (onConnected) onConnected(false);
        return last_;
    }
    d->set_common();
    const QByteArray url = url_of(host, QString());
    curl_easy_setopt(d->curl, CURLOPT_URL, url.constData());
    // Log in only: no listing, no transfer. The connection stays open for putfile.
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
    // A blank host is never passed to libcurl; it is treated as a malformed URL, code 1000.
    const CURLcode rc = host.trimmed().isEmpty() ? CURLE_URL_MALFORMAT : curl_easy_perform(d->curl);
    long answer = 0;
    curl_easy_getinfo(d->curl, CURLINFO_RESPONSE_CODE, &answer);
    if (rc != CURLE_OK) {
        // The handle is freed before the failure is reported, so onException and
        // onConnected(false) already see isConnected() as false.
        disconnect();
        fail(return_code(rc, answer));
        if (onConnected) onConnected(false);
        return last_;
    }
    d->connected = true;
    last_ = 0;
    if (onConnected) onConnected(true);
    return 0;
}

int FtpClient::putfile(const QString &local, const QString &remote)
{
    if (!d->connected) return fail(1003);
    // The file is opened in binary mode so its bytes go out unchanged. The size found by seeking
    // to the end is then passed as INFILESIZE_LARGE.
    FILE *file = std::fopen(QFile::encodeName(local).constData(), "rb");
    if (!file) return fail(1004);
    std::fseek(file, 0, SEEK_END);
    const long long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);

    d->set_common();
    const QByteArray url = url_of(d->host, remote);
    curl_easy_setopt(d->curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->curl, CURLOPT_READFUNCTION, &read_file);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, file);
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    if (onProgress) {
        curl_easy_setopt(d->curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(d->curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(d->curl, CURLOPT_XFERINFOFUNCTION,
                         +[](void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) -> int {
                             static_cast<FtpClient *>(self)->onProgress(sent);
                             return 0;
                         });
    }
    const CURLcode rc = curl_easy_perform(d->curl);
    std::fclose(file);
    long answer = 0;
    curl_easy_getinfo(d->curl, CURLINFO_RESPONSE_CODE, &answer);
    if (rc != CURLE_OK) return fail(return_code(rc, answer));
    last_ = 0;
    return 0;
}

void FtpClient::disconnect()
{
    // This can run more than once, for example from the destructor after a failed connect, because
    // the pointer is cleared after cleanup.
    if (d->curl) curl_easy_cleanup(d->curl);
    d->curl = nullptr;
    d->connected = false;
}

bool FtpClient::isConnected() const { return d->connected; }
