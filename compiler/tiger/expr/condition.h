// Conditions of IF and UNTIL: comparisons joined by AND (&) and OR (|),
// compiled into compares and conditional jumps to a label.
#pragma once

#include <string>

// Jumps to `label` when the condition fails (jumpWhenFalse 1) or holds (0).
// A condition decided at compile time makes no code: constantFlag 1 and
// constantJump 1 when the jump is always taken, 0 when never. For a single
// comparison conditionName receives the name its jump uses ("NXAEQ").
// cachingOff 1: the code may be skipped at run time, so no register value
// it loads is remembered.
std::string CompileCondition_tiger(const std::string& condition, int processorCode,
                                   std::string& conditionName, int jumpWhenFalse, const std::string& label,
                                   int& constantFlag, int& constantJump, int cachingOff);

// Loads both sides into registers of one block and file and compares them.
// `compute` and `firstFile` tell which; a comparison of two constants that
// is decided sets constantFlag and constantResult and makes no code.
std::string CompileComparison_tiger(const std::string& left, const std::string& right, int& dataType,
                                    int processorCode, int& compute, int& firstFile, const std::string& op,
                                    int& constantFlag, int& constantResult, int cachingOff);
