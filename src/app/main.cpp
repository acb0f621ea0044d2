// Starts the program: the start window, or what the command line asks for.

#include "app/cli.h"
#include "platform/wine.h"

int main(int argc, char** argv) {
    callog::platform::chooseFontEngine();
    return callog::app::run(argc, argv);
}
