// The directives, process control, critical sections, process end, trace
// mode and user time stamps, driven line by line.
#include "tiger/front/front_state.h"
#include "tiger/tests/stmt/stmt_fixture.h"

#include <regex>
#include <vector>

namespace {

// Counts the places where `part` begins. The search resumes one character further on, so
// overlapping matches count too; an empty `part` would match at each position.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(TigerStatements, DirectivesEmitTheirFixedLines) {
    CNop_tiger nop;
    CGoto_tiger jump;
    CLabel_tiger label;
    CLibEndSub_tiger end;
    CJUMPIFFALSE_tiger jif;
    COPT_CALC_OFF_tiger off;
    COPT_CALC_ON_tiger on;
    EXPECT_EQ(Run(nop, "NOP"), "NOP;;\n");
    EXPECT_EQ(Run(jump, "GOTO 10"), "JUMP MA10(NP);;\n");
    // Blanks and parentheses around the number vanish, and the number follows the prefix MA. LABEL
    // builds its name in the same way, which is how a GOTO finds its target.
    EXPECT_EQ(Run(jump, "GOTO ( 7 )"), "JUMP MA7(NP);;\n");
    EXPECT_EQ(Run(label, "LABEL 10"), "MA10:\n");
    EXPECT_EQ(Run(end, "LIB_ENDFUNCTION"), "cjmp(ABS)(NP);;\n");
    EXPECT_EQ(Run(off, "OPT_CALC_OFF") + Run(on, "OPT_CALC_ON"), "");
    g_SkipCodeGeneration_tiger = 1;
    // A skipped JUMP_IF_FALSE must not set the pending flag, or the mark would outlive the branch
    // that never runs.
    EXPECT_EQ(Run(jif, "JUMP_IF_FALSE") + Run(nop, "NOP"), "");
    EXPECT_EQ(g_JumpIfFalsePending_tiger, 0);
    g_SkipCodeGeneration_tiger = 0;
    EXPECT_EQ(Run(jif, "JUMP_IF_FALSE"), "");
    EXPECT_EQ(g_JumpIfFalsePending_tiger, 1);
    EXPECT_EQ(Fails(jump, "GOTO+10"), 11);
    EXPECT_EQ(Fails(label, "LABEL"), 11);
    // Between SELECTCASE and its first CASE.
    g_SelectCaseStack_tiger.push_front({});
    EXPECT_EQ(Fails(jump, "GOTO 10"), 8);
    EXPECT_EQ(Fails(nop, "NOP"), 8);
    // Unlike GOTO and NOP, the end of a library routine is still accepted here. One generator
    // serves both LIB_ENDFUNCTION and LIB_ENDSUB.
    EXPECT_EQ(Run(end, "LIB_ENDSUB"), "cjmp(ABS)(NP);;\n");
}

TEST_F(TigerStatements, LabelAndResetForgetCachedValues) {
    CLabel_tiger label;
    CReset_Register_Values_tiger reset;
    // A label can be reached by a jump from elsewhere, where the registers hold other values, so
    // nothing cached before it may be trusted after it. The reset statement has the same effect on
    // the cache without emitting a label.
    for (Ctocken_tiger* g : std::vector<Ctocken_tiger*>{&label, &reset}) {
        Alloc().SetRegisterValue("@ILN@2@A", "XR5", 3);
        // Proves that the value was cached to begin with; otherwise the check after the statement
        // would pass without showing anything.
        ASSERT_NE(Alloc().FindCachedVariable("@ILN@2@A", 3), 0);
        Run(*g, g == &label ? "LABEL 3" : "RESET_REGISTER_VALUES");
        EXPECT_EQ(Alloc().FindCachedVariable("@ILN@2@A", 3), 0);
    }
}

