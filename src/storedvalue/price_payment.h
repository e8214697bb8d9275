#pragma once
// Paying a typed price list from a card's balance: the lines are stored in `sell_temp`, their
// total is taken from the card's balance with one journal row, and the whole is committed or
// nothing is.
#include "runtime/decimal.h"
#include "runtime/value.h"

#include <QString>
#include <functional>
#include <vector>

// One line of the list as the grid holds it; a value left empty stays NULL.
struct PriceLine {
    rt::Value id;
    rt::Value unitprice;
    rt::Value sell_num;
};

struct PricePayment {
    QString cardno;              // the card the window looked up, never the field as it stands
    QString name;                // journal user_name
    QString unit;                // journal user_dw
    QString when;                // journal rq, "yyyy-mm-dd hh:mm:ss"
    std::vector<PriceLine> lines;
};

// The steps of a payment in order; a hook runs before each (tests stop the process there).
enum class PayStep { Lines, Total, Balance, Update, ReadBack, Journal, Commit, Done };

struct PayOutcome {
    enum Kind {
        Paid,      // committed
        Short,     // the balance does not cover the total: rolled back
        Failed,    // no priced line, no normal card, a statement or the COMMIT failed: rolled back
    } kind = Failed;
    rt::Decimal balance;         // the balance before the payment (Short and Paid)
    rt::Decimal total;           // the list's total (Short and Paid)
};

// Runs the payment on sqlca. The balance drops by the total of the priced lines (unit price
// and quantity both non-zero), journal code 1 (使用积分) for a total of 0 or more, 3 for a
// negative one; the cumulative points `scye` stay as they are. Only a card in the normal state
// pays, and the balance read back must be the balance before less the total. A database failure
// has shown the database-error box when it returns.
PayOutcome pay_price_list(const PricePayment &p, const std::function<void(PayStep)> &step = {});
