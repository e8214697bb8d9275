/*
 * Simulates a card reader on a pseudo-terminal: the constructor opens both ends in raw mode, and
 * start runs serve on a thread that reads command lines from the master end. The state shared by
 * commands and the test's setters is guarded by mutex_, and handle, answer_pending and reply run
 * only with it held. A READ or WRITE is kept in pending_ and answered on a later poll once a card
 * is present or a failure is armed.
 */
#include "cardsim.h"

#include "card/serial_line.h"

#include <QFile>
#include <stdexcept>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

CardSim::CardSim(int family) : family_(family)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("cardsim: no pseudo-terminal");
    device_ = QFile::decodeName(::ptsname(master_));
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) throw std::runtime_error("cardsim: the terminal's device does not open");
    // Raw mode turns off echo and line editing, so bytes pass unchanged between the program and
    // the simulator.
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
}

CardSim::~CardSim()
{
    stop();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

void CardSim::start()
{
    // A second start while the thread runs does nothing; stopping_ is cleared so a start after
    // stop serves again.
    if (thread_.joinable()) return;
    stopping_ = false;
    thread_ = std::thread([this] { serve(); });
}

void CardSim::stop()
{
    // serve checks the flag after each receive, so the join returns once the current wait ends.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

void CardSim::present(const QString &track)
{
    std::lock_guard lock(mutex_);
    card_ = track;
}

void CardSim::remove_card()
{
    std::lock_guard lock(mutex_);
    card_.reset();
}

void CardSim::set_silent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void CardSim::fail_next_swipe()
{
    std::lock_guard lock(mutex_);
    fail_next_ = true;
}

std::optional<QString> CardSim::card() const
{
    std::lock_guard lock(mutex_);
    return card_;
}

QStringList CardSim::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

QStringList CardSim::sent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

void CardSim::serve()
{
    reader::LineChannel line(master_);
    while (!stopping_) {
        // A poll without a command retries the waiting READ or WRITE, so a card presented later is
        // answered.
        if (auto command = line.receive(50)) {
            std::lock_guard lock(mutex_);
            handle(*command);
        } else {
            std::lock_guard lock(mutex_);
            answer_pending();
        }
    }
}

void CardSim::handle(const QByteArray &command)
{
    received_ << QString::fromUtf8(command);
    event(QStringLiteral("<- ") + QString::fromUtf8(command));
    if (silent_) return;
    // Any new command drops the waiting one, even an unknown command; a silent reader records the
    // command but keeps what was waiting.
    pending_.reset();
    if (command == "HELLO") {
        reply("READER " + QByteArray::number(family_));
    } else if (command == "READ 1" || command == "READ 2" || command == "READ 3"
               || (command.startsWith("WRITE ") && command.size() >= 7
                   && command[6] >= '1' && command[6] <= '3'
                   && (command.size() == 7 || command[7] == ' '))) {
        // "WRITE n" qualifies only with n from 1 to 3 followed by the end or a space: "WRITE 2
        // ;12?" is kept, "WRITE 4" gets "no such track".
        pending_ = command;
        answer_pending();
    } else if (command.startsWith("READ ") || command.startsWith("WRITE ")) {
        reply("FAIL no such track");
    } else {
        reply("FAIL unknown command");
    }
}

// A READ or WRITE is answered as soon as a card is at the reader.
void CardSim::answer_pending()
{
    // With a failure armed, a waiting command is answered even without a card.
    if (!pending_ || silent_ || (!card_ && !fail_next_)) return;
    const QByteArray command = *pending_;
    pending_.reset();
    if (fail_next_) {
        fail_next_ = false;
        reply("FAIL card not readable");
    } else if (command.startsWith("READ")) {
        reply("TRACK " + card_->toUtf8());
    } else {
        // The new track starts after "WRITE n " (8 bytes): "WRITE 1 ;99?" stores ";99?", a bare
        // "WRITE 1" stores an empty track.
        card_ = QString::fromUtf8(command.mid(8));
        reply("DONE");
    }
}

void CardSim::reply(const QByteArray &line)
{
    reader::LineChannel(master_).send(line, 1000);
    sent_ << QString::fromUtf8(line);
    event(QStringLiteral("-> ") + QString::fromUtf8(line));
}

void CardSim::event(const QString &text)
{
    // Runs with mutex_ held on the reader's thread, so a handler must not call card(), received()
    // or sent().
    if (on_event) on_event(text);
}