TEST_F(TigerStatements, LockAndFreeRegisterPairUp) {
    CLockRegister_tiger lock;
    CFreeRegister_tiger free;
    Alloc().SetRegisterValue("@ILN@2@A", "XR5", 3);
    EXPECT_EQ(Run(lock, "LOCKREGISTER XR5"), "");
    EXPECT_EQ(Alloc().At(0, 5).inUse, 1);
    EXPECT_EQ(Alloc().At(0, 5).used, 1);
    // Locking hands the register to the program, so the allocator must no longer expect A in it.
    EXPECT_EQ(Alloc().FindCachedVariable("@ILN@2@A", 3), 0);
    EXPECT_EQ(Run(free, "FREEREGISTER(XR5)"), "");
    EXPECT_EQ(Alloc().At(0, 5).inUse, 0);
    // The register was given back above, and freeing one that is not in use is error 1.
    EXPECT_EQ(Fails(free, "FREEREGISTER XR5"), 1);
    // In a branch that never runs neither of the two acts, so the pair
    // there does not fail.
    g_SkipCodeGeneration_tiger = 1;
    EXPECT_EQ(Fails(lock, "LOCKREGISTER XR6"), -1);
    EXPECT_EQ(Fails(free, "FREEREGISTER XR6"), -1);
    EXPECT_EQ(Alloc().At(0, 6).inUse, 0);
}

TEST_F(TigerStatements, StartProcessCallsTheRoutineOfItsPriority) {
    CStart_Process_tiger start;
    g_HighPriorityProcess = 0;
    // The argument already sits in J16, where the routine expects it, so no move may appear. The
    // priority selects the routine: 21 while g_HighPriorityProcess is 0, and 20 otherwise.
    Arg("J16");
    std::string code = Run(start, "START_PROCESS 3");
    EXPECT_EQ(code.find("J16 = "), std::string::npos);
    EXPECT_NE(code.find("CALL @CALL_ADDRESS@21(ABS)(NP);;\n"), std::string::npos);
    EXPECT_TRUE(args.empty());
    EXPECT_EQ(Alloc().At(2, 16).inUse, 0);

    // J16 is loaded outside the allocator: the value it cached is gone.
    g_HighPriorityProcess = 1;
    Alloc().SetRegisterValue("@ILN@2@B", "J16", 3);
    Arg("K4");
    code = Run(start, "START_PROCESS 3");
    EXPECT_NE(code.find("J16 = K4;;\nCALL @CALL_ADDRESS@20(ABS)(NP);;\n"), std::string::npos);
    EXPECT_EQ(Alloc().FindCachedVariable("@ILN@2@B", 3), 0);
    EXPECT_EQ(Alloc().At(2, 16).used, 1);
    // No CJMP was reserved, so there is no return address to save around the call.
    EXPECT_EQ(code.find("CJMP"), std::string::npos);
    EXPECT_EQ(Alloc().CjmpCount(), 0);
}

TEST_F(TigerStatements, RunTimeCallsKeepAReservedCjmp) {
    CStart_Process_Delayed_tiger delayed;
    CReset_Event_tiger reset;
    g_EventSource_tiger = 1;
    g_CurrentSection_tiger = 2;
    // With a reservation in place CJMP holds a value that the call would overwrite. It is pushed
    // through J30 before the call and popped after it, and the count must still be 1 because the
    // reservation belongs to the surrounding code.
    Alloc().ReserveCjmp();
    Arg("J5");
    Arg("XR3");
    std::string code = Run(delayed, "START_PROCESS_DELAYED 2, 100");
    EXPECT_EQ(code.rfind("[J30 += 4] = CJMP;;\n", 0), 0u) << code;
    EXPECT_NE(code.find("J16 = J5;;\nXR12 = XR3;;\nK16 = 0;;\nCALL @CALL_ADDRESS@6(ABS);;\n"),
              std::string::npos)
        << code;
    EXPECT_TRUE(EndsWith(code, "CJMP = [J30+ -4];;\nJ30=J30 + -4;;\n")) << code;
    EXPECT_EQ(Alloc().CjmpCount(), 1);

    g_HighPriorityProcess = 0;
    // K16 carries the priority mark into the call: 0 in the run above and 1 now. It is written
    // outside the allocator, so the value cached there must be forgotten.
    Alloc().SetRegisterValue("@ILN@2@B", "K16", 3);
    Arg("J16");
    Arg("XR12");
    code = Run(delayed, "START_PROCESS_DELAYED 2, 100");
    EXPECT_EQ(Alloc().FindCachedVariable("@ILN@2@B", 3), 0);
    // Both arguments were already in their call registers, and moving them onto themselves would
    // be wasted code.
    EXPECT_EQ(code.find("J16 = "), std::string::npos);
    EXPECT_EQ(code.find("XR12 = "), std::string::npos);
    EXPECT_NE(code.find("K16 = 1;;\n"), std::string::npos);

    code = Run(reset, "RESET_EVENT");
    EXPECT_NE(code.find("XR0 = 0;;\nCALL @CALL_ADDRESS@9(ABS);;\n"), std::string::npos);
    EXPECT_EQ(Alloc().CjmpCount(), 1);
}

