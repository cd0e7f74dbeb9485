// The run-time index checks of Debug Mode shared by element loads and
// stores: a fault writes its code into the process error word and moves the
// index to the nearest element, so the program goes on inside the structure.
#pragma once

#include "tiger/expr/work_registers.h"

#include <string>

// A constant offset (it starts with "0") moves into a new IALU register of
// the file, which `kept` holds; returns its load.
std::string EmitConstantIntoRegister_tiger(std::string& offset, int firstFile, WorkRegisters_tiger& kept);
// `z` = the highest valid offset of DATA structure `address`, from its
// length word (before it, or at it for two-word elements).
std::string EmitDataLengthWord_tiger(const std::string& z, const std::string& address, bool twoWords,
                                     int firstFile);
// Above `z`: code `aboveCode` ("0C", "0A"), `q` = z; below 1: the next code,
// `q` = `lowest`.
std::string EmitIndexClamp_tiger(const std::string& q, const std::string& z, const char* aboveCode,
                                 const std::string& lowest, int firstFile);
// The element address `row` + `q` of DATA table `number` checked against
// the table's first and last element (codes 0B and 0A).
std::string EmitTableRangeCheck_tiger(std::string& q, const std::string& row, const std::string& number,
                                      bool twoWords, int firstFile, WorkRegisters_tiger& kept);
