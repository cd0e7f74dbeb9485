/*
 * Gives the statement generators one common entry point, which runs the installer of each
 * statement group in turn.
 */
#include "transputer/stmt/statements.h"

namespace transputer {

void InstallStatementGenerators() {
    InstallAssignmentGenerators();
    InstallControlFlowGenerators();
    InstallProcessGenerators();
    InstallAnalogOutputGenerators();
    InstallConversionGenerators();
    InstallDigitalOutputGenerators();
    InstallLinkGenerators();
}

} // namespace transputer
