#pragma once
// The FTP client of the backup upload windows: connect and log in, upload one file, disconnect.
//
// - Every call returns only when its work has ended, with 0 or a return code whose text
//   check_return_code gives (1009 a refused log-in, 2003 no server at the address, 1011 a
//   folder that takes no file, 5002 a full folder ...). A failure is also reported through
//   onException before the failing call returns.
// - Every wait on the server is bounded: the connection, each answer of the server and a
//   transfer that stops moving all end in a failure (2007 when the time ran out).
// - onConnected tells the outcome of connect(); onProgress the bytes sent so far during
//   putfile().
#include <QString>
#include <functional>
#include <memory>

class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // Seconds the client waits for the connection, for one answer of the server, and for a
    // transfer that sends nothing.
    static constexpr long kConnectSeconds = 15;
    static constexpr long kAnswerSeconds = 30;
    static constexpr long kStalledSeconds = 60;

    // `host` is a host name or address, with ":port" when the server does not listen on 21.
    // `folder` is the remote folder the uploads of this connection go to. The log-in values
    // and the folder go to the server inside its commands, so a user name, password or folder
    // holding a carriage return or a line feed (a hand-edited daru.ini) would send commands of
    // its own: it is refused as a refused log-in (1009) before anything is sent.
    int connect(const QString &host, const QString &user, const QString &password, const QString &folder = QString());
    // Uploads the local file `local` under `remote`: a path from the server's root when it
    // begins with "/", else from the folder the log-in starts in. An existing file of that name
    // is replaced.
    int putfile(const QString &local, const QString &remote);
    void disconnect();
    bool isConnected() const;
    int lastCode() const { return last_; }

    std::function<void(int code, const QString &description)> onException;
    std::function<void(bool connected)> onConnected;
    std::function<void(long long bytes)> onProgress;

private:
    int fail(int code);
    struct Impl;
    std::unique_ptr<Impl> d;
    int last_ = 0;
};
