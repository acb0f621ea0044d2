// Freed memory handed back to the system: glibc's malloc_trim, nothing elsewhere.

#include "platform/memory.h"

#include <cstdlib>  // which C library: glibc defines __GLIBC__ in its headers

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace callog::platform {

void returnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace callog::platform
