#pragma once
// Lines of text over a serial port (or the simulator's pseudo-terminal), with every wait
// bounded: a reader that never answers ends a call with a time-out, never with a hang.
#include <QByteArray>
#include <QString>
#include <optional>

namespace reader {

struct LineSettings {
    int baud = 9600;
    char parity = 'N';   // 'N', 'E' or 'O'
    int data_bits = 8;   // 7 or 8
    int stop_bits = 1;   // 1 or 2
};

// Reads a settings string "port,speed,parity,data bits,stop bits" (1,9600,N,8,1). False for
// any other text, "error" included.
bool parse_settings(const QString &sett, int &port, LineSettings &settings);

// One conversation over an open file descriptor (not owned). Lines end in "\n"; a "\r" before
// it is dropped.
class LineChannel {
public:
    explicit LineChannel(int fd = -1) : fd_(fd) {}
    void attach(int fd) { fd_ = fd; buffer_.clear(); }
    int fd() const { return fd_; }
    // Sends `line` and its end; false when it cannot be sent within `wait_ms`.
    bool send(const QByteArray &line, int wait_ms);
    // The next line, or nothing when none is complete within `wait_ms` (or the line is
    // closed). A line longer than max_line is dropped.
    std::optional<QByteArray> receive(int wait_ms);
    // Drops whatever arrived and was not read yet (answers that came after a time-out).
    void discard_input();

    static constexpr int max_line = 4096;

private:
    std::optional<QByteArray> take_line();
    int fd_;
    QByteArray buffer_;
};

// A serial device opened for one access, in raw mode with the given settings.
class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort() { close(); }
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // 0 when open; otherwise reader::no_port (device missing or refused) or
    // reader::bad_settings (settings the device does not take).
    short open(const QString &device, const LineSettings &settings);
    void close();
    bool is_open() const { return fd_ >= 0; }
    LineChannel &line() { return line_; }

private:
    int fd_ = -1;
    LineChannel line_;
};

// Sets a speed that has no constant of its own (3600 bits per second); false if refused.
bool set_custom_speed(int fd, int baud);

} // namespace reader
