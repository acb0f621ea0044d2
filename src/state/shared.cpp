// Resetting the shared variables to their values at start.

#include "state/shared.h"

namespace callog {

void resetSharedState() {
    numcollegamenti = 0;
    tipofiltro = 0;
    mesiindietro = 0;
    tabella = Tabella{};
    numrighe = 0;
    righecaricate = 0;
    codiceerrore = 0;
}

}  // namespace callog
