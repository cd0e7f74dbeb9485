/*
 * Moves one parameter record between memory and a library byte stream, and checks the fields that
 * do not depend on a processor family. A single field list serves both directions, so the order of
 * its calls is the file layout. Checking is a separate step: reading takes integer words as they
 * come, and CheckCommonFields judges them afterwards.
 */
#include "common/library_parameter.h"

LibParameterRecord::LibParameterRecord(std::string name_, int position_, int dataType_, int byValue_,
                                       int isArray_, int memoryClassGiven_, int memoryClass_)
    : dataType(dataType_), byValue(byValue_), isArray(isArray_), memoryClassGiven(memoryClassGiven_),
      memoryClass(memoryClass_), position(position_), name(std::move(name_)) {}

void LibParameterRecord::ReadWriteRecord(LibReader* in, LibWriter* out, bool memoryClasses) {
    LibField(in, out, position);
    LibField(in, out, reservedWord);
    LibField(in, out, dataType);
    LibField(in, out, inRegister);
    LibField(in, out, byValue);
    LibField(in, out, isArray);
    LibText(in, out, registerName);
    LibName(in, out, name);
    if (memoryClasses) {
        LibField(in, out, memoryClassGiven);
        LibField(in, out, memoryClass);
    } else if (in) {
        memoryClassGiven = memoryClass = 0;
    }
}

void LibParameterRecord::CheckCommonFields(size_t index, const std::string& routine) const {
    const std::string of = " of parameter " + std::to_string(index + 1);
    // index counts from 0 and position from 1, so the parameter at index 2 must carry position 3.
    CheckLibraryField(position == static_cast<int64_t>(index) + 1, routine, "position" + of, position);
    CheckLibraryField(byValue == 0 || byValue == 1, routine, "BYVAL flag" + of, byValue);
    CheckLibraryField(isArray == 0 || (isArray == 1 && !byValue), routine, "array flag" + of, isArray);
    CheckLibraryField(memoryClassGiven == 0 || (memoryClassGiven == 1 && isArray), routine,
                      "memory-class flag" + of, memoryClassGiven);
    const bool knownClass = memoryClass == 1 || memoryClass == 3 || memoryClass == 10 || memoryClass == 20;
    // Without its flag a class must be 0, so class 3 passes with flag 1 and fails with flag 0.
    CheckLibraryField(memoryClassGiven ? knownClass : memoryClass == 0, routine, "memory class" + of,
                      memoryClass);
}
