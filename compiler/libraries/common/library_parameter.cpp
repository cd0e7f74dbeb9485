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
    LibText(in, out, name);
    if (memoryClasses) {
        LibField(in, out, memoryClassGiven);
        LibField(in, out, memoryClass);
    } else if (in) {
        memoryClassGiven = memoryClass = 0;
    }
}
