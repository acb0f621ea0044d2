#pragma once
// Memory the program has freed, handed back to the system.

namespace callog::platform {

// Gives the system back the pages of memory that are free inside the
// program's heap (glibc keeps them, and a long run that allocates and frees
// a log's buffers again and again would keep ever more of them); nothing
// where the C library hands freed memory back itself.
void returnFreeMemory();

}  // namespace callog::platform
