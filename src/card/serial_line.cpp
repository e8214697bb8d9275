/*
 * Puts newline-ended lines of text over a serial device with every wait bounded by a deadline.
 * parse_settings turns a settings string into a port number and LineSettings. SerialPort::open
 * sets the device raw and non-blocking, then attaches its descriptor to a LineChannel. The channel
 * keeps a byte buffer across receive calls, so bytes after a returned line wait for the next call.
 * open empties that buffer and the device input, and close detaches the descriptor.
 */
#include "card/serial_line.h"

#include "core/reader_library.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace reader {

bool parse_settings(const QString &sett, int &port, LineSettings &settings)
{
    // Exactly five comma-separated fields are accepted. Blanks around each field are dropped, and
    // the parity letter is taken in either case.
    const QStringList parts = sett.split(QLatin1Char(','));
    if (parts.size() != 5) return false;
    bool ok_port = false, ok_baud = false, ok_data = false, ok_stop = false;
    port = parts[0].trimmed().toInt(&ok_port);
    settings.baud = parts[1].trimmed().toInt(&ok_baud);
    const QString parity = parts[2].trimmed().toUpper();
    settings.data_bits = parts[3].trimmed().toInt(&ok_data);
    settings.stop_bits = parts[4].trimmed().toInt(&ok_stop);
    // Each number must parse, the port must be at least 1 and the speed positive. Any other speed
    // is left to the port's open.
    if (!ok_port || port < 1 || !ok_baud || settings.baud <= 0 || !ok_data || !ok_stop) return false;
    if (parity != QLatin1String("N") && parity != QLatin1String("E") && parity != QLatin1String("O"))
        return false;
    settings.parity = parity.at(0).toLatin1();
    return (settings.data_bits == 7 || settings.data_bits == 8)
        && (settings.stop_bits == 1 || settings.stop_bits == 2);
}

// --- LineChannel --------------------------------------------------------------------------

namespace {

int remaining(const QDeadlineTimer &deadline)
{
    const qint64 ms = deadline.remainingTime();
    // An expired deadline gives 0, so poll returns at once. Without the clamp, a negative value
    // would be passed to poll, which takes -1 as "no limit".
    return ms < 0 ? 0 : static_cast<int>(ms);
}

} // namespace

bool LineChannel::send(const QByteArray &line, int wait_ms)
{
    if (fd_ < 0) return false;
    // The line end is added here, so callers pass the bare text.
    const QByteArray bytes = line + '\n';
    const QDeadlineTimer deadline(wait_ms);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A non-blocking write may take only part of the bytes. done advances by what was taken,
        // and the loop sends the rest.
        const ssize_t n = ::write(fd_, bytes.constData() + done, bytes.size() - done);
        if (n > 0) { done += n; continue; }
        // EAGAIN means the device is full and EINTR means a signal cut in; both wait for room
        // below. Any other error ends the send.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (deadline.hasExpired()) return false;
        // The poll result is not examined; the loop simply tries the write again until the
        // deadline expires.
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, remaining(deadline));
    }
    return true;
}

std::optional<QByteArray> LineChannel::take_line()
{
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0) {
            // A partial line that already holds more than max_line bytes is thrown away, so a
            // reader that never sends "\n" cannot grow the buffer without limit.
            if (buffer_.size() > max_line) buffer_.clear();
            return std::nullopt;
        }
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        if (line.endsWith('\r')) line.chop(1);
        // A complete line that is too long is skipped, and the loop looks for the next one.
        if (line.size() <= max_line) return line;
    }
}

std::optional<QByteArray> LineChannel::receive(int wait_ms)
{
    if (fd_ < 0) return std::nullopt;
    const QDeadlineTimer deadline(wait_ms);
    for (;;) {
        // A line already buffered from an earlier read is returned without waiting on the device.
        if (auto line = take_line()) return line;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, remaining(deadline));
        // A signal during poll only restarts the wait, with the time that remains.
        if (r < 0 && errno == EINTR) continue;
        // A poll result of 0 is the time-out.
        if (r <= 0) return std::nullopt;
        char chunk[512];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The other end is gone: nothing more will come, so wait no longer.
            return std::nullopt;
        }
        // A read that brought no complete line after the deadline ends the wait.
        if (deadline.hasExpired() && buffer_.indexOf('\n') < 0) return std::nullopt;
    }
}

void LineChannel::discard_input()
{
    buffer_.clear();
    if (fd_ < 0) return;
    ::tcflush(fd_, TCIFLUSH);
    char chunk[512];
    // The descriptor is non-blocking, so this loop ends as soon as nothing more is waiting.
    while (::read(fd_, chunk, sizeof chunk) > 0) {}
}

// --- SerialPort ---------------------------------------------------------------------------

namespace {

speed_t standard_speed(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // B0 marks a speed with no constant of its own; open then sets it through set_custom_speed.
    default: return B0;
    }
}

} // namespace

short SerialPort::open(const QString &device, const LineSettings &settings)
{
    // Any earlier device is closed first, so reopening never leaks a descriptor.
    close();
    if (device.isEmpty()) return no_port;
    // Non-blocking, so that neither the open nor any read can wait on the line.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return no_port;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) { ::close(fd); return no_port; }
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines, and CREAD enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    // The size, parity and stop bits are cleared before the settings are applied, so nothing from
    // the device's earlier mode stays.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    tio.c_cflag |= settings.data_bits == 7 ? CS7 : CS8;
    if (settings.parity != 'N') tio.c_cflag |= PARENB;
    if (settings.parity == 'O') tio.c_cflag |= PARODD;
    if (settings.stop_bits == 2) tio.c_cflag |= CSTOPB;
    const speed_t speed = standard_speed(settings.baud);
    if (speed != B0) ::cfsetspeed(&tio, speed);
    // For a custom speed, tcsetattr applies the mode at the device's current speed, and
    // set_custom_speed then changes only the speed. A refusal of either closes the descriptor.
    if (::tcsetattr(fd, TCSANOW, &tio) != 0 || (speed == B0 && !set_custom_speed(fd, settings.baud))) {
        ::close(fd);
        return bad_settings;
    }
    fd_ = fd;
    line_.attach(fd_);
    // Bytes left from an earlier access are dropped, so a late answer cannot be taken for the
    // reply to the next command.
    line_.discard_input();
    return 0;
}

void SerialPort::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // The channel is detached too, so its calls fail at once instead of using a closed descriptor.
    line_.attach(-1);
}

} // namespace reader
