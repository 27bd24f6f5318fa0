// Tolvane: records and analyses a laboratory frequency meter.
#include "program/program.h"

int main(int argc, char** argv) { return tolvane::RunTolvane(argc, argv); }
