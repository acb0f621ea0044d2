// Starts the program: the start window, or what the command line asks for.

#include "app/cli.h"

int main(int argc, char** argv) { return callog::app::run(argc, argv); }
