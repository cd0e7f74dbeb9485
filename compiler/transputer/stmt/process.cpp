// Timing, priority and process statements.
#include "stmt/statements.h"

namespace transputer {

void InstallProcessGenerators() {}

} // namespace transputer
