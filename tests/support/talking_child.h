#pragma once
// Another program on the database file as a child process the test talks with, a line at a
// time, through two pipes: it tells what it saw and stops at a step until the test's word comes.
// Every wait for a line is bounded (line_wait_ms): a program that never reaches its step fails
// the test instead of hanging it.
//
//   support::Child other([](support::Talk &test) {
//       ...                                  // its first step
//       test.say("holds its save");
//       if (test.hear() != "commit") return 1;
//       ...
//       return 0;
//   });
//   ASSERT_EQ(other.talk().hear(), "holds its save");
//   other.talk().say("commit");
//
// No connection may cross the fork (SQLite keeps its view of the file's locks per process):
// the test closes its own before it starts a child. Nor may a running thread of Qt's pool (the
// one that draws pictures): the child would count it as its own and wait for it forever when it
// paints, so the pool's work is finished before the fork.
#include "support/waits.h"

#include <QByteArray>
#include <QList>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace support {

// How long a line is waited for: far longer than any step of the programs takes, on a machine
// several times slower too; stretched as every bounded wait is (support/waits.h).
constexpr int kLineWaitMs = 20000;
inline int line_wait_ms() { return wait_ms(kLineWaitMs); }

// One side of the talk: lines out, lines in.
class Talk {
public:
    Talk() = default;
    Talk(int in, int out) : in_(in), out_(out) {}

    // Sends one line (without a newline in it); false when the other side has ended.
    bool say(const QByteArray &line) const
    {
        const QByteArray bytes = line + '\n';
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(out_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }
    // The next line; "<silent>" when none came within `ms`, "<ended>" when the other side
    // ended without another line.
    QByteArray hear(int ms = line_wait_ms())
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const qsizetype end = buffer_.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = buffer_.left(end);
                buffer_.remove(0, end + 1);
                return line;
            }
            if (ended_) return QByteArrayLiteral("<ended>");
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (!take(int(std::max<long long>(0, left.count()))) && !ended_) return QByteArrayLiteral("<silent>");
        }
    }
    // Every whole line that has come and was not heard yet, without waiting.
    QList<QByteArray> heard()
    {
        while (take(0)) {}
        QList<QByteArray> lines;
        for (qsizetype end; (end = buffer_.indexOf('\n')) >= 0; buffer_.remove(0, end + 1)) lines << buffer_.left(end);
        return lines;
    }
    // The other side has ended and every line it said has come.
    bool ended() const { return ended_; }
    // The descriptor lines come in on (to wait for several talks at once with poll).
    int in() const { return in_; }
    int out() const { return out_; }
    void close()
    {
        for (int *fd : {&in_, &out_})
            if (*fd >= 0) ::close(std::exchange(*fd, -1));
    }

private:
    // Reads what comes within `ms`; false when nothing came.
    bool take(int ms)
    {
        if (ended_ || in_ < 0) return false;
        pollfd p{in_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        char bytes[4096];
        const ssize_t n = ::read(in_, bytes, sizeof bytes);
        if (n <= 0) {
            ended_ = true;
            return false;
        }
        buffer_.append(bytes, n);
        return true;
    }
    int in_ = -1;
    int out_ = -1;
    QByteArray buffer_;
    bool ended_ = false;
};

class Child {
public:
    // Runs `body` in a child process with its side of the talk; the child ends with body's
    // result, through _exit: nothing of the test's (its working folder above all) is taken
    // down there.
    explicit Child(const std::function<int(Talk &)> &body)
    {
        // A word to a child that has ended fails (say gives false) instead of ending the test.
        std::signal(SIGPIPE, SIG_IGN);
        QThreadPool::globalInstance()->waitForDone();
        int down[2], up[2];
        if (::pipe(down) != 0) return;
        if (::pipe(up) != 0) {
            ::close(down[0]);
            ::close(down[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            ::close(down[1]);
            ::close(up[0]);
            // The test's ends of the other children's talks: a child that held one would keep
            // another from seeing the test's side end.
            for (int fd : testEnds()) ::close(fd);
            Talk test(down[0], up[1]);
            int result = 3;
            try {
                result = body(test);
            } catch (...) {}
            _exit(result);
        }
        ::close(down[0]);
        ::close(up[1]);
        talk_ = Talk(up[0], down[1]);
        testEnds().insert(up[0]);
        testEnds().insert(down[1]);
    }
    ~Child() { stop(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    Talk &talk() { return talk_; }
    // Stops it (SIGKILL, when it still runs) and gives every line it said that was not heard.
    QList<QByteArray> stop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            pid_ = -1;
        }
        const QList<QByteArray> rest = talk_.heard();
        testEnds().erase(talk_.in());
        testEnds().erase(talk_.out());
        talk_.close();
        return rest;
    }

private:
    static std::set<int> &testEnds()
    {
        static std::set<int> ends;
        return ends;
    }
    pid_t pid_ = -1;
    int status_ = -1;
    Talk talk_;
};

} // namespace support
