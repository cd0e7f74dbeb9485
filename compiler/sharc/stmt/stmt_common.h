// What the statement generators share: the services of the other stages they
// call and a few text helpers. Private to stmt/.
#pragma once

#include "port.h"

#include "compile_error.h"
#include "control_flow.h"
#include "sharc/chip/chip_tables.h"
#include "text_utils.h"

#include "sharc/expr/condition.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/operand_tests.h"
#include "sharc/expr/register_pool.h"
#include "sharc/expr/store.h"
#include "sharc/front/front_state.h"
#include "sharc/stmt/statements.h"
#include "sharc/stmt/stmt_state.h"

#include <cstdint>
#include <string>

// A warning at the line being compiled, in the language of the IDE.
void ReportStatementWarning_adsp(const char* english, const char* german);

// Destination of generated lines once the newest open block is closed: the
// nearest open block below it, or -1 for the section's line array. Inline IFs
// (entry -1) do not own a destination, so they are passed over.
int EnclosingBlockIndex_adsp();
// Sets g_CurrentBlockIndex and g_InsideBranchBlock to that destination.
void ReturnToEnclosingDestination_adsp();
// Opens a new out-of-line block, makes it the destination and notes it on
// g_IfBlockIndexStack; returns its index.
int OpenOutOfLineBlock_adsp();
// Error 62 when an ENDIF or ELSE (kind 0), NEXT (1) or UNTIL (2) would end a
// block that began outside the innermost open SELECTCASE: its cases would lose
// their blocks.
void RefuseEndOutsideSelect_adsp(int kind);
// The block's line array; error 1 for an index that names none.
std::vector<std::string>& BlockLines_adsp(int index);
// The section's line array; error 1 when the front end has not set it.
std::vector<std::string>& SectionLines_adsp();
