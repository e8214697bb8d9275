#pragma once
// Access to the card reader configured in section "CARD" of ini_file: TYPE (the family),
// SERIAL (COM1..COM9), BAUDRATE and TRACK. The keys are read at every access, so a change
// in the reader settings applies to the next swipe or write.
#include <QString>

// The two reader families, as the settings store them (compared exactly).
inline const QString reader_family_1 = QStringLiteral("三晶、索利克");
inline const QString reader_family_2 = QStringLiteral("金诚信71X系列");

// The serial settings string "<port digit>,<BAUDRATE>,N,8,1" (1,9600,N,8,1), or "error" when
// SERIAL is not exactly one of COM1 to COM9.
QString get_port();

// Reads one track through the configured family and returns it unchecked. With v_set as the
// caller left it. Returns the untouched buffer of forty "1" when nothing was read (no family
// configured, a port that does not open: "错误!" / "错误返回值:" + code, a reader that failed
// or timed out).
QString read_card();

// The track number from TRACK (0 when it is empty or no number), and the port number of the
// second family: SERIAL trimmed, from its fourth character on (3 for "COM3", 12 for "COM12",
// 0 when there is no number).
short card_track_number();
short card_port_number();

// Writes `image` through the configured family with v_set as the caller left it. Returns 1
// when written, 0 when no family is configured (nothing called, no box), otherwise the error
// code of the failing call after the box "错误!" / "错误返回值:" + code (none for a failing
// Wcard of the first family).
int write_card_image(QString image);

// True when TYPE names one of the two families.
bool reader_family_configured();

// The buffer a read starts from: forty "1", which the track check refuses for its length.
QString unread_track();
