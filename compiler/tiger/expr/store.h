// Stores of a computed value into a variable: the target's address set-up
// (base and offset of the store) and the converted store itself.
#pragma once

#include <string>

// The address code of `target`; `addressBase` and `addressOffset` come in
// empty and receive the operands of the store. Registers left in them are
// released by the converted store.
std::string EmitStoreToVariable_tiger(const std::string& valueRegister, int valueType,
                                      const std::string& target, std::string& addressBase,
                                      std::string& addressOffset, int processorCode);
// The value converted to the target's type and stored through base and
// offset; `compute` and `firstFile` choose the conversion register's file.
std::string EmitConvertedStore_tiger(const std::string& valueRegister, int valueType, int compute,
                                     int firstFile, const std::string& target, const std::string& addressBase,
                                     const std::string& addressOffset);
// The same, with the "nop;;" a library build or a DRAM_EXTERN section needs.
std::string EmitConvertedStoreWithNop_tiger(const std::string& valueRegister, int valueType, int compute,
                                            int firstFile, const std::string& target,
                                            const std::string& addressBase, const std::string& addressOffset,
                                            int processorCode);
