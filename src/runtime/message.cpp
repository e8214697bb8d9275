/*
 * One function-local Message, made at the first call and shared by every caller.
 */
#include "runtime/message.h"

namespace rt {

Message &message()
{
    static Message m;
    return m;
}

} // namespace rt
