#pragma once
// The card reader libraries: one interface per reader family, with the call shapes and result
// codes the card functions rely on, and the serial back end that stands behind both.
//
// Family 1 ("三晶、索利克") opens the port with a settings string, reads or writes, and closes:
//   Init_com(sett)       1 = port open, anything else an error code
//   Rcard(rdata, track)  1 = rdata holds the track; on failure rdata is left untouched
//   Wcard(wdata, track)  1 = written
//   close_com()          closes the port (harmless when it is not open)
// Family 2 ("金诚信71X系列") opens and closes the port inside each call:
//   readcard(port, track, data1, data2, model, cmto)   0 = data1 holds the track
//   writecard(port, track, data1, data2, model, cmto)  0 = data1 was written
//   cmto is the time in milliseconds to wait for a card; data2 is not used.
//
// The error codes below are the same for both families. None of them is 0 or 1, so the
// card-write window can pass a failure on as its flag without it reading as "no outcome" or
// "written".
#include <QString>
#include <memory>

class IccardLibrary {
public:
    virtual ~IccardLibrary() = default;
    virtual short Init_com(const QString &sett) = 0;           // 1 = port open
    virtual short Rcard(QString &rdata, short track) = 0;      // fills rdata with the track
    virtual short Wcard(QString &wdata, short track) = 0;      // 1 = written
    virtual void close_com() = 0;
};

class Ghc715Library {
public:
    virtual ~Ghc715Library() = default;
    // data1 receives (or holds) the track text; data2 is a spare buffer. 0 = done.
    virtual short readcard(short port, short track, QString &data1, QString &data2,
                           short model, short cmto) = 0;
    virtual short writecard(short port, short track, QString &data1, QString &data2,
                            short model, short cmto) = 0;
};

namespace reader {

// Success of the first family's calls, and of the second family's.
inline constexpr short iccard_ok = 1;
inline constexpr short ghc715_ok = 0;

enum Code : short {
    bad_settings = 2,   // settings string or port name that names no usable port and speed
    no_port = 3,        // the port's device cannot be opened
    timeout = 4,        // the reader did not answer in time (no reader, or no card swiped)
    wrong_answer = 5,   // the reader answered something else, or is of the other family
    card_failed = 6,    // the reader reports that the card could not be read or written
    port_closed = 7,    // Rcard or Wcard without an open port
    bad_track = 8,      // track number other than 1-3, or a text a track cannot hold
};

// How long a reader has to answer the greeting, and how long the first family waits for a
// card (its calls take no time of their own).
inline constexpr int hello_wait_ms = 1000;
inline constexpr int iccard_swipe_wait_ms = 5000;

// The machine's device for port COM<n>: the environment variable POINTS_COM<n> when it is
// set (for example POINTS_COM1=/dev/ttyUSB0, or the simulator's device), otherwise
// /dev/ttyS<n-1>. Empty for a port number below 1.
QString com_device(int port);

// The serial back ends of the two families. `swipe_wait_ms` is the first family's wait for a
// card.
std::unique_ptr<IccardLibrary> serial_iccard(int swipe_wait_ms = iccard_swipe_wait_ms);
std::unique_ptr<Ghc715Library> serial_ghc715();

} // namespace reader