TEST_F(TigerStatements, ResetEventAndRestartRefuseTheirSections) {
    CReset_Event_tiger reset;
    CRestart_Process_tiger restart;
    struct Case {
        Ctocken_tiger* g;
        int section, source, library, error;
    };
    // Columns are section, event source, library flag and error. RESET_EVENT passes just in the
    // row with section 2, an event source and no library, and RESTART_PROCESS just in section 4.
    const std::vector<Case> cases = {
        {&reset, 2, 0, 0, 109},   {&reset, 2, 1, 1, 95},    {&reset, 3, 1, 0, 107},
        {&reset, 4, 1, 0, 108},   {&reset, 2, 1, 0, -1},    {&restart, 1, 0, 0, 101},
        {&restart, 2, 0, 0, 106}, {&restart, 3, 0, 0, 107}, {&restart, 4, 0, 0, -1},
    };
    for (const Case& c : cases) {
        g_CurrentSection_tiger = c.section;
        g_EventSource_tiger = c.source;
        g_BuildingLibrary_tiger = c.library;
        // The keyword itself serves as the line, since neither statement takes arguments.
        EXPECT_EQ(Fails(*c.g, c.g->m_Keyword), c.error) << c.g->m_Keyword << " " << c.section;
        // A branch that never runs raises nothing.
        g_SkipCodeGeneration_tiger = 1;
        EXPECT_EQ(Fails(*c.g, c.g->m_Keyword), -1);
        g_SkipCodeGeneration_tiger = 0;
    }
}

TEST_F(TigerStatements, RestartSetsTheProcessBit) {
    CRestart_Process_tiger restart;
    g_CurrentSection_tiger = 4;
    // The bit number is written as two hexadecimal digits, so process 12 becomes 0c and process 1
    // becomes 01.
    for (auto [number, operand] : std::vector<std::pair<int, std::string>>{{12, "0c"}, {1, "01"}}) {
        g_ProcessNumber_tiger = number;
        const std::string code = Run(restart, "RESTART_PROCESS");
        // Bit 1C of the mask is cleared before the word of restart bits is read and set again
        // after it has been written back, so the read, change and store happen as one unit. The
        // back-reference demands that the same register is loaded, changed and stored.
        const std::regex shape("MASPRUNGINTERN\\d+:\nXR31 = BCLR R31 BY 1C;;\nIMASKH = XR31;;\nnop;;\nnop;;\n"
                               "XBITEST R31 By 1C;;\nif NxSEQ, jump MASPRUNGINTERN\\d+\\(NP\\);;\n"
                               "(\\w+) = \\[j31 \\+ @IGN@2@@RSTART_BITS@\\];;\n\\1 = BSET R\\d+ BY " +
                               operand +
                               " ;;\n\\[j31 \\+ @IGN@2@@RSTART_BITS@\\] = \\1;;\n"
                               "XR31 = BSET R31 BY 1C;;\nIMASKH = XR31;;\n");
        EXPECT_TRUE(std::regex_match(code, shape)) << code;
    }
}

