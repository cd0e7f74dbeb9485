// Integer-ALU encoders: universal-register lookup, unit choice, register
// moves and immediate loads.
#pragma once

#include "tiger/asm/flow_encoders.h"

bool ParseUregOperand_tiger(const std::string& text, int* group, int* number);
bool LookupUregName_tiger(const std::string& name, int* group, int* number);

// Picks the J-IALU, or the K-IALU when the line's J unit is taken (error 1
// when both are), and claims it for the line. Returns 1 for the K-IALU.
int ChooseIaluUnit_tiger(CSource_Btocken_tiger* instruction);

const std::vector<EncoderRow_tiger>& IaluEncoderRows_tiger();
