#pragma once
// A card reader of either family on a pseudo-terminal, speaking the line protocol of the
// program's serial back end (src/card/serial_reader.cpp). The program opens the terminal's
// device as if it were the reader's serial port.
//
//   CardSim sim(1);                          // a reader of the first family
//   qputenv("POINTS_COM1", sim.device().toLocal8Bit());
//   sim.present(";0000001001000123=3012...?");
//   sim.start();                             // answers in a thread of its own
//
// The card stays at the reader until it is removed: every READ answers with its track and
// every WRITE replaces its track. Without a card a READ or WRITE waits until one is presented
// (the program gives up after its own wait). A silent reader answers nothing at all.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class CardSim {
public:
    explicit CardSim(int family);   // throws std::runtime_error when no terminal can be made
    ~CardSim();
    CardSim(const CardSim &) = delete;
    CardSim &operator=(const CardSim &) = delete;

    // The device the program opens (/dev/pts/N).
    QString device() const { return device_; }
    int family() const { return family_; }

    void start();
    void stop();

    void present(const QString &track);
    void remove_card();
    void set_silent(bool silent);
    // The next swipe fails: READ and WRITE answer FAIL once.
    void fail_next_swipe();

    // The track on the card at the reader (empty without a card).
    std::optional<QString> card() const;
    // Every command line received, in order.
    QStringList received() const;
    // Every answer sent, in order.
    QStringList sent() const;

    // Called from the reader's thread with one line for a person: what came and what went.
    std::function<void(const QString &)> on_event;

private:
    void serve();
    void handle(const QByteArray &line);
    void answer_pending();
    void reply(const QByteArray &line);
    void event(const QString &text);

    int family_;
    int master_ = -1;
    int slave_ = -1;   // held open so that the line stays up between the program's accesses
    QString device_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    std::optional<QString> card_;
    bool silent_ = false;
    bool fail_next_ = false;
    std::optional<QByteArray> pending_;   // a READ or WRITE waiting for a card
    QStringList received_;
    QStringList sent_;
};
