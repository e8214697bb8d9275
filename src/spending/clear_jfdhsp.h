#pragma once
// Empties the redemption-goods pick list (table jfdhsp) after the operator's OK, leaving the
// single row "无" pre-selected; a failure takes the whole clearing back. Commits nothing.
void clear_jfdhsp();
