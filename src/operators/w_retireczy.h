#pragma once
// Disables one operator: from the next login on, the code is refused.
#include "operators/oper_state_window.h"

class w_retireczy : public oper_state_window {
public:
    w_retireczy();
};
