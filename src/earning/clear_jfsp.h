#pragma once
// Empties the points goods pick list (table jfsp) after the operator's OK, leaving the single
// row "无" pre-selected; a failure takes the whole clearing back. Commits nothing: the next
// COMMIT of any script makes it permanent.
void clear_jfsp();
