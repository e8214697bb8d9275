#pragma once
// The shared message record `message`: one for the whole run. OpenWithParm puts the opener's
// parameter into StringParm, CloseWithReturn puts the closing window's result word there; a
// plain Open or Close leaves it as it is. Openers poll it in their timers and empty it once
// they have acted on a word.
#include <QString>

namespace rt {

struct Message {
    QString StringParm;
    double DoubleParm = 0;
    long LongParm = 0;
};

Message &message();

} // namespace rt
