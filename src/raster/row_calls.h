#pragma once

// Where each row's work is a call of its own. A host whose engine compiles code in tiers and
// swaps in the faster code only between calls asks for it with PULLEY_ROWS_AS_CALLS (its build
// says why), so that a large picture is not painted wholly by the first, slow code; elsewhere
// the compiler inlines rows as it likes.
#if defined(PULLEY_ROWS_AS_CALLS)
#define PULLEY_ROW_CALL [[gnu::noinline]]
#else
#define PULLEY_ROW_CALL
#endif
