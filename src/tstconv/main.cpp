/*
 * Passes the command line to tstconv::main, whose result becomes the exit status.
 */
#include "tstconv/tstconv.h"

int main(int argc, char** argv) { return tstconv::main(argc, argv); }
