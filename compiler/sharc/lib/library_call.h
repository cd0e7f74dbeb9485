// The text of a call of an imported library routine (or of a routine of the
// library being built, inside another one): register saves, the arguments
// BYVAL and BYREF (scalars, whole arrays, elements, DATA arrays), the frame
// of the called routine, the call and the release.
#pragma once

#include <string>

class CLibRoutine_adsp;

// destinationRegister is empty for a LIB_SUB.
std::string GenerateLibraryCall_adsp(CLibRoutine_adsp& routine, const std::string& callText,
                                     const std::string& destinationRegister);

// "0" followed by the DATA table address of DATA array `number` (decimal
// text) in lower-case hexadecimal: 30130 + n on the 21062, 50130 + n on the 21160.
std::string DataTableAddress_adsp(const std::string& number, int processorCode);
