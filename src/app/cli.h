#pragma once
// The command line: registro-viewer [OPTIONS] [LOG].

#include "app/clioptions.h"
#include "app/clireports.h"
#include "app/clistatus.h"
#include "app/cliwindows.h"

namespace callog::app {

// Runs the program for `argv`: with no argument the start window, as always;
// otherwise what the command line asks. Returns the exit status.
int run(int argc, char** argv);

}  // namespace callog::app
