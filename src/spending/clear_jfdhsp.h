#pragma once
// Empties the redemption-goods pick list (table jfdhsp) after the operator's OK, leaving the
// single row "无" pre-selected, committed; a failure takes the whole clearing back
// (clear_pick_list).
#include "core/pick_list.h"

Clearing clear_jfdhsp();
