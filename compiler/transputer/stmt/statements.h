// The statement generators of the transputer target: their makers go into
// the registry by class name, so that every build registers them by
// keyword.
#pragma once

#include "transputer/front/registry.h"

#include <memory>
#include <string>

namespace transputer {

// All statement generator makers; call once before the first build.
void InstallStatementGenerators();

// One group of generators each.
void InstallAssignmentGenerators();
void InstallControlFlowGenerators();
void InstallProcessGenerators();
void InstallAnalogOutputGenerators();
void InstallConversionGenerators();
void InstallDigitalOutputGenerators();
void InstallLinkGenerators();

// Byte address of board register r in upper-case hexadecimal digits:
// 7F00 + 2r on the T2, 4r elsewhere.
std::string BoardRegisterAddress(int r, int processorCode);

// The maker of a generator class that takes keyword, argument count and
// processor code.
template <class T> std::unique_ptr<Ctocken> MakeStatement(const StatementRow& row, int processorCode) {
    return std::make_unique<T>(row.keyword, row.arguments, processorCode);
}

} // namespace transputer
