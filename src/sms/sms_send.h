#pragma once
// The send procedure of the SMS window's recipient pages: the page's message to every item of
// its chosen list, through the gateway (skcheckcontent, skmultisend, skqueryaccu), with the
// result files "succsms.txt" and "failsms.txt" of the working folder rewritten by every run.
//
// - The all-customer and filtered-customer pages send in batches of kBatchSize numbers that
//   share one text, or one call per member when the salutation is on; the birthday page
//   always sends one call per member.
// - Each call's accepted list is written as one line to "succsms.txt" and its failed list as
//   one line to "failsms.txt" (numbers separated by ","), as the gateway client leaves them:
//   "succsms.txt" names only numbers the gateway confirmed, "failsms.txt" the numbers it
//   refused or that never reached it, and, on a line beginning with kOutcomeUnknown, those of
//   a call whose outcome could not be learned (they may have been sent). Members after a
//   failed call are not sent.
// - Boxes as the pages show them; a complete run shows the balance and " 点" (empty when the
//   balance cannot be read) in the window's balance label before its closing box, so that the
//   operator reads the new balance while the box says the send is done.
#include <QString>
#include <QStringList>
#include <functional>

// Numbers that share one gateway call when no salutation is sent.
inline constexpr int kBatchSize = 50;

enum class SendStyle {
    Batches,    // all-customer and filtered-customer pages
    Birthday,   // birthday page: the empty text is refused before the gateway is asked, the
                // text is checked twice, every member gets a call of its own
};

struct SendJob {
    QStringList items;      // recipient list items "number|name|sex", first to last
    QString text;           // the message field as typed
    bool salutation = false;
    bool scheduled = false;
    QString time;           // the send-time box as typed
    SendStyle style = SendStyle::Batches;
};

// A recipient list item taken apart: the item without surrounding blanks, cut at its first and
// its last "|" (a name may hold bars of its own).
struct Recipient {
    QString number, name, sex;
};
Recipient split_item(const QString &item);

// The message one member gets with the salutation on: the name, "先生:" (sex "男"), "女士:"
// (sex "女") or ":" (any other sex), then the text without surrounding blanks.
QString with_salutation(const Recipient &r, const QString &text);

// Runs the procedure. `show_balance` puts a text into the window's balance label; a complete run
// calls it once, before the closing box. `progress` (may be empty) hears the items done so far
// and their count after every call. Returns true when every item was sent.
bool sms_send(const SendJob &job, const std::function<void(const QString &label)> &show_balance,
              const std::function<void(int done, int count)> &progress = {});