TEST_F(TigerStatements, StopProcessWritesMinusOneOnlyOverARunningWord) {
    CStop_Process_tiger stop;
    Arg("J5");
    const std::string code = Run(stop, "STOP_PROCESS 4");
    // The comparison with 1 and the load of -1 share one instruction line, so the comparison still
    // sees the old value. The store is conditional: -1 replaces the word only where it was 1.
    const std::regex shape("(\\w+) = \\[J5 \\+ @IGN@2@PROZESS0_RUNNING\\];;\nCOMP\\(\\1, 1 \\);\\1 = -1;;\n"
                           "IF (J|K)EQ; do, \\[J5 \\+ @IGN@2@PROZESS0_RUNNING\\] = \\1;;\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(code, m, shape)) << code;
    // The condition flag must come from the register file that did the comparison: JEQ for a J
    // register, KEQ for a K register.
    EXPECT_EQ(m[1].str()[0], m[2].str()[0]);
    // The process number is used as an address offset, so a compute register is refused.
    Arg("XR4");
    EXPECT_EQ(Fails(stop, "STOP_PROCESS 4"), 1);
}

TEST_F(TigerStatements, ActivatePcReusesTheCachedOne) {
    CACTIVATE_PC_tiger activate;
    const std::string first = Run(activate, "ACTIVATE_PC");
    const std::string second = Run(activate, "ACTIVATE_PC");
    // The first statement loads the constant 1 into a register. The second finds it there and
    // shrinks to the single store.
    EXPECT_EQ(Count(first, " = 1;;\n"), 1u) << first;
    EXPECT_EQ(Count(second, "\n"), 1u) << second;
    EXPECT_EQ(second.rfind("[j31 + @IGN@2@INTPRIVREADY] = ", 0), 0u);
}

TEST_F(TigerStatements, CriticalSectionsMaskTheirInterrupts) {
    CBEGIN_CRITICALSECTION_tiger begin;
    CEND_CRITICALSECTION_tiger end;
    CBEGIN_CRITICAL_SECTION_LOW_tiger beginLow;
    CEND_CRITICAL_SECTION_LOW_tiger endLow;
    // Before the priority is set to 0 these statements emit nothing.
    EXPECT_EQ(Run(begin, "BEGIN_CRITICAL_SECTION") + Run(end, "END_CRITICAL_SECTION"), "");
    g_HighPriorityProcess = 0;
    const std::string one = Run(begin, "BEGIN_CRITICAL_SECTION");
    const std::string two = Run(begin, "BEGIN_CRITICAL_SECTION");
    EXPECT_EQ(Count(one, ";;\n"), 6u);
    // The two texts differ because each draws its own internal label; a repeated label would clash
    // in the assembler.
    EXPECT_NE(one, two);
    EXPECT_EQ(Run(end, "END_CRITICAL_SECTION"), "XR31 = BSET R31 BY 1C;;\nIMASKH = XR31;;\n");
    // Unlike the pair above, the LOW variants work on IMASKL and emit the same code at either
    // priority.
    for (int high : {0, 1}) {
        g_HighPriorityProcess = high;
        EXPECT_EQ(Run(beginLow, "BEGIN_CRITICAL_SECTION_LOW"), "YR30 = BCLR r30 By 2;;\nIMASKL = YR30;;\n");
        EXPECT_EQ(Run(endLow, "END_CRITICAL_SECTION_LOW"), "YR30 = BSET r30 By 2;;\nIMASKL = YR30;;\n");
    }
}

TEST_F(TigerStatements, EndAndExitBelongToTheirSections) {
    CEnd_tiger end;
    CEXIT_tiger exit;
    g_CurrentSection_tiger = 2;
    EXPECT_EQ(Fails(end, "END"), 93);
    g_SkipCodeGeneration_tiger = 1;
    // The section check of END also applies in code that is skipped, whereas EXIT in a skipped
    // branch passes even in section 3.
    EXPECT_EQ(Fails(end, "END"), 93);
    g_CurrentSection_tiger = 3;
    EXPECT_EQ(Fails(exit, "EXIT"), -1);
    g_SkipCodeGeneration_tiger = 0;
    EXPECT_EQ(Fails(exit, "EXIT"), 94);
    g_BuildingLibrary_tiger = 1;
    // Section 3 would be right for END, so it is the library flag alone that causes the refusal.
    EXPECT_EQ(Fails(end, "END"), 95);
    g_BuildingLibrary_tiger = 0;
    // The back-reference requires that the register loaded with -1 is the one stored.
    const std::regex shape(
        "XR(\\d+) = -1;;\n\\[j31 \\+ @IGN@2@PROZESS_RUNNING\\] = XR\\1;;\njump MAINTENDE\\(NP\\);;\n");
    EXPECT_TRUE(std::regex_match(Run(end, "END"), shape));

    // END_EXIT is END in EVENT and EXIT elsewhere.
    RegisterStatementKeywords_tiger(0x6000);
    Ctocken_tiger& both = *g_StatementMap_tiger.at("END_EXIT");
    // The section is still 3 here, so the combined keyword must take the END path.
    EXPECT_NE(Run(both, "END_EXIT").find("jump MAINTENDE(NP);;\n"), std::string::npos);
    for (int section : {1, 2, 4}) {
        g_CurrentSection_tiger = section;
        EXPECT_EQ(Fails(both, "END_EXIT"), -1);
    }
}

TEST_F(TigerStatements, ExitRestoresTheContextOrStopsTheProcess) {
    CEXIT_tiger exit;
    g_CurrentSection_tiger = 2;
    std::string code = Run(exit, "EXIT");
    EXPECT_TRUE(EndsWith(code, "J31:28 = Q[j0 +38];;\ncjmp(ABS)(NP);IMASKH = XR31;;\n")) << code;
    EXPECT_EQ(code.find("BY 9"), std::string::npos);
    // The register that holds 0 from the first EXIT is stored as it is.
    g_HasLowInit_tiger = 1;
    // With low initialisation and an event source, EXIT also sets bit 9 and leaves through a jump
    // to routine 5 instead of returning through cjmp.
    g_EventSource_tiger = 1;
    code = Run(exit, "EXIT");
    EXPECT_EQ(code.find(" = 0;;"), std::string::npos) << code;
    EXPECT_NE(code.find("XR31 = BSET R31 BY 1C;;\nXR31 = BSET R31 BY 9;;\nCJMP = XR1;STAT = R0;;\n"),
              std::string::npos);
    EXPECT_TRUE(EndsWith(code, "JUMP @CALL_ADDRESS@5(ABS)(NP);IMASKH = XR31;;\n"));

    g_HighPriorityProcess = 0;
    code = Run(exit, "EXIT");
    std::smatch m;
    // At this priority EXIT ends in a jump to its own label, and the back-reference checks that it
    // is the same one. The process therefore idles in place instead of restoring a context.
    EXPECT_TRUE(std::regex_search(code, m, std::regex("(MASPRUNGINTERN\\d+):\njump \\1\\(NP\\);;\n$")))
        << code;
    EXPECT_NE(code.find("YR31 = BCLR R31 BY 0;SQCTLST = 1000;;\n"), std::string::npos);
}

TEST_F(TigerStatements, TraceModeSavesAndRestoresTheTraceState) {
    CTrace_Mode_Pauset_tiger pause;
    CTrace_Mode_Resumet_tiger resume;
    // While tracing is disabled both statements are accepted but leave no code.
    EXPECT_EQ(Run(pause, "TRACE_MODE_PAUSE") + Run(resume, "TRACE_MODE_RESUME"), "");
    g_TraceEnabled_tiger = 1;
    g_TraceDataNumber_tiger = 5;
    // The line number appears in hexadecimal behind a leading zero, so 26 is expected below as
    // 01a.
    g_EventLine_tiger = 26;
    std::string code = Run(pause, "TRACE_MODE_PAUSE");
    EXPECT_NE(code.find("K15 = [j31 + 100231];;\nK14 = MAX( K14 , 0);;\n[K15 + 1] = K14;;\n"),
              std::string::npos)
        << code;
    EXPECT_NE(code.find("EQ, JUMP MASPRUNGINTERN"), std::string::npos);
    code = Run(resume, "TRACE_MODE_RESUME");
    EXPECT_NE(code.find(" = 01a;;\nK14 = K14 - 1;;\nIF NKLE;do, [K15 += 2] = "), std::string::npos) << code;
    // The other priority works with K26 and K27 instead of K14 and K15, so the two levels do not
    // overwrite each other's trace state.
    g_HighPriorityProcess = 0;
    EXPECT_NE(Run(pause, "TRACE_MODE_PAUSE").find("[K27 + 1] = K26 ;;\n"), std::string::npos);
    EXPECT_NE(Run(resume, "TRACE_MODE_RESUME").find("K26 = [K27 + 1];;\n"), std::string::npos);
    g_SkipCodeGeneration_tiger = 1;
    EXPECT_EQ(Run(pause, "TRACE_MODE_PAUSE"), "");
    g_SkipCodeGeneration_tiger = 0;
    // With J0 to J30 and K0 to K30 all reserved, the statement finds no scratch register and must
    // report error 8.
    for (int n = 0; n <= 30; ++n) {
        Alloc().ReserveRegister("J" + std::to_string(n));
        Alloc().ReserveRegister("K" + std::to_string(n));
    }
    EXPECT_EQ(Fails(resume, "TRACE_MODE_RESUME"), 8);
}

TEST_F(TigerStatements, UserTimestampMarksItsRecords) {
    CUser_Timestamp_tiger stamp;
    struct Case {
        const char* line;
        int error;
        const char* marker;
    };
    // The marker is the number shifted left by 16 bits, in hexadecimal behind a leading zero: 5
    // gives 050000. A second argument of 0 also sets the top bit, giving 080050000. The number
    // must fit in eight bits, so 255 passes and 256 fails with 6, while a name in place of a
    // constant fails with 8.
    const std::vector<Case> cases = {
        {"USER_TIMESTAMP 5, 1", -1, " = 050000;;\n"},
        {"USER_TIMESTAMP 5, 0", -1, " = 080050000;;\n"},
        {"USER_TIMESTAMP 255, 0", -1, " = 080ff0000;;\n"},
        {"USER_TIMESTAMP 0, 3", 6, ""},
        {"USER_TIMESTAMP 256, 1", 6, ""},
        {"USER_TIMESTAMP X, 1", 8, ""},
    };
    // Free pairs are counted over three block choices before and after the loop, so a register
    // kept by either an accepted or a refused line would show.
    const int freeBefore =
        Alloc().CountFreePairs(1, 1) + Alloc().CountFreePairs(1, 0) + Alloc().CountFreePairs(0, 1);
    for (const Case& c : cases) {
        std::string code;
        EXPECT_EQ(ErrorOf([&] { code = Run(stamp, c.line); }), c.error) << c.line;
        if (c.error < 0) {
            EXPECT_NE(code.find(c.marker), std::string::npos) << code;
            EXPECT_EQ(code.find("IMASKH"), std::string::npos);
        }
    }
    EXPECT_EQ(Alloc().CountFreePairs(1, 1) + Alloc().CountFreePairs(1, 0) + Alloc().CountFreePairs(0, 1),
              freeBefore);
    g_HighPriorityProcess = 0;
    const std::string code = Run(stamp, "USER_TIMESTAMP 7, 2");
    // At priority 0 the mask register is written twice, around the record. The accepted lines
    // above did not touch it.
    EXPECT_EQ(Count(code, "IMASKH = XR31;;\n"), 2u);
    // Mode 2 writes a record of each kind, so the cycle counter is read twice and both forms of
    // the marker appear, with and without the top bit.
    EXPECT_EQ(Count(code, " = CCNT0;"), 2u);
    EXPECT_NE(code.find(" = 070000;;\n"), std::string::npos);
    EXPECT_NE(code.find(" = 080070000;;\n"), std::string::npos);
    g_SkipCodeGeneration_tiger = 1;
    EXPECT_EQ(Run(stamp, "USER_TIMESTAMP 1, 1"), "");
}

} // namespace
