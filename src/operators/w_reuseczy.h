#pragma once
// Re-enables one operator, whatever state it was in.
#include "operators/oper_state_window.h"

class w_reuseczy : public oper_state_window {
public:
    w_reuseczy();
};
