#pragma once
// Using points (a positive entry, journal code 1) and reversing a use (a negative entry, code 3)
// on one member card: the tests of the typed entry and the posting itself.
#include "earning/add_points.h"

#include <QString>

// What the entry test decides about the typed points against the balance shown.
struct UseEntryCheck {
    enum Outcome { Ok, Empty, Zero, Excess } outcome = Ok;
    rt::Decimal points;   // the entry as a number (0 for text that is not a number)
    rt::Decimal excess;   // the entry minus the balance shown
};

// An empty entry is refused; an entry below 0.00001 in size (also one that is not a number) is
// zero; an entry more than 0.01 above the balance shown is refused with the excess.
UseEntryCheck check_use_entry(const QString &entry, const QString &shown_balance);

// Posts `p.points` used (or reversed, when negative) on sqlca: the balance drops by the entry,
// a use stamps scfsrq, a reversal lowers jfcs by one. Only a card in the normal state changes;
// the balance read back must be the balance shown minus the entry. true when committed.
bool post_used_points(const AddPoints &p, const std::function<void(PostStep)> &step = {});
