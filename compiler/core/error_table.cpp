#include "compile_error.h"

// Placeholder until the bilingual table lands.
const char* CompileErrorText(int number, bool english) { return english ? "Compile error" : "Compilerfehler"; }
int CompileErrorCount() { return 114; }
