// Make Lib File of the Mibo: library sources read, compiled, laid out on
// their frames, assembled and written; what a program then does with them.
#include "mibo/lib/lib_state.h"
#include "mibo/lib/library_build.h"
#include "mibo/lib/library_file.h"
#include "mibo/lib/library_link.h"
#include "mibo/target.h"

#include "mibo/asm/asm_state.h"
#include "mibo/asm/registry.h"
#include "mibo/asm/rewrite.h"
#include "mibo/front/front_state.h"
#include "mibo/state.h"
#include "mibo/tests/support/reference_values.h"
#include "mibo/tests/support/ring_machine.h"

#include "mibo/emit/emit_state.h"
#include "mibo/front/front.h"
#include "mibo/stmt/stmt_state.h"
#include "text_utils.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "diagnostics.h"
#include "port.h"
#include "test_rounds.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <tuple>

namespace {

using Lines = std::vector<std::string>;

class MiboLibraryBuild : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMiboCompiler();
        target = FindTargetByProcessor(0x9001);
        ASSERT_NE(target, nullptr);
        SetMainFrame(&frame);
        settings.includeDirectory = scratch.Dir().string() + "/";
        // Extended output writes its dumps into the current folder.
        oldFolder = std::filesystem::current_path();
        std::filesystem::current_path(scratch.Dir());
        request.kind = BuildKind::MakeLibFile;
        request.processorCode = 0x9001;
        request.process.processNumber = 1;
        request.process.optLevel = 0;
        frame.BeginBuild();
    }
    void TearDown() override {
        target->reset();
        SetMainFrame(nullptr);
        std::filesystem::current_path(oldFolder);
    }
    // Make Lib File of `body` as base `name`; the error that ended it (0: none).
    CCompilerexception Make(const std::string& name, const std::string& body) {
        request.sourcePath = scratch.Write(name + ".BAS", OptionsHeader() + body);
        request.basePath = scratch.Path(name);
        try {
            result = target->buildLibrary(With(request));
        } catch (const CCompilerexception& e) {
            target->reset();
            return e;
        }
        target->reset();
        return CCompilerexception(0);
    }
    std::vector<BuildMessage> Errors() const {
        std::vector<BuildMessage> errors;
        for (const BuildMessage& m : frame.Messages())
            if (m.kind == BuildMessage::Error) errors.push_back(m);
        return errors;
    }
    std::unique_ptr<CLibrary_mibo> Load(const std::string& name) {
        return ReadLibraryFromPath_mibo(scratch.Path(name));
    }
    // The high variants of the library just made, each behind its call label,
    // with the frame references as the link resolves them. Each routine is
    // assembled on its own, so its internal labels get its name here.
    static Lines HighRoutines() {
        Lines routines;
        auto add = [&](LibRoutineRecord_mibo& record, const std::string& label) {
            Lines lines;
            LayOutLibraryRoutine_mibo(record.Variant(true), lines);
            routines.push_back(label + ":");
            for (const std::string& line : lines) {
                std::string text = RewriteDataAndStackReferences_mibo(line, 0);
                if (const size_t at = text.find("MA_0_"); at != std::string::npos) text.insert(at, label);
                routines.push_back(text);
            }
        };
        for (auto& p : g_CurrentLibrary_mibo->procedures)
            add(p->record, p->GetCallLabel(1));
        for (auto& f : g_CurrentLibrary_mibo->functions)
            add(f->record, f->GetCallLabel(1));
        return routines;
    }
    // Calls procedure `name` (BYREF COUNT, BYVAL value) on a frame at 0400.
    static void CallWithCount(RingMachine_mibo& machine, const Lines& routines, const std::string& name,
                              int32_t value) {
        Lines program = {"LDC 0400",  "STREG 200", "LDC COUNT",
                         "ADDS 01",   "STI",       "LDC " + AddressText_mibo(static_cast<uint32_t>(value)),
                         "ADDS 02",   "STI",       "CALL @CALL@LIBPROC@" + name + "HIGH_",
                         "JMP MA_END"};
        program.insert(program.end(), routines.begin(), routines.end());
        program.push_back("MA_END:");
        machine.Store("COUNT", 100);
        std::string error;
        ASSERT_TRUE(machine.Run(program, error)) << error;
    }
    struct CallRow {
        const char* name;
        int32_t value, total;
    };
    // Library `source` made in memory; each call leaves its total in COUNT, the stack pointer where it was
    // and every word outside the frames (0400 on) but COUNT untouched.
    void ExpectCalls(const std::string& name, const std::string& source, const std::vector<CallRow>& rows) {
        request.sourcePath = scratch.Write(name + ".BAS", OptionsHeader() + source);
        request.basePath = scratch.Path(name);
        ASSERT_NO_THROW(MakeLibrary_mibo(With(request)));
        ASSERT_TRUE(Errors().empty()) << Errors()[0].errorNumber << " at " << Errors()[0].lineNumber;
        RunLibraryFinalPass_mibo(With(request));
        const Lines routines = HighRoutines();
        // Placed back to back: no jump directly after a jump or a label.
        bool afterJump = false;
        for (size_t i = 0; i < routines.size(); ++i) {
            const std::string& line = routines[i];
            if (EndsWith(line, ":")) {
                afterJump = true;
                continue;
            }
            if (line.empty() || line[0] == '@' || StartsWith(line, "CONST_TABELLE")) continue;
            const bool jump = line[0] == 'J' || StartsWith(line, "CALL");
            EXPECT_FALSE(jump && afterJump) << "line " << i << ": " << line;
            afterJump = jump;
        }
        framePeak = 0;
        for (const CallRow& row : rows) {
            RingMachine_mibo machine;
            CallWithCount(machine, routines, row.name, row.value);
            EXPECT_EQ(machine.Load("COUNT"), row.total) << row.name;
            EXPECT_EQ(machine.stackPointer, 0x400) << row.name;
            const int32_t count = machine.AddressOf("COUNT");
            for (const auto& [address, word] : machine.memory) {
                if (address >= 0x400 && address < 0x1000)
                    framePeak = std::max(framePeak, address - 0x400 + 1);
                if (address == count || (address >= 0x400 && address < 0x1000)) continue;
                EXPECT_EQ(word, 0) << row.name << " wrote word " << address;
            }
        }
    }
    // The frame words the calls of the last ExpectCalls read or wrote: one
    // past the highest above the frame's start.
    int32_t framePeak = 0;

    const CompilerTarget* target = nullptr;
    CDiagnostics frame;
    ScratchDir scratch;
    BuildRequest request;
    BuildResult result;
    // The program's settings the builds of this test run under.
    BuildContext settings;
    BuildContext With(const BuildRequest& buildRequest) const {
        BuildContext context = settings;
        context.request = buildRequest;
        return context;
    }
    std::filesystem::path oldFolder;
};

std::vector<std::string> Names(const CLibrary_mibo& library, bool functions) {
    std::vector<std::string> names;
    if (functions)
        for (const auto& f : library.functions)
            names.push_back(f->m_Keyword);
    else
        for (const auto& p : library.procedures)
            names.push_back(p->m_Keyword);
    return names;
}

const char* const kInner = "LIB_SUB INNER(BYVAL N AS LONG)\n  ASM{\n    LDC 5\n  }END_ASM\nLIB_ENDSUB\n";
const char* const kOuter = "LIB_SUB OUTER(BYVAL M AS LONG)\n  INNER(M)\n  INNER(3)\nLIB_ENDSUB\n";
const char* const kScale = "LIB_FUNCTION SCALE(BYVAL A AS LONG) AS LONG\n  DIM T AS LONG\nLIB_ENDFUNCTION\n";

TEST_F(MiboLibraryBuild, ALibraryReadsBackAsItWasBuilt) {
    ASSERT_EQ(Make("B", std::string(kInner) + kOuter).m_ErrorNumber, 0);
    std::filesystem::rename(scratch.Path("B.BIN"), scratch.Path("B.LIT"));
    const struct {
        const char* name;
        std::string source;
        std::vector<std::string> functions, procedures;
    } rows[] = {
        {"F", kScale, {"SCALE"}, {}},
        {"P", std::string(kInner) + kOuter, {}, {"INNER", "OUTER"}},
        {"FP", std::string(kScale) + kInner, {"SCALE"}, {"INNER"}},
        {"I",
         "IMPORT B.LIT\n" + std::string(kScale) + "LIB_SUB TOP()\n  OUTER(1)\nLIB_ENDSUB\n",
         {"SCALE"},
         {"TOP"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(Make(r.name, r.source).m_ErrorNumber, 0);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.outputFile, scratch.Path(std::string(r.name) + ".BIN"));
        std::string bytes;
        ASSERT_TRUE(port::ReadFileBytes(result.outputFile, bytes));
        EXPECT_EQ(bytes.substr(0, 12), std::string("\xC0\xC6\x2D\x00\x01\x00\x00\x00\x01\x90\x00\x00", 12));
        auto library = Load(std::string(r.name) + ".BIN");
        EXPECT_EQ(library->systemLibrary, 0);
        EXPECT_EQ(Names(*library, true), r.functions);
        EXPECT_EQ(Names(*library, false), r.procedures);
        for (const auto& f : library->functions)
            for (bool high : {true, false}) {
                EXPECT_EQ(f->record.Variant(high).parameters.size(), 1u);
                EXPECT_FALSE(f->record.Variant(high).code.empty());
            }
        const std::vector<uint8_t> again = library->Serialize();
        EXPECT_EQ(std::string(again.begin(), again.end()), bytes);
    }
    // TOP calls OUTER of the imported library, at its own priority.
    auto top = Load("I.BIN");
    EXPECT_EQ(top->procedures[0]->use.highCalls, Lines{"OUTER"});
    EXPECT_EQ(top->procedures[0]->use.lowCalls, Lines{"OUTER"});
    EXPECT_NE(top->procedures[0]->record.text.find("@FIXUP@L@"), std::string::npos);
}

TEST_F(MiboLibraryBuild, ParametersGetTheirRecordsAndDeclarations) {
    settings.extendedOutput = 1;
    ASSERT_EQ(Make("L", "LIB_FUNCTION F(BYVAL A AS LONG) AS INTEGER\nLIB_ENDFUNCTION\n"
                        "LIB_SUB P(BYVAL H AS INT64, BYREF S AS STRING, BYREF X[] AS FLOAT AT DRAM_EXTERN, "
                        "BYVAL K AS SHORT)\nLIB_ENDSUB\n")
                  .m_ErrorNumber,
              0);
    std::string dump;
    ASSERT_TRUE(port::ReadFileBytes(scratch.Path("L.ASM"), dump));
    EXPECT_NE(dump.find("FHIGH\n@ISN@2F\n\n@ISN@2A\n\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("PLOW\n@HSN@2H\n\n@SRA@2S\n\n@FRA@2X\n\n@JSN@2K\n\n"), std::string::npos) << dump;
    auto library = Load("L.BIN");
    const auto& a = *library->functions[0]->record.highVariant.parameters[0];
    EXPECT_EQ(library->functions[0]->m_ResultType, 3);
    EXPECT_EQ(std::make_tuple(a.position, a.dataType, a.byValue, a.wordCount), std::make_tuple(1, 3, 1, 2));
    const struct {
        int type, byValue, isArray, classGiven, memoryClass, words;
    } expected[] = {{8, 1, 0, 0, 0, 2}, {10, 0, 0, 0, 0, 3}, {7, 0, 1, 1, 10, 4}, {3, 1, 0, 0, 0, 5}};
    const auto& parameters = library->procedures[0]->record.lowVariant.parameters;
    ASSERT_EQ(parameters.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        const auto& p = *parameters[k];
        const auto& e = expected[k];
        EXPECT_EQ(std::make_tuple(p.position, p.dataType, p.byValue, p.isArray, p.memoryClassGiven,
                                  p.memoryClass, p.wordCount),
                  std::make_tuple(static_cast<int>(k) + 1, e.type, e.byValue, e.isArray, e.classGiven,
                                  e.memoryClass, e.words))
            << k;
    }
}

TEST_F(MiboLibraryBuild, FaultsOfTheSourceStopAtTheirLine) {
    const struct {
        std::string source;
        int error, line;
    } rows[] = {
        {"LIB_SUB P(N AS LONG)\nLIB_ENDSUB\n", 74, 14},
        {"LIB_SUB P(BYVAL N LONG)\nLIB_ENDSUB\n", 83, 14},
        {"LIB_SUB P(BYVAL N[] AS LONG)\nLIB_ENDSUB\n", 78, 14},
        {"LIB_SUB P(BYVAL N AS WORD)\nLIB_ENDSUB\n", 9, 14},
        {"LIB_SUB P(BYVAL S AS STRING)\nLIB_ENDSUB\n", 60, 14},
        {"LIB_SUB P(BYVAL D AS DOUBLE)\nLIB_ENDSUB\n", 1, 14},
        {"LIB_SUB P(BYREF N AS LONG AT DM_LOCAL)\nLIB_ENDSUB\n", 8, 14},
        {"LIB_SUB P(BYVAL A B AS LONG)\nLIB_ENDSUB\n", 8, 14},
        {"LIB_FUNCTION F(BYVAL N AS LONG) AS WORD\nLIB_ENDFUNCTION\n", 80, 14},
        {"LIB_FUNCTION F(BYVAL N AS LONG) AS STRING\nLIB_ENDFUNCTION\n", 81, 14},
        {"LIB_FUNCTION F(BYVAL N AS LONG) AS DOUBLE\nLIB_ENDFUNCTION\n", 82, 14},
        {"LIB_FUNCTION F(BYVAL N AS LONG)\nLIB_ENDFUNCTION\n", 75, 14},
        {"LIB_SUB P()\nLIB_SUB Q()\nLIB_ENDSUB\n", 76, 15},
        // Only names that a library file holds back: the import refuses others.
        {"LIB_SUB \xFF\xFF"
         "ACC(BYVAL N AS LONG)\nLIB_ENDSUB\n",
         97, 14},
        {"LIB_FUNCTION 9F(BYVAL N AS LONG) AS LONG\nLIB_ENDFUNCTION\n", 97, 14},
        {"LIB_SUB P()\n", 76, 14},
        {"LIB_ENDSUB\n", 77, 14},
        {"X = 1\n", 77, 14},
        {"LIB_SUB P()\n  NOP REM A COMMENT\nLIB_ENDSUB\n", 8, -1},
        {"LIB_SUB P()\n  NOP: REM A COMMENT\nLIB_ENDSUB\n", 0, 0},
    };
    for (const auto& r : rows) {
        const CCompilerexception e = Make("L", r.source);
        EXPECT_EQ(e.m_ErrorNumber, r.error) << r.source;
        if (r.line > 0) {
            EXPECT_EQ(e.m_LineNumber, r.line) << r.source;
        }
    }
}

TEST_F(MiboLibraryBuild, TheFrameCountsParametersAndStackData) {
    g_CurrentLibrary_mibo = std::make_unique<CLibrary_mibo>();
    const struct {
        Lines code;
        std::map<std::string, std::string> offsets;
        int frame;
        Lines statements;
    } rows[] = {
        {{"@ISN@2X\n", "@IRN@2Y\n"}, {{"@ISN@2X", "01"}, {"@IRN@2Y", "02"}}, 3, {}},
        {{"@FSA@2F[3]\n", "@ISN@2X\n"}, {{"@FSA@2F", "03"}, {"@ISN@2X", "0c"}}, 13, {}},
        {{"@SSA@2T[2]\n"}, {{"@SSA@2T", "04"}}, 9, {}},
        {{"@HSN@2W\n", "@ISD@2M[1][2]\n", "@IGN@2G\n", "@ILN@2L\n"},
         {{"@HSN@2W", "01"}, {"@ISD@2M", "03"}},
         9,
         {}},
        {{"ldc 05 // five\n", "L1:\n", "// nothing\n", "STI\n"}, {}, 1, {"LDC 05", "L1:", "STI"}},
    };
    for (const auto& r : rows) {
        LibRoutineVariant_mibo variant;
        variant.codeLines = r.code;
        variant.totalStackWords = 100;
        Lines lines;
        LayOutLibraryRoutine_mibo(variant, lines);
        EXPECT_EQ(g_AsmState_mibo.SymbolExportMap, r.offsets) << r.code[0];
        EXPECT_EQ(variant.ownStackWords, r.frame) << r.code[0];
        EXPECT_EQ(variant.totalStackWords, 100 + r.frame) << r.code[0];
        EXPECT_EQ(lines, r.statements) << r.code[0];
        EXPECT_TRUE(variant.codeLines.empty());
    }
    EXPECT_EQ(g_AsmState_mibo.LabelAddressMap.count("L1"), 1u);

    const struct {
        Lines code;
        int32_t start, words;
    } counts[] = {
        {{"@ISN@2X;\n"}, 0, 1},
        {{"@ISN@2X\n"}, 0, 0}, // declaration lines without ";" are the frame's
        {{"@FSA@2F[3];\n"}, 0, 11},
        {{"@DSD@2M[2][3];\n"}, 0, 24},
        {{"@IGN@2X; @ILN@2Y;\n"}, 0, 0},
        {{".V_ALLIGN(4,S); @ISN@2X;\n"}, 1, 5},
        {{"@ISN@2X; // @ISN@2Y;\n"}, 2, 3},
        {{"@ISA@2X[10];\n"}, 0, 14},
        {{"@ISN@2A; @ISN@2B; @ISN@2C; @ISN@2D; @ISN@2E; .V_ALLIGN(4,S);\n"}, 0, 8},
    };
    for (const auto& c : counts) {
        int32_t words = c.start;
        CountLocalDataWords_mibo(c.code, words);
        EXPECT_EQ(words, c.words) << c.code[0];
    }
}

// A BYREF and a BYVAL parameter, a stack local passed on BYREF and a routine
// that calls another: run on the ring machine from a program's call, each
// reaches its own slot and the caller's slots survive.
TEST_F(MiboLibraryBuild, LibraryRoutinesRunOnTheirOwnFrames) {
    const std::string source =
        "LIB_SUB BUMP(BYREF R AS LONG, BYVAL N AS LONG)\n  R = R + N\nLIB_ENDSUB\n"
        "LIB_SUB SPOIL(BYVAL N AS LONG)\n  DIM W AS LONG\n  W = N\nLIB_ENDSUB\n"
        "LIB_SUB TWICE(BYREF TOTAL AS LONG, BYVAL M AS LONG)\n  DIM KEEP AS LONG\n"
        "  KEEP = M\n  SPOIL(99)\n  BUMP(KEEP, M)\n  TOTAL = TOTAL + KEEP\nLIB_ENDSUB\n";
    ExpectCalls("R", source, {{"BUMP", 7, 107}, {"TWICE", 3, 106}});
    target->reset();

    // The totals hold the caller's frame and the deepest callee's.
    ASSERT_EQ(Make("R", source).m_ErrorNumber, 0);
    auto library = Load("R.BIN");
    for (bool high : {true, false}) {
        const auto& addto = library->procedures[1]->record.Variant(high);
        const auto& twice = library->procedures[2]->record.Variant(high);
        EXPECT_EQ(addto.totalStackWords, addto.ownStackWords);
        EXPECT_EQ(twice.totalStackWords, twice.ownStackWords + addto.totalStackWords);
    }
}

// Temporaries of a routine (a product held for the sum, a power, a function
// result computed ahead) live in its frame: outside the frames only COUNT
// changes.
TEST_F(MiboLibraryBuild, TemporariesOfLibraryRoutinesLiveInTheirFrames) {
    const std::string source =
        "LIB_FUNCTION TRIPLE(BYVAL A AS LONG) AS LONG\n  TRIPLE = A * 3\nLIB_ENDFUNCTION\n"
        "LIB_SUB TENS(BYREF TOTAL AS LONG, BYVAL M AS LONG)\n  DIM KEEP AS LONG\n"
        "  KEEP = M\n  TOTAL = TOTAL + KEEP * 10\nLIB_ENDSUB\n"
        "LIB_SUB SQUARE(BYREF TOTAL AS LONG, BYVAL M AS LONG)\n  TOTAL = TOTAL + M ^ 2\nLIB_ENDSUB\n"
        "LIB_SUB POWER(BYREF TOTAL AS LONG, BYVAL M AS LONG)\n  TOTAL = TOTAL + M ^ (M - 1)\nLIB_ENDSUB\n"
        "LIB_SUB USE(BYREF TOTAL AS LONG, BYVAL M AS LONG)\n"
        "  TOTAL = TOTAL + TRIPLE(M) + 1\nLIB_ENDSUB\n"
        "LIB_SUB PICK(BYREF TOTAL AS LONG, BYVAL M AS LONG)\n"
        "  IF (TRIPLE(M) + M * 2 > M * 4 + TOTAL) THEN\n    TOTAL = 1\n  ELSE\n    TOTAL = 2\n  ENDIF\n"
        "LIB_ENDSUB\n";
    ExpectCalls("T", source,
                {{"TENS", 7, 170},
                 {"SQUARE", 9, 181},
                 {"POWER", 4, 164},
                 {"POWER", 1, 101},
                 {"POWER", 0, 100},
                 {"USE", 5, 116},
                 {"PICK", 200, 1},
                 {"PICK", 5, 2}});
}

// A routine's own arrays lie in its frame, reached through the stack pointer
// as its scalars are: constant and computed indices, loads, stores, INC and
// DEC and an element handed on BYREF; a routine with arrays that calls
// another keeps its elements.
TEST_F(MiboLibraryBuild, LocalArraysOfRoutinesLiveInTheirFrames) {
    const std::string source =
        "LIB_SUB BUMP(BYREF R AS LONG, BYVAL N AS LONG)\n  R = R + N\nLIB_ENDSUB\n"
        "LIB_FUNCTION F(BYVAL N AS LONG) AS LONG\n  DIM K AS LONG\n  DIM T[5] AS LONG\n"
        "  FOR K = 1 TO 5\n    T[K] = 100 + K\n  NEXT\n  F = T[N]\nLIB_ENDFUNCTION\n"
        "LIB_FUNCTION FILL(BYVAL N AS LONG) AS LONG\n  DIM T[3] AS LONG\n"
        "  T[1] = N\n  T[2] = N + 1\n  T[3] = N + 2\n  FILL = T[1] + T[2] + T[3]\nLIB_ENDFUNCTION\n"
        "LIB_SUB PICK(BYREF TOTAL AS LONG, BYVAL M AS LONG)\n  TOTAL = F(M)\nLIB_ENDSUB\n"
        "LIB_SUB KEEP(BYREF TOTAL AS LONG, BYVAL N AS LONG)\n  DIM W AS LONG\n  DIM U[3] AS LONG\n"
        "  U[1] = 10\n  W = FILL(N)\n  TOTAL = U[1] + W\nLIB_ENDSUB\n"
        "LIB_SUB STEPS(BYREF TOTAL AS LONG, BYVAL M AS LONG)\n  DIM J AS LONG\n  DIM U[4] AS LONG\n"
        "  J = M - 1\n  U[J] = M\n  INC U[J]\n  INC U[J]\n  DEC U[2]\n  U[3] = 7\n"
        "  BUMP(U[J], 10)\n  BUMP(U[3], U[J])\n  TOTAL = TOTAL + U[J] * 100 + U[3]\nLIB_ENDSUB\n";
    ExpectCalls("A", source,
                {{"PICK", 3, 103},
                 {"PICK", 5, 105},
                 {"KEEP", 5, 28},
                 {"STEPS", 2, 100 + 1400 + 21},
                 {"STEPS", 4, 100 + 3400 + 34}});
}

// A routine's own arrays take the words their elements need, no more and no
// less: an element written last, a scalar declared behind the array, the
// next array and a callee's frame above it keep their values, and the stack
// the library reports for the routine is exactly what its call reaches.
TEST_F(MiboLibraryBuild, FrameArraysReserveExactlyTheStackTheyUse) {
    const std::string bump = "LIB_SUB BUMP(BYREF R AS LONG, BYVAL N AS LONG)\n  R = R + N\nLIB_ENDSUB\n";
    const struct {
        const char* body; // of LIB_SUB S(BYREF TOTAL AS LONG, BYVAL N AS LONG)
        int32_t total;    // from TOTAL = 100 and N = 3
    } rows[] = {
        // The array last, its last element written.
        {"  DIM U[1] AS LONG\n  U[0] = N\n  U[1] = N + 1\n  TOTAL = U[0] + U[1]\n", 7},
        {"  DIM W AS LONG\n  DIM U[4] AS INTEGER\n  W = 2\n  U[4] = N\n  TOTAL = U[4] * W\n", 6},
        // A scalar behind the array.
        {"  DIM U[3] AS LONG\n  DIM W AS LONG\n  U[3] = N\n  W = 10\n  TOTAL = U[3] + W\n", 13},
        // The second array's first element right behind the first's last.
        {"  DIM U[2] AS LONG\n  DIM V[2] AS LONG\n  U[2] = N\n  V[0] = 7\n  V[2] = 1\n"
         "  TOTAL = U[2] * 100 + V[0] * 10 + V[2]\n",
         371},
        // A callee's frame above the array.
        {"  DIM U[5] AS LONG\n  U[5] = N\n  BUMP(TOTAL, 1)\n  TOTAL = TOTAL + U[5]\n", 104},
        {"  DIM K AS LONG\n  DIM U[6] AS LONG\n  FOR K = 0 TO 6\n    U[K] = K\n  NEXT\n"
         "  BUMP(U[N + 3], 10)\n  TOTAL = U[6] + U[0]\n",
         16},
    };
    for (const auto& row : rows) {
        const std::string source =
            bump + "LIB_SUB S(BYREF TOTAL AS LONG, BYVAL N AS LONG)\n" + row.body + "LIB_ENDSUB\n";
        ExpectCalls("F", source, {{"S", 3, row.total}});
        target->reset();
        const int32_t reached = framePeak;
        frame.BeginBuild();
        ASSERT_EQ(Make("F", source).m_ErrorNumber, 0) << row.body;
        const auto library = Load("F.BIN");
        ASSERT_EQ(library->procedures.size(), 2u);
        for (bool high : {true, false})
            EXPECT_EQ(library->procedures[1]->record.Variant(high).totalStackWords, reached)
                << row.body << (high ? " HIGH" : " LOW");
    }
}

// An element of a routine's own array at a computed index takes one ring
// register more than a global's (its base comes from the stack pointer):
// with three values held below it the ring is full, and what it holds must
// be parked rather than overwritten.
TEST_F(MiboLibraryBuild, FrameArrayElementsAtTheTopOfAFullRing) {
    const std::string head = "LIB_SUB S(BYREF TOTAL AS LONG, BYVAL N AS LONG)\n  DIM J AS LONG\n"
                             "  DIM U[4] AS LONG\n  FOR J = 0 TO 4\n    U[J] = J * 10 + 1\n  NEXT\n  J = 2\n";
    const struct {
        const char* lines; // behind U[k] = 10 * k + 1, J = 2; N = 3
        int32_t total;
    } rows[] = {
        {"  TOTAL = N + (N + (N + U[J]))\n", 30},
        {"  TOTAL = N * 2 - (N - (N * 3 - (N - U[J + 1])))\n", 40},
        {"  TOTAL = U[J] + (U[J - 1] - (U[J + 1] - (U[J + 2] - U[J - 2])))\n", 41},
        {"  TOTAL = (N | 1) + ((N & 2) + ((N + 4) + ((N + 5) + U[(J + N) & 3])))\n", 31},
        {"  TOTAL = N + (N * 2 + (N + U[U[0] + J]))\n", 43},
        {"  IF (N + (N + (N + U[J])) = 30) THEN\n    TOTAL = 1\n  ELSE\n    TOTAL = 2\n  ENDIF\n", 1},
        {"  U[J + 1] = N + (N + (N + U[J]))\n  TOTAL = U[3]\n", 30},
    };
    for (int level = 0; level <= 2; ++level)
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.lines) + " at OPT_LEVEL " + std::to_string(level));
            request.process.optLevel = level;
            ExpectCalls("E", head + row.lines + "LIB_ENDSUB\n", {{"S", 3, row.total}});
            target->reset();
        }
}

// Random expressions over a routine's frame: its scalars, its arrays'
// elements at constant, computed and nested indices, a BYREF and a BYVAL
// parameter, calls of a function with locals of its own, in trees deep
// enough to fill the ring, stored to each kind of place, also under a
// condition; what the call leaves is compared with what the lines mean.
class FrameExpressions {
public:
    explicit FrameExpressions(std::mt19937& rng) : m_Rng(rng) {}

    struct Cells {
        int32_t total = 100, n = 0, j = 0, w = 0;
        std::array<int32_t, 5> u{};
        std::array<int32_t, 4> v{};
    };

    // The routine S(BYREF TOTAL, BYVAL N) of `lines` random stores, behind
    // the function G(A, B) = 3 * A - B it may call.
    std::string Make(int lines, int depth) {
        std::string body = "LIB_FUNCTION G(BYVAL A AS LONG, BYVAL B AS LONG) AS LONG\n  DIM K AS LONG\n"
                           "  DIM T[2] AS LONG\n  T[2] = B\n  K = A * 3\n  G = K - T[2]\nLIB_ENDFUNCTION\n"
                           "LIB_SUB S(BYREF TOTAL AS LONG, BYVAL N AS LONG)\n  DIM J AS LONG\n"
                           "  DIM W AS LONG\n  DIM U[4] AS LONG\n  DIM V[3] AS LONG\n"
                           "  FOR J = 0 TO 4\n    U[J] = J * 10 + N\n  NEXT\n"
                           "  FOR J = 0 TO 3\n    V[J] = 100 - J * N\n  NEXT\n"
                           "  J = (N & 1) + 1\n  W = N * 3\n";
        for (int k = 0; k < lines; ++k)
            body += Statement(depth);
        // Every cell weighed into TOTAL, so that a wrong store shows.
        body += "  TOTAL = TOTAL + W * 3 + U[0] * 5 + U[1] * 7 + U[2] * 11 + U[3] * 13 + U[4] * 17\n"
                "  TOTAL = TOTAL + V[0] * 19 + V[1] * 23 + V[2] * 29 + V[3] * 31\n";
        return body + "LIB_ENDSUB\n";
    }

    int32_t Run(int32_t n) const {
        Cells c;
        c.n = n;
        for (int k = 0; k <= 4; ++k)
            c.u[static_cast<size_t>(k)] = Op('+', k * 10, n);
        for (int k = 0; k <= 3; ++k)
            c.v[static_cast<size_t>(k)] = Op('-', 100, Op('*', k, n));
        c.j = (n & 1) + 1;
        c.w = Op('*', n, 3);
        for (const auto& step : m_Steps)
            step(c);
        int32_t t = c.total;
        const int32_t weighed[] = {Op('*', c.w, 3),     Op('*', c.u[0], 5),  Op('*', c.u[1], 7),
                                   Op('*', c.u[2], 11), Op('*', c.u[3], 13), Op('*', c.u[4], 17),
                                   Op('*', c.v[0], 19), Op('*', c.v[1], 23), Op('*', c.v[2], 29),
                                   Op('*', c.v[3], 31)};
        for (const int32_t part : weighed)
            t = Op('+', t, part);
        return t;
    }

private:
    using Value = std::function<int32_t(const Cells&)>;
    struct Expr {
        std::string text;
        Value value;
    };

    static int32_t Op(char op, int32_t a, int32_t b) { return ApplyOperator_mibo(op, a, b); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Rng); }

    // An index of U (0 to 4) or, masked, of V (0 to 3).
    Expr Index(bool ofV, int depth) {
        switch (Pick(4)) {
        case 0: {
            const int c = Pick(ofV ? 4 : 5);
            return {std::to_string(c), [c](const Cells&) { return c; }};
        }
        case 1:
            return {"J", [](const Cells& c) { return c.j; }};
        case 2: {
            const int k = Pick(3);
            return {"(J + " + std::to_string(k) + ") & 3", [k](const Cells& c) { return (c.j + k) & 3; }};
        }
        default: {
            // An element in the index: nested frame offsets.
            const Expr inner = depth > 0 ? Element(depth - 1) : Expr{"J", [](const Cells& c) { return c.j; }};
            return {"(" + inner.text + ") & 3", [v = inner.value](const Cells& c) { return v(c) & 3; }};
        }
        }
    }

    // An element of U or V; `place` gets where it lies.
    Expr Element(int depth, std::function<int32_t&(Cells&)>* place = nullptr) {
        const bool ofV = Pick(3) == 0;
        const Expr index = Index(ofV, depth);
        auto cell = [ofV, i = index.value](Cells& c) -> int32_t& {
            const size_t at = static_cast<size_t>(i(c));
            return ofV ? c.v[at & 3] : c.u[at];
        };
        if (place) *place = cell;
        return {std::string(ofV ? "V[" : "U[") + index.text + "]",
                [cell](const Cells& c) { return cell(const_cast<Cells&>(c)); }};
    }

    Expr Leaf(int depth) {
        switch (Pick(7)) {
        case 0: {
            static const int32_t constants[] = {0, 1, 3, 12, 65536, 2147483647};
            const int32_t k = constants[Pick(6)];
            return {std::to_string(k), [k](const Cells&) { return k; }};
        }
        case 1:
            return {"N", [](const Cells& c) { return c.n; }};
        case 2:
            return {"TOTAL", [](const Cells& c) { return c.total; }};
        case 3:
            if (Pick(2)) return {"J", [](const Cells& c) { return c.j; }};
            return {"W", [](const Cells& c) { return c.w; }};
        case 4:
            if (depth > 0) {
                const Expr a = Expression(depth - 1), b = Expression(depth - 1);
                return {"G(" + a.text + ", " + b.text + ")", [a = a.value, b = b.value](const Cells& c) {
                            return Op('-', Op('*', a(c), 3), b(c));
                        }};
            }
            [[fallthrough]];
        default:
            return Element(depth);
        }
    }

    // A store, or two under a condition.
    std::string Statement(int depth) {
        if (Pick(3)) return "  " + Store(depth) + "\n";
        static const char* const relations[] = {"=", "<>", "<", ">", "<=", ">="};
        const std::string relation = relations[Pick(6)];
        Expr l = Expression(depth - 1), r = Expression(depth - 2);
        while (l.text.size() + r.text.size() > 180) {
            l = Expression(depth - 1);
            r = Expression(depth - 2);
        }
        const size_t at = m_Steps.size();
        const std::string thenLine = Store(depth);
        const std::string elseLine = Store(depth);
        std::string text = "  IF (" + l.text + " " + relation + " " + r.text + ") THEN\n    " + thenLine +
                           "\n  ELSE\n    " + elseLine + "\n  ENDIF\n";
        const auto then = m_Steps[at], otherwise = m_Steps[at + 1];
        m_Steps.resize(at);
        m_Steps.push_back([relation, a = l.value, b = r.value, then, otherwise](Cells& c) {
            const int32_t x = a(c), y = b(c);
            const bool holds = relation == "="    ? x == y
                               : relation == "<>" ? x != y
                               : relation == "<"  ? x < y
                               : relation == ">"  ? x > y
                               : relation == "<=" ? x <= y
                                                  : x >= y;
            (holds ? then : otherwise)(c);
        });
        return text;
    }

    Expr Expression(int depth) {
        if (depth == 0 || Pick(4) == 0) return Leaf(depth);
        static const char kOps[] = "+-&|*%";
        const char op = kOps[Pick(6)];
        const Expr l = Expression(depth - 1), r = Expression(depth - 1);
        return {"(" + l.text + " " + op + " " + r.text + ")",
                [op, a = l.value, b = r.value](const Cells& c) { return Op(op, a(c), b(c)); }};
    }

    std::string Store(int depth) {
        // A source line holds 255 characters at most.
        Expr value = Expression(depth);
        while (value.text.size() > 200)
            value = Expression(depth);
        const Value v = value.value;
        switch (Pick(4)) {
        case 0:
            m_Steps.push_back([v](Cells& c) { c.total = v(c); });
            return "TOTAL = " + value.text;
        case 1:
            m_Steps.push_back([v](Cells& c) { c.w = v(c); });
            return "W = " + value.text;
        default: {
            // Computing the value changes no cell: the target's index may
            // be read before or after it.
            std::function<int32_t&(Cells&)> place;
            const Expr target = Element(1, &place);
            m_Steps.push_back([v, place](Cells& c) {
                const int32_t x = v(c);
                place(c) = x;
            });
            return target.text + " = " + value.text;
        }
        }
    }

    std::mt19937& m_Rng;
    std::vector<std::function<void(Cells&)>> m_Steps;
};

TEST_F(MiboLibraryBuild, RandomFrameExpressionsUnderRegisterPressure) {
    std::mt19937 rng(9301);
    const int rounds = tarvo_test::TestRounds(6);
    for (int round = 0; round < rounds; ++round) {
        FrameExpressions routine(rng);
        const std::string source = routine.Make(3, 3 + round % 3);
        std::vector<CallRow> rows;
        for (const int32_t n : {-2, 1, 6})
            rows.push_back({"S", n, routine.Run(n)});
        for (int level = 0; level <= 2; ++level) {
            SCOPED_TRACE("round " + std::to_string(round) + " level " + std::to_string(level) + "\n" +
                         source);
            request.process.optLevel = level;
            ExpectCalls("X", source, rows);
            target->reset();
            if (HasFailure()) return;
        }
    }
}

// A BYREF parameter handed on BYREF, to a procedure, a function, through
// two routines and as GLOBAL_ADR_POINTER: the caller's cell is reached.
TEST_F(MiboLibraryBuild, ByrefParametersAreHandedOn) {
    const std::string source =
        "LIB_SUB S(BYREF R AS LONG, BYVAL V AS LONG)\n  R = V\nLIB_ENDSUB\n"
        "LIB_FUNCTION G(BYREF R AS LONG) AS LONG\n  G = R\nLIB_ENDFUNCTION\n"
        "LIB_SUB T(BYREF Q AS LONG, BYVAL W AS LONG)\n  S(Q, W + 1)\nLIB_ENDSUB\n"
        "LIB_SUB U(BYREF Q AS LONG, BYVAL W AS LONG)\n  Q = G(Q) + W\nLIB_ENDSUB\n"
        "LIB_SUB TT(BYREF Q AS LONG, BYVAL W AS LONG)\n  T(Q, W)\n  INC Q\nLIB_ENDSUB\n"
        "LIB_SUB P(BYREF Q AS LONG, BYVAL W AS LONG)\n  POKE GLOBAL_ADR_POINTER(Q), W * 2\nLIB_ENDSUB\n"
        "LIB_FUNCTION A(BYREF Q AS LONG) AS LONG\n  A = PEEK(GLOBAL_ADR_POINTER(Q))\nLIB_ENDFUNCTION\n"
        "LIB_SUB PA(BYREF Q AS LONG, BYVAL W AS LONG)\n  Q = A(Q) * W\nLIB_ENDSUB\n";
    ExpectCalls("H", source, {{"T", 7, 8}, {"U", 5, 105}, {"TT", 3, 5}, {"P", 4, 8}, {"PA", 3, 300}});
}

// Random libraries of routines with local scalars and arrays that call the
// routines before them: elements with constant and computed indices, INC
// and DEC, a BYREF parameter or element handed on, functions, and IFs that
// end a routine with a jump; each run on the ring against what it means.
class RandomLibrary {
public:
    explicit RandomLibrary(std::mt19937& rng) : m_Rng(rng) {}
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Rng); }

    // Routine k: BYREF R, BYVAL V; a function gives U[0] + R.
    struct Routine {
        std::string name;
        bool function = false;
        bool jumpFirst = false;
        std::vector<std::function<void(int32_t&, int32_t, int32_t&, std::array<int32_t, 4>&)>> steps;
    };

    std::string Make(int count) {
        // Two routines that take an array BYREF, which the others hand theirs to.
        std::string source = "LIB_SUB QZ(BYREF X[] AS LONG, BYVAL N AS LONG)\n  DIM J AS LONG\n  J = N & 3\n"
                             "  X[J] = X[J] + N\n  INC X[1]\nLIB_ENDSUB\n"
                             "LIB_FUNCTION QY(BYREF X[] AS LONG, BYVAL N AS LONG) AS LONG\n"
                             "  QY = X[N & 3] - X[0]\nLIB_ENDFUNCTION\n";
        for (int k = 0; k < count; ++k) {
            Routine routine;
            routine.name = std::string("Q") + static_cast<char>('A' + k);
            // The last is the procedure the test calls.
            routine.function = k + 1 < count && Pick(2) == 0;
            const std::string& n = routine.name;
            std::string body = "  DIM J AS LONG\n  DIM U[4] AS LONG\n";
            // A condition that always holds: the routine begins with a jump.
            routine.jumpFirst = Pick(3) == 0;
            if (routine.jumpFirst) body += "  IF ((0 > 1) OR (1 = 1)) THEN\n    R = R + 2\n  ENDIF\n";
            body += "  J = 1\n  U[0] = V\n  U[1] = V + 1\n  U[2] = R\n  U[3] = 5\n";
            for (int step = 0, steps = 2 + Pick(5); step < steps; ++step)
                body += Step(routine, k, step + 1 == steps);
            if (routine.function) body += "  " + n + " = U[0] + R\n";
            source += std::string(routine.function ? "LIB_FUNCTION " : "LIB_SUB ") + n +
                      "(BYREF R AS LONG, BYVAL V AS LONG)" + (routine.function ? " AS LONG" : "") + "\n" +
                      body + (routine.function ? "LIB_ENDFUNCTION\n" : "LIB_ENDSUB\n");
            m_Routines.push_back(std::move(routine));
        }
        return source;
    }

    // Runs routine k on r and v; a function's value.
    int32_t Run(size_t k, int32_t& r, int32_t v) const {
        if (m_Routines[k].jumpFirst) r = port::WrapAdd(r, 2);
        int32_t j = 1;
        std::array<int32_t, 4> u = {v, port::WrapAdd(v, 1), r, 5};
        for (const auto& step : m_Routines[k].steps)
            step(r, v, j, u);
        return port::WrapAdd(u[0], r);
    }
    const std::string& LastName() const { return m_Routines.back().name; }

private:
    std::string Step(Routine& routine, int k, bool last) {
        const int c0 = Pick(4), d = Pick(7) - 3;
        const int c = c0;
        const std::string cs = std::to_string(c), ds = std::to_string(d);
        auto& steps = routine.steps;
        // A call of an earlier routine (and, for the last step, an IF).
        const int kinds = k > 0 ? 11 : 10;
        switch (last ? (Pick(2) || k == 0 ? 6 : 10) : Pick(kinds)) {
        case 0:
            steps.push_back([c, d](int32_t&, int32_t v, int32_t&, auto& u) { u[c] = port::WrapAdd(v, d); });
            return "  U[" + cs + "] = V + " + ds + "\n";
        case 1:
            steps.push_back([d](int32_t&, int32_t v, int32_t& j, auto&) { j = port::WrapAdd(v, d) & 3; });
            return "  J = (V + " + ds + ") & 3\n";
        case 2:
            steps.push_back([d](int32_t& r, int32_t, int32_t& j, auto& u) { u[j] = port::WrapAdd(r, d); });
            return "  U[J] = R + " + ds + "\n";
        case 3:
            if (Pick(2)) {
                steps.push_back([c](int32_t&, int32_t, int32_t&, auto& u) { u[c] = port::WrapAdd(u[c], 1); });
                return "  INC U[" + cs + "]\n";
            }
            steps.push_back([](int32_t&, int32_t, int32_t& j, auto& u) { u[j] = port::WrapSub(u[j], 1); });
            return "  DEC U[J]\n";
        case 4:
            steps.push_back([c](int32_t& r, int32_t, int32_t& j, auto& u) {
                r = port::WrapSub(port::WrapAdd(r, u[c]), u[j]);
            });
            return "  R = R + U[" + cs + "] - U[J]\n";
        case 5:
            steps.push_back([c](int32_t& r, int32_t, int32_t& j, auto& u) { u[j] = port::WrapAdd(u[c], r); });
            return "  U[J] = U[" + cs + "] + R\n";
        case 6:
        case 7: {
            // An IF whose THEN branch ends the routine with a jump over it.
            steps.push_back([c, d](int32_t& r, int32_t v, int32_t&, auto& u) {
                if (v > d) r = port::WrapAdd(r, u[c]);
            });
            return "  IF (V > " + ds + ") THEN\n    R = R + U[" + cs + "]\n  ENDIF\n";
        }
        case 8:
            steps.push_back([d](int32_t&, int32_t v, int32_t&, auto& u) {
                const int32_t n = port::WrapAdd(v, d);
                u[static_cast<size_t>(n & 3)] = port::WrapAdd(u[static_cast<size_t>(n & 3)], n);
                u[1] = port::WrapAdd(u[1], 1);
            });
            return "  QZ(U, V + " + ds + ")\n";
        case 9:
            steps.push_back([d](int32_t& r, int32_t v, int32_t&, auto& u) {
                const int32_t n = port::WrapAdd(v, d);
                r = port::WrapAdd(r, port::WrapSub(u[static_cast<size_t>(n & 3)], u[0]));
            });
            return "  R = R + QY(U, V + " + ds + ")\n";
        default: {
            const size_t m = static_cast<size_t>(Pick(k));
            const Routine& callee = m_Routines[m];
            const RandomLibrary* self = this;
            // The callee's R: this routine's R, a constant element or the element J.
            // A function's caller reads U[0] beside the call: its R is not U[0].
            const int where = callee.function ? Pick(2) : Pick(3);
            const int c = callee.function && c0 == 0 ? 1 : c0;
            const std::string cs = std::to_string(c);
            const std::string ref = where == 0 ? "R" : where == 1 ? "U[" + cs + "]" : "U[J]";
            const std::string value = "V + " + ds;
            auto cell = [where, c](int32_t& r, int32_t& j, auto& u) -> int32_t& {
                return where == 0 ? r : where == 1 ? u[c] : u[j];
            };
            if (callee.function) {
                steps.push_back([self, m, d, cell](int32_t& r, int32_t v, int32_t& j, auto& u) {
                    const int32_t got = self->Run(m, cell(r, j, u), port::WrapAdd(v, d));
                    u[0] = port::WrapAdd(u[0], got);
                });
                return "  U[0] = U[0] + " + callee.name + "(" + ref + ", " + value + ")\n";
            }
            steps.push_back([self, m, d, cell](int32_t& r, int32_t v, int32_t& j, auto& u) {
                self->Run(m, cell(r, j, u), port::WrapAdd(v, d));
            });
            return "  " + callee.name + "(" + ref + ", " + value + ")\n";
        }
        }
    }

    std::mt19937& m_Rng;
    std::vector<Routine> m_Routines;
};

TEST_F(MiboLibraryBuild, RandomLibrariesOfRoutinesWithLocalArrays) {
    std::mt19937 rng(8303);
    for (int round = 0, rounds = tarvo_test::TestRounds(12); round < rounds; ++round) {
        RandomLibrary library(rng);
        const int count = 2 + library.Pick(3);
        const std::string source = library.Make(count);
        std::vector<CallRow> rows;
        for (const int32_t value : {-2, 1, 3, 6}) {
            int32_t total = 100;
            library.Run(static_cast<size_t>(count - 1), total, value);
            rows.push_back({library.LastName().c_str(), value, total});
        }
        for (int level = 0; level <= 2; ++level) {
            SCOPED_TRACE("round " + std::to_string(round) + " level " + std::to_string(level) + "\n" +
                         source);
            request.process.optLevel = level;
            ExpectCalls("X", source, rows);
            target->reset();
            if (HasFailure()) return;
        }
    }
}

// A BYREF array parameter holds the array's address: its elements are read
// and written with constant and computed indices, stepped, handed on BYREF
// one by one, and the array is handed on whole, a routine's own array too.
TEST_F(MiboLibraryBuild, ByrefArraysReachTheCallersArray) {
    const std::string source =
        "LIB_SUB BUMP(BYREF R AS LONG, BYVAL N AS LONG)\n  R = R + N\nLIB_ENDSUB\n"
        "LIB_FUNCTION H(BYREF X[] AS LONG, BYVAL N AS LONG) AS LONG\n  DIM I AS LONG\n  H = 0\n"
        "  FOR I = 1 TO N\n    H = H + X[I]\n  NEXT\nLIB_ENDFUNCTION\n"
        "LIB_FUNCTION H2(BYREF X[] AS LONG, BYVAL N AS LONG) AS LONG\n  H2 = H(X, N) * 2 + X[0]\n"
        "LIB_ENDFUNCTION\n"
        "LIB_SUB FILLIN(BYREF X[] AS LONG, BYVAL N AS LONG)\n  DIM I AS LONG\n  FOR I = 0 TO N\n"
        "    X[I] = I * 10\n  NEXT\n  INC X[N]\n  X[0] = X[N] + 1\n  BUMP(X[1], 5)\nLIB_ENDSUB\n"
        "LIB_SUB USE(BYREF TOTAL AS LONG, BYVAL M AS LONG)\n  DIM U[6] AS LONG\n  FILLIN(U, M)\n"
        "  TOTAL = H2(U, M) + U[0]\nLIB_ENDSUB\n";
    ExpectCalls("Y", source, {{"USE", 3, 196}, {"USE", 2, 116}});
    target->reset();
    // FLOAT elements are refused where they are used, with a message of their own.
    frame.BeginBuild();
    EXPECT_EQ(
        Make("Y", "LIB_FUNCTION F(BYREF X[] AS FLOAT) AS LONG\n  F = X[1]\nLIB_ENDFUNCTION\n").m_ErrorNumber,
        0);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].errorNumber, 1);
    EXPECT_EQ(Errors()[0].lineNumber, 15);
}

// Inside a routine a call in a later argument stores its own arguments in
// the callee's slots too: the earlier ones wait in the routine's frame.
TEST_F(MiboLibraryBuild, NestedCallsInsideARoutineKeepTheirArguments) {
    const std::string source =
        "LIB_FUNCTION F(BYVAL A AS LONG, BYVAL B AS LONG) AS LONG\n  F = A * 10 + B\nLIB_ENDFUNCTION\n"
        "LIB_SUB NEST(BYREF TOTAL AS LONG, BYVAL M AS LONG)\n  TOTAL = F(M, F(M, 4))\nLIB_ENDSUB\n"
        "LIB_SUB BOTH(BYREF TOTAL AS LONG, BYVAL M AS LONG)\n  TOTAL = TOTAL + F(F(M, 1), F(2, "
        "M))\nLIB_ENDSUB\n";
    ExpectCalls("N", source, {{"NEST", 7, 144}, {"BOTH", 3, 100 + 310 + 23}});
}

// The routines are placed back to back and entered by CALL: one that begins
// with a jump gets a NOP before it, as after a label, so that no jump lands
// on a jump where the routine before it ends with one.
TEST_F(MiboLibraryBuild, ARoutineThatBeginsWithAJumpIsEnteredOnANop) {
    settings.extendedOutput = 1;
    ASSERT_EQ(Make("J", "LIB_SUB SA(BYREF R AS LONG, BYVAL X AS LONG)\n  IF (X > 0) THEN\n    R = 1\n"
                        "  ENDIF\nLIB_ENDSUB\n"
                        "LIB_SUB SB(BYREF R AS LONG, BYVAL X AS LONG)\n  IF ((0 > 1) OR (1 = 1)) THEN\n"
                        "    R = R + 2\n  ENDIF\nLIB_ENDSUB\n")
                  .m_ErrorNumber,
              0);
    std::string listing;
    ASSERT_TRUE(port::ReadFileBytes(scratch.Path("ORVEL.ende"), listing));
    // Each variant's first instruction, and whether a jump follows it at once.
    for (const char* head : {"SAHIGH\n", "SALOW\n", "SBHIGH\n", "SBLOW\n"}) {
        size_t at = listing.find(head);
        ASSERT_NE(at, std::string::npos) << head << listing;
        at += std::string(head).size();
        std::vector<std::string> lines;
        for (size_t end; lines.size() < 2 && (end = listing.find('\n', at)) != std::string::npos;
             at = end + 1) {
            const std::string line = listing.substr(at, end - at);
            if (!line.empty() && !StartsWith(line, "MA") && !StartsWith(line, "@")) lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), 2u) << head;
        const bool jumps = StartsWith(lines[1], "J") || StartsWith(lines[1], "CALL");
        if (StartsWith(lines[0], "J") || jumps) {
            EXPECT_EQ(lines[0], "NOP") << head << listing;
        }
        // SB's THEN branch is skipped by a jump at its start.
        if (head[1] == 'B') {
            EXPECT_TRUE(jumps) << head << listing;
        }
    }
}

TEST_F(MiboLibraryBuild, TheListingShowsFunctionsBeforeProcedures) {
    settings.extendedOutput = 1;
    ASSERT_EQ(Make("L", std::string(kInner) + kScale).m_ErrorNumber, 0);
    std::string dump;
    ASSERT_TRUE(port::ReadFileBytes(scratch.Path("L.ASM"), dump));
    const std::string stars(56, '*');
    size_t at = 0;
    for (const char* head : {"SCALEHIGH\n", "SCALELOW\n", "INNERHIGH\n", "INNERLOW\n"}) {
        at = dump.find(stars + "\n" + head, at);
        ASSERT_NE(at, std::string::npos) << head << dump;
    }
    settings.extendedOutput = 0;
    std::filesystem::remove(scratch.Path("L.ASM"));
    ASSERT_EQ(Make("L", kScale).m_ErrorNumber, 0);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("L.ASM")));
}

// Another routine's place is known only when a program links the library:
// the CALL field stays 0 and the routine text lists where it is.
TEST_F(MiboLibraryBuild, CallsOfLibraryRoutinesAreLeftForTheLink) {
    ASSERT_EQ(Make("L", std::string(kInner) + kOuter).m_ErrorNumber, 0);
    auto library = Load("L.BIN");
    const auto& outer = *library->procedures[1];
    EXPECT_EQ(outer.use.highCalls, Lines{"INNER"});
    for (bool high : {true, false}) {
        const auto& v = outer.record.Variant(high);
        ASSERT_EQ(v.fixupPositions.size(), 2u) << outer.record.text;
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(v.fixupNames[k], high ? "@CALL@LIBPROC@INNERHIGH_" : "@CALL@LIBPROC@INNERLOW_");
            ASSERT_LT(static_cast<size_t>(v.fixupPositions[k]), v.code.size());
            EXPECT_EQ(v.code[static_cast<size_t>(v.fixupPositions[k])] & 0xFFFFu, 0u);
        }
    }
    EXPECT_TRUE(library->procedures[0]->record.text.empty());
}

TEST_F(MiboLibraryBuild, TheFileIsTheNewLibraryOrAnError) {
    // A stale BIN of another build is replaced, never taken for the library.
    scratch.Write("L.BIN", "stale image");
    ASSERT_EQ(Make("L", kScale).m_ErrorNumber, 0);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(Names(*Load("L.BIN"), true), Lines{"SCALE"});
    // A BIN that cannot be replaced is the writer's error.
    std::filesystem::remove(scratch.Path("L.BIN"));
    std::filesystem::create_directory(scratch.Path("L.BIN"));
    scratch.Write("L.BIN/keep", "x");
    ASSERT_EQ(Make("L", kScale).m_ErrorNumber, 0);
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].text, "The binary file cannot be created!");
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("L.BIN/keep")));
}

// A library corrupted anywhere (each four bytes set to 0 and to -1 in turn)
// either builds the program as any library would or is refused as damaged,
// naming the file: never an internal error, never another fault of the
// program's lines.
TEST_F(MiboLibraryBuild, ACorruptedLibraryIsError103NeverAnInternalError) {
    ASSERT_EQ(Make("L", "LIB_FUNCTION SCALE(BYVAL A AS LONG, BYVAL K AS LONG) AS LONG\n"
                        "  DIM T AS LONG\n  T = A * 2\n  SCALE = T + 1\nLIB_ENDFUNCTION\n"
                        "LIB_SUB ACCUMULATE(BYREF TOTAL AS LONG, BYVAL N AS LONG, BYREF V[] AS LONG)\n"
                        "  TOTAL = TOTAL + N\nLIB_ENDSUB\n")
                  .m_ErrorNumber,
              0);
    std::string bytes;
    ASSERT_TRUE(port::ReadFileBytes(scratch.Path("L.BIN"), bytes));
    const std::string program =
        scratch.Write("P.BAS", OptionsHeader() + "IMPORT L.LIT\nDIM X AS LONG\n"
                                                 "DIM D[4] AS LONG AT DM_LOCAL\nINIT:\n"
                                                 "  X = SCALE(3, 4)\n  ACCUMULATE(X, 5, D)\nEVENT:\n"
                                                 "  X = SCALE(X, 2)\n  ACCUMULATE(X, 1, D)\n");
    BuildRequest bin = request;
    bin.kind = BuildKind::MakeBinFile;
    bin.sourcePath = program;
    bin.basePath = scratch.Path("P");
    // The errors of a build of the program with `library` as L.LIT.
    auto build = [&](const std::string& library) {
        scratch.Write("L.LIT", library);
        frame.BeginBuild();
        std::vector<int> numbers;
        try {
            target->build(With(bin));
        } catch (const CCompilerexception& e) {
            numbers.push_back(e.m_ErrorNumber);
        }
        target->reset();
        for (const BuildMessage& m : Errors()) {
            numbers.push_back(m.errorNumber);
            if (m.errorNumber == 103) {
                EXPECT_NE(m.text.find("L.LIT"), std::string::npos) << m.text;
            }
        }
        return numbers;
    };
    ASSERT_EQ(build(bytes), std::vector<int>{});
    int refused = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); ++at)
        for (const char fill : {'\0', '\xFF'}) {
            std::string damaged = bytes;
            damaged.replace(at, 4, 4, fill);
            if (damaged == bytes) continue;
            for (int number : build(damaged)) {
                EXPECT_TRUE(number == 103 || number == 71)
                    << "bytes " << at << " set to " << int(fill) << ": error " << number;
                ++refused;
            }
        }
    EXPECT_GT(refused, 0);
}

TEST_F(MiboLibraryBuild, AFailedBuildLeavesNothingBehind) {
    ASSERT_EQ(Make("B", kInner).m_ErrorNumber, 0);
    std::filesystem::rename(scratch.Path("B.BIN"), scratch.Path("B.LIT"));
    request.sourcePath = scratch.Write("L.BAS", OptionsHeader() + "IMPORT B.LIT\n" + kScale +
                                                    "LIB_SUB P(BYVAL N AS LONGG)\nLIB_ENDSUB\n");
    request.basePath = scratch.Path("L");
    try {
        target->buildLibrary(With(request));
        ADD_FAILURE() << "built";
    } catch (const CCompilerexception& e) {
        // "LONG" and then a "G" where "," or ")" belongs.
        EXPECT_EQ(e.m_ErrorNumber, 8);
        EXPECT_EQ(e.m_LineNumber, 18);
        EXPECT_EQ(e.m_LineText, "LIB_SUB P ( BYVAL N AS LONGG )");
    }
    // The reset after the build leaves nothing of it.
    target->reset();
    EXPECT_TRUE(g_StatementMap_mibo.Empty());
    EXPECT_TRUE(g_FunctionMap_mibo.Empty());
    EXPECT_TRUE(g_ImportedLibraries_mibo.empty());
    EXPECT_EQ(g_CurrentLibrary_mibo, nullptr);
    EXPECT_EQ(g_StackLocalsMode_mibo, 0);
    EXPECT_FALSE(g_InstructionStack);
    // The next build starts from empty maps.
    ASSERT_EQ(Make("L", "IMPORT B.LIT\n" + std::string(kScale)).m_ErrorNumber, 0);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(Errors().empty());
}

// A -> B -> C through libraries that import each other: each CALL of a
// linked routine lands on the routine it names.
TEST_F(MiboLibraryBuild, LinkedCallChainsLandOnTheirRoutines) {
    auto makeLit = [&](const std::string& name, const std::string& source) {
        ASSERT_EQ(Make(name, source).m_ErrorNumber, 0) << name;
        std::filesystem::rename(scratch.Path(name + ".BIN"), scratch.Path(name + ".LIT"));
    };
    makeLit("C", kInner);
    makeLit("B", "IMPORT C.LIT\nLIB_SUB MID(BYVAL K AS LONG)\n  INNER(K)\nLIB_ENDSUB\n");
    makeLit("A", "IMPORT B.LIT\nLIB_FUNCTION TOP(BYVAL J AS LONG) AS LONG\n  MID(J)\nLIB_ENDFUNCTION\n");
    for (const char* name : {"A", "B", "C"})
        AdoptImportedLibrary_mibo(Load(std::string(name) + ".LIT"));
    MarkLibraryRoutineUsed_mibo("TOP", 1);
    MarkLibraryRoutineUsed_mibo("TOP", 0);
    CreateImportedLibraryObjects_mibo();
    ASSERT_EQ(g_UsedLibFunctions_mibo.size(), 1u);
    ASSERT_EQ(g_UsedLibProcedures_mibo.size(), 2u);
    const auto top = g_UsedLibFunctions_mibo[0]->Copy();
    const auto mid = g_UsedLibProcedures_mibo[0]->Copy();
    std::vector<uint32_t> code(7, 0xAAAA0000u);
    int depth = 10;
    LinkLibraryRoutines_mibo(code, &depth);
    EXPECT_TRUE(g_UsedLibFunctions_mibo.empty());
    EXPECT_TRUE(g_UsedLibProcedures_mibo.empty());
    auto at = [&](const std::string& label) { return std::stoi(g_AsmState_mibo.LabelAddressMap.at(label)); };
    // Functions first, each HIGH before LOW, right behind the program.
    EXPECT_EQ(at("@CALL@LIB@TOPHIGH_"), 7);
    EXPECT_EQ(at("@CALL@LIB@TOPLOW_"), 7 + static_cast<int>(top->record.highVariant.code.size()));
    EXPECT_LT(at("@CALL@LIBPROC@MIDLOW_"), at("@CALL@LIBPROC@INNERHIGH_"));
    EXPECT_EQ(depth, 10 + top->record.highVariant.totalStackWords);
    const struct {
        const LibRoutineRecord_mibo& record;
        std::string high, low;
    } placed[] = {{top->record, top->GetCallLabel(1), top->GetCallLabel(0)},
                  {mid->record, mid->GetCallLabel(1), mid->GetCallLabel(0)}};
    for (const auto& p : placed)
        for (bool high : {true, false}) {
            const auto& v = p.record.Variant(high);
            ASSERT_EQ(v.fixupPositions.size(), 1u);
            const int word = at(high ? p.high : p.low) + v.fixupPositions[0];
            const int target = at(v.fixupNames[0]);
            const uint32_t linked = code[static_cast<size_t>(word)];
            EXPECT_EQ(linked & 0xFFFFu, static_cast<uint32_t>(target - word) & 0xFFFFu) << p.high;
            EXPECT_EQ(linked & 0xFFFF0000u, v.code[static_cast<size_t>(v.fixupPositions[0])]);
        }
}

TEST_F(MiboLibraryBuild, TheLinkRefusesWhatItCannotPlace) {
    auto routine = [](const std::string& name, std::vector<std::string> calls, std::string text) {
        auto p = std::make_unique<CLibProcedure_mibo>(name);
        p->use.usedInLow = 1;
        p->use.lowCalls = std::move(calls);
        p->record.lowVariant.code = {0x51100000, 0x42000000};
        p->record.text = std::move(text);
        ReadFixupText_mibo(p->record);
        return p;
    };
    const struct {
        const char* what;
        std::unique_ptr<CLibProcedure_mibo> p;
        int error;
    } rows[] = {
        {"calls without fix-ups", routine("P", {"Q"}, ""), 71},
        {"a callee not imported", routine("P", {"Q"}, "@FIXUP@L@0@@CALL@LIBPROC@QLOW_;"), 98},
        {"a fix-up behind the code", routine("P", {}, "@FIXUP@L@2@@CALL@LIBPROC@PLOW_;"), 103},
        {"a call of itself", routine("P", {"P"}, "@FIXUP@L@0@@CALL@LIBPROC@PLOW_;"), 0},
    };
    for (const auto& r : rows) {
        g_AsmState_mibo.LabelAddressMap.clear();
        g_UsedLibProcedures_mibo.clear();
        g_UsedLibProcedures_mibo.push_back(r.p->Copy());
        std::vector<uint32_t> code(3, 0);
        EXPECT_EQ(ErrorOf([&] { LinkLibraryRoutines_mibo(code, nullptr); }), r.error < 0 ? -1
                                                                             : r.error   ? r.error
                                                                                         : -1)
            << r.what;
        if (r.error == 0) {
            EXPECT_EQ(code.size(), 5u);
            EXPECT_EQ(code[3], 0x51100000u); // a distance of 0
        }
    }
    // A damaged fix-up text is a damaged file.
    LibRoutineRecord_mibo record;
    for (const char* text :
         {"@FIXUP@X@1@L;", "@FIXUP@H@@L;", "@FIXUP@H@1@L", "@FIXUP@H@1@;", "@FIXUP@H@99999999999@L;"}) {
        record.text = text;
        EXPECT_EQ(ErrorOf([&] { ReadFixupText_mibo(record); }), 103) << text;
    }
    record.text = "written by someone else";
    ReadFixupText_mibo(record);
    EXPECT_TRUE(record.highVariant.fixupPositions.empty());
}

// What the assembly of a routine refuses names the assembly line (file
// "Asm") when it reaches the writer's caller; labels of different routines
// never meet.
TEST_F(MiboLibraryBuild, AssemblyErrorsKeepTheirLine) {
    const struct {
        Lines code;
        int error;
        const char* line;
    } rows[] = {
        {{"L1:\n", "NOP\n", "L1:\n"}, 117, "L1:"},
        {{"NOP\n", "FROB 5\n"}, 1, "FROB 5"},
    };
    for (const auto& r : rows) {
        RegisterMnemonics_mibo(0x9001);
        g_CurrentLibrary_mibo = std::make_unique<CLibrary_mibo>();
        g_CurrentLibrary_mibo->procedures.push_back(std::make_unique<CLibProcedure_mibo>("P"));
        g_CurrentLibrary_mibo->procedures[0]->record.highVariant.codeLines = r.code;
        try {
            WriteLibraryBinary_mibo(settings, scratch.Path("L.BIN"));
            ADD_FAILURE() << r.line;
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, r.error) << r.line;
            EXPECT_EQ(e.m_FileName, "Asm") << r.line;
            EXPECT_EQ(e.m_LineText, r.line);
        }
        target->reset();
        EXPECT_EQ(g_CurrentLibrary_mibo, nullptr);
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("L.BIN")));
    }
    RegisterMnemonics_mibo(0x9001);
    g_CurrentLibrary_mibo = std::make_unique<CLibrary_mibo>();
    for (const char* name : {"P", "Q"}) {
        g_CurrentLibrary_mibo->procedures.push_back(std::make_unique<CLibProcedure_mibo>(name));
        g_CurrentLibrary_mibo->procedures.back()->record.lowVariant.codeLines = {"L1:\n", "JMP L1\n",
                                                                                 "RET\n"};
    }
    EXPECT_TRUE(WriteLibraryBinary_mibo(settings, scratch.Path("L.BIN")));
    EXPECT_EQ(Load("L.BIN")->procedures[1]->record.lowVariant.code.size(), 2u); // the label takes no word
}

// A routine reaches the system variables every process shares at their
// fixed addresses, in the library file too; an alias of one process's word
// is error 10 at its line.
TEST_F(MiboLibraryBuild, RoutinesReachTheSharedSystemVariables) {
    const std::string source =
        "LIB_SUB SETPAR(BYREF R AS LONG, BYVAL V AS LONG)\n  PAR_9 = V\n  PAR[3] = V + 1\n"
        "  R = PAR_9 + PROZESS2_RUNNING\nLIB_ENDSUB\n";
    ASSERT_EQ(Make("P", source).m_ErrorNumber, 0);
    EXPECT_TRUE(result.ok);
    request.sourcePath = scratch.Write("P.BAS", OptionsHeader() + source);
    ASSERT_NO_THROW(MakeLibrary_mibo(With(request)));
    RingMachine_mibo machine;
    machine.memory[0x9F + 2] = 5;
    CallWithCount(machine, HighRoutines(), "SETPAR", 40);
    EXPECT_EQ(machine.memory[0x16 + 9], 40);
    EXPECT_EQ(machine.memory[0x16 + 3], 41);
    EXPECT_EQ(machine.Load("COUNT"), 45);
    target->reset();
    for (const char* alias : {"GLOBALDELAY = 1", "PAR_1 = PROZESS_RUNNING"}) {
        frame.BeginBuild();
        EXPECT_EQ(Make("L", std::string("LIB_SUB P()\n  ") + alias + "\nLIB_ENDSUB\n").m_ErrorNumber, 0);
        ASSERT_EQ(Errors().size(), 1u) << alias;
        EXPECT_EQ(Errors()[0].errorNumber, 10) << alias;
        EXPECT_EQ(Errors()[0].lineNumber, 15) << alias;
    }
}

// In a routine, too, a word of the system is one cell under each of its
// names: what is stored as PAR[n], by its address or as a word another
// family shares is read as PAR_n and the other names.
TEST_F(MiboLibraryBuild, ASharedWordIsOneCellUnderEveryName) {
    const struct {
        const char* body; // of SETPAR(BYREF R, BYVAL V), called with V = 40
        int32_t r;
    } rows[] = {
        {"  PAR_3 = V\n  PAR[3] = V + 1\n  R = PAR_3\n", 41},
        {"  PAR[4] = V\n  POKE 26, V + 2\n  R = PAR[4]\n", 42},
        {"  PROZESS4_DELAY = V\n  PROZESS0_NWTIME = V + 3\n  R = PROZESS4_DELAY\n", 43},
    };
    for (const auto& row : rows) {
        const std::string source =
            std::string("LIB_SUB SETPAR(BYREF R AS LONG, BYVAL V AS LONG)\n") + row.body + "LIB_ENDSUB\n";
        frame.BeginBuild();
        ASSERT_EQ(Make("P", source).m_ErrorNumber, 0) << row.body;
        request.sourcePath = scratch.Write("P.BAS", OptionsHeader() + source);
        ASSERT_NO_THROW(MakeLibrary_mibo(With(request)));
        RingMachine_mibo machine;
        CallWithCount(machine, HighRoutines(), "SETPAR", 40);
        EXPECT_EQ(machine.Load("COUNT"), row.r) << row.body;
        target->reset();
    }
}

// Only routines above, or imported ones, can be called.
TEST_F(MiboLibraryBuild, ARoutineFurtherDownCannotBeCalled) {
    const CCompilerexception e =
        Make("L", "LIB_SUB A()\n  B(1)\nLIB_ENDSUB\nLIB_SUB B(BYVAL N AS LONG)\nLIB_ENDSUB\n");
    // The walker reports the unknown keyword and goes on; the build is cancelled.
    EXPECT_EQ(e.m_ErrorNumber, 0);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].errorNumber, 8);
    EXPECT_EQ(Errors()[0].lineNumber, 15);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("L.BIN")));
}

// A routine that calls itself, in an expression, a condition or as a
// statement, is refused at the line of the call with the message that says so.
TEST_F(MiboLibraryBuild, ARoutineCannotCallItself) {
    const struct {
        const char* source;
        int line;
    } rows[] = {
        {"LIB_FUNCTION F(BYVAL A AS LONG) AS LONG\n  IF (A < 2) THEN\n    F = 1\n  ELSE\n"
         "    F = A * F(A - 1)\n  ENDIF\nLIB_ENDFUNCTION\n",
         18},
        {"LIB_FUNCTION F(BYVAL A AS LONG) AS LONG\n  F = A\n  IF (F(A - 1) > 0) THEN\n    F = 2\n"
         "  ENDIF\nLIB_ENDFUNCTION\n",
         16},
        {"LIB_SUB S(BYVAL A AS LONG)\n  DIM B AS LONG\n  B = A\n  S(A - 1)\nLIB_ENDSUB\n", 17},
        {"LIB_SUB T(BYVAL A AS LONG)\nLIB_ENDSUB\nLIB_SUB S(BYVAL A AS LONG)\n  T(A)\n  S(A)\n"
         "LIB_ENDSUB\n",
         18},
    };
    for (const auto& row : rows) {
        frame.BeginBuild();
        EXPECT_EQ(Make("L", row.source).m_ErrorNumber, 0) << row.source;
        ASSERT_EQ(Errors().size(), 1u) << row.source;
        EXPECT_EQ(Errors()[0].errorNumber, 46) << row.source;
        EXPECT_EQ(Errors()[0].lineNumber, row.line) << row.source;
        EXPECT_NE(Errors()[0].text.find("cannot call itself"), std::string::npos) << Errors()[0].text;
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("L.BIN")));
    }
}

// A program that imports a library calls its SUB and FUNCTION: the stack
// pointer is set up once, at the frame's start that every path passes
// (also when the first call stands in a branch that does not run), and each
// argument goes to its slot.
TEST_F(MiboLibraryBuild, AProgramCallsTheLibrary) {
    ASSERT_EQ(Make("B", std::string(kScale) + kInner).m_ErrorNumber, 0);
    std::filesystem::rename(scratch.Path("B.BIN"), scratch.Path("B.LIT"));
    settings.extendedOutput = 1;
    for (int high : {1, 0}) {
        request.kind = BuildKind::Compile;
        request.highPriority = high;
        request.sourcePath = scratch.Write(
            "P.BAS", OptionsHeader() + "IMPORT B.LIT\nDIM X AS LONG\nINIT:\n  IF (X = 1) THEN\n"
                                       "    INNER(1)\n  ENDIF\nEVENT:\n  INNER(4)\n  INNER(X)\n");
        request.basePath = scratch.Path("P");
        try {
            target->build(With(request));
        } catch (const CCompilerexception&) {
            // The program's own back end is not the concern here.
        }
        target->reset();
        g_HighPriorityProcess = 0;
        std::string assembly;
        ASSERT_TRUE(port::ReadFileBytes(scratch.Path("P.ASM"), assembly));
        const std::string call = std::string("CALL @CALL@LIBPROC@INNER") + (high ? "HIGH_" : "LOW_");
        const size_t first = assembly.find("MA@INITPOINTER:\nNOP\nLDC @@STACK_POINTER\nSTREG 200\n");
        EXPECT_NE(first, std::string::npos) << assembly;
        EXPECT_EQ(assembly.find("STACK_POINTER", first + 40), std::string::npos) << assembly;
        EXPECT_NE(assembly.find("LDC 04\nADDS 01\nSTI\n" + call), std::string::npos) << assembly;
        EXPECT_NE(assembly.find("ADDS 01\nSTI\n" + call, first + 1), std::string::npos) << assembly;
    }
    // Without a call there is no stack pointer to load.
    request.sourcePath =
        scratch.Write("P.BAS", OptionsHeader() + "IMPORT B.LIT\nDIM X AS LONG\nINIT:\n  X = 1\n");
    try {
        target->build(With(request));
    } catch (const CCompilerexception&) {
    }
    target->reset();
    std::string assembly;
    ASSERT_TRUE(port::ReadFileBytes(scratch.Path("P.ASM"), assembly));
    EXPECT_EQ(assembly.find("STACK_POINTER"), std::string::npos) << assembly;
}

// Make Lib File takes a BYVAL FLOAT or INT64 parameter; a call of it, which
// passes integer values only, is error 54 at the call's line.
TEST_F(MiboLibraryBuild, ACallOfANonIntegerByvalParameterIsError54AtItsLine) {
    ASSERT_EQ(Make("B",
                   "LIB_SUB SF(BYVAL F AS FLOAT)\nLIB_ENDSUB\n"
                   "LIB_FUNCTION GH(BYVAL N AS LONG, BYVAL H AS INT64) AS LONG\n  GH = N\nLIB_ENDFUNCTION\n")
                  .m_ErrorNumber,
              0);
    std::filesystem::rename(scratch.Path("B.BIN"), scratch.Path("B.LIT"));
    request.kind = BuildKind::MakeBinFile;
    for (const char* call : {"  SF(X)", "  N = GH(1, 2)"}) {
        SCOPED_TRACE(call);
        request.sourcePath = scratch.Write("P.BAS", OptionsHeader() +
                                                        "IMPORT B.LIT\nDIM X AS FLOAT\n"
                                                        "DIM N AS LONG\nINIT:\n" +
                                                        call + "\nEVENT:\n");
        request.basePath = scratch.Path("P");
        frame.BeginBuild();
        int number = 0, line = 0;
        try {
            target->build(With(request));
        } catch (const CCompilerexception& e) {
            number = e.m_ErrorNumber;
            line = e.m_LineNumber;
        }
        target->reset();
        for (const BuildMessage& m : Errors()) {
            number = m.errorNumber;
            line = m.lineNumber;
        }
        EXPECT_EQ(number, 54);
        EXPECT_EQ(line, 18);
    }
}

// The library of the program tests: functions of two and three values, a
// BYREF read and procedures that store into a BYREF cell.
const char* const kProgramLibrary =
    "LIB_FUNCTION F(BYVAL A AS LONG, BYVAL B AS LONG) AS LONG\n  F = A * 10 + B\nLIB_ENDFUNCTION\n"
    "LIB_FUNCTION G(BYREF R AS LONG) AS LONG\n  G = R\nLIB_ENDFUNCTION\n"
    "LIB_FUNCTION K(BYVAL A AS LONG, BYVAL B AS LONG, BYVAL C AS LONG) AS LONG\n"
    "  K = A * 100 + B * 10 + C\nLIB_ENDFUNCTION\n"
    "LIB_SUB S(BYREF R AS LONG, BYVAL V AS LONG)\n  R = V\nLIB_ENDSUB\n"
    "LIB_SUB D(BYVAL A AS LONG, BYREF R AS LONG, BYVAL B AS LONG)\n  R = A - B\nLIB_ENDSUB\n"
    "LIB_FUNCTION SUMA(BYREF X[] AS LONG, BYVAL N AS LONG) AS LONG\n  DIM I AS LONG\n  SUMA = 0\n"
    "  FOR I = 0 TO N\n    SUMA = SUMA + X[I]\n  NEXT\nLIB_ENDFUNCTION\n";

std::string Listing(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

// The cells of the programs: scalars, an internal array T and the internal
// DATA array 3, named as the source writes them ("X", "T[2]", "DATA[3][5]").
using Cells = std::map<std::string, int32_t>;

// Programs importing a library, compiled statement by statement as the driver
// does at high priority, run on the ring with the routines behind them and a
// frame that loaded the stack pointer.
class MiboLibraryProgram : public MiboLibraryBuild {
protected:
    void MakeProgramLibrary() {
        ASSERT_EQ(Make("WL", kProgramLibrary).m_ErrorNumber, 0);
        std::filesystem::rename(scratch.Path("WL.BIN"), scratch.Path("WL.LIT"));
        request.sourcePath = scratch.Write("WL.BAS", OptionsHeader() + kProgramLibrary);
        request.basePath = scratch.Path("WL");
        ASSERT_NO_THROW(MakeLibrary_mibo(With(request)));
        routines = HighRoutines();
        target->reset();
    }
    static void Statement(const std::string& line) {
        const bool assignment = line.find('=') != std::string::npos && !StartsWith(line, "IF ");
        const std::string keyword = assignment ? "=" : line.substr(0, line.find_first_of(" ("));
        Ctocken_mibo* generator = g_StatementMap_mibo.Find(keyword);
        if (!generator) RaiseCompileError(8);
        g_IntTempsInUse_mibo = 0;
        generator->Generate(line);
    }
    // The code of the statements (IF branches behind "|"), or "error n".
    Lines CompileProgram(const Lines& statements, int level) {
        target->reset();
        g_HighPriorityProcess = 1;
        g_CurrentProcessDigit_mibo = 1;
        g_CurrentSection_mibo = 3;
        Lines code;
        g_InstructionStack =
            std::make_unique<CAnweisungStack_mibo>(CAnweisungStack_mibo::SearchDepthForLevel(level));
        g_InstructionStack->SetOutput(&code);
        DefineSystemSymbols_mibo(1, 1, 0x9001);
        RegisterStatementKeywords_mibo(0x9001);
        for (const char* name : {"X", "Y", "Z"})
            g_VariableMap_mibo[name] = std::string("@IGN@2@") + name;
        g_VariableMap_mibo["T"] = "@IGA@2@T";
        g_VariableMap_mibo["EXT"] = "@IGA@E@EXT";
        g_VariableMap_mibo["DATA[3]"] = "@IGD@2@DATA3";
        g_VariableMap_mibo["DATA[4]"] = "@IGD@E@DATA4";
        try {
            AdoptImportedLibrary_mibo(Load("WL.LIT"));
            for (const std::string& line : statements)
                Statement(line);
            g_InstructionStack->FlushInstructions();
            if (g_CurrentSideBuffer >= 0) g_InstructionStack->SelectOutputBuffer(-1);
            for (const auto& buffer : g_SideBuffers) {
                code.push_back("|");
                code.insert(code.end(), buffer->begin(), buffer->end());
            }
        } catch (const CCompilerexception& e) {
            code = {"error " + std::to_string(e.m_ErrorNumber)};
        }
        g_InstructionStack.reset();
        target->reset();
        g_HighPriorityProcess = 0;
        return code;
    }
    static int32_t& Cell(RingMachine_mibo& machine, const std::string& cell) {
        if (StartsWith(cell, "T["))
            return machine.memory[machine.AddressOf("@IGA@2@T") + std::stoi(cell.substr(2))];
        if (StartsWith(cell, "DATA[3]["))
            return machine.memory[machine.AddressOf("@IGD@2@DATA3") + std::stoi(cell.substr(8))];
        return machine.memory[machine.AddressOf("@IGN@2@" + cell)];
    }
    // The cells after the code ran from `start`; false with the message when it did not run.
    ::testing::AssertionResult Run(const Lines& code, Cells& cells) {
        Lines text = {"LDC 0400", "STREG 200"};
        for (const std::string& line : code)
            text.push_back(line == "|" ? "JMP MA_END" : line);
        text.push_back("JMP MA_END");
        text.insert(text.end(), routines.begin(), routines.end());
        text.push_back("MA_END:");
        RingMachine_mibo machine;
        for (const auto& [cell, value] : cells)
            Cell(machine, cell) = value;
        std::string error;
        if (!machine.Run(text, error)) return ::testing::AssertionFailure() << error;
        for (auto& [cell, value] : cells)
            value = Cell(machine, cell);
        return ::testing::AssertionSuccess();
    }
    Lines routines;
};

// Calls inside later arguments, of functions and procedures, BYREF cells of
// every internal kind; a BYREF element of external memory is refused at its line.
TEST_F(MiboLibraryProgram, NestedCallsKeepTheArgumentsStoredBeforeThem) {
    MakeProgramLibrary();
    const struct {
        Lines program;
        Cells expected; // over X = 7, Y = 3, T[i] = i, DATA[3][i] = 10 + i
    } rows[] = {
        {{"PAR_1 = F(X, F(Y, 4))"}, {{"PAR_1", 104}}},
        {{"PAR_1 = F(X, G(Y))"}, {{"PAR_1", 73}}},
        {{"PAR_1 = F(F(Y, 4), X)"}, {{"PAR_1", 347}}},
        {{"PAR_1 = K(X, F(1, 2), G(T[F(0, 5)]))"}, {{"PAR_1", 825}}},
        {{"S(Z, F(1, 2))"}, {{"Z", 12}, {"PAR_1", 0}}},
        {{"S(T[F(0, 3)], F(Y, G(X)))"}, {{"T[3]", 37}}},
        {{"D(F(X, 1), DATA[3][F(0, 2)], G(DATA[3][5]))"}, {{"DATA[3][2]", 56}}},
        {{"IF (F(X, 0) > G(Y)) THEN", "S(Y, K(1, G(X), F(2, 2)))", "ENDIF"}, {{"Y", 192}}},
        {{"PAR_1 = SUMA(T, 3)"}, {{"PAR_1", 6}}},
        {{"PAR_1 = SUMA(DATA[3], 2) + F(SUMA(T, 1), 0)"}, {{"PAR_1", 43}}},
    };
    for (int level = 0; level <= 2; ++level)
        for (const auto& r : rows) {
            const Lines code = CompileProgram(r.program, level);
            Cells cells = {{"X", 7}, {"Y", 3}, {"Z", 0}, {"PAR_1", 0}};
            for (int i = 0; i < 8; ++i) {
                cells["T[" + std::to_string(i) + "]"] = i;
                cells["DATA[3][" + std::to_string(i) + "]"] = 10 + i;
            }
            ASSERT_TRUE(Run(code, cells)) << r.program[0];
            for (const auto& [cell, want] : r.expected)
                EXPECT_EQ(cells[cell], want) << r.program[0] << " level " << level;
        }
    for (const char* line :
         {"S(EXT[2], 22)", "PAR_1 = G(EXT[4])", "S(DATA[4][5], 55)", "PAR_1 = G(DATA[4][7])", "S(EXT[X], 1)",
          "PAR_1 = SUMA(EXT, 1)", "PAR_1 = SUMA(DATA[4], 1)"})
        EXPECT_EQ(CompileProgram({line}, 0), Lines{"error 67"}) << line;
    // An array goes whole: a variable or an element is refused.
    EXPECT_EQ(CompileProgram({"PAR_1 = SUMA(X, 1)"}, 0), Lines{"error 66"});
    EXPECT_EQ(CompileProgram({"PAR_1 = SUMA(T[1], 1)"}, 0), Lines{"error 91"});
}

// A value of the random programs, and the BYREF cell of an argument.
struct Term {
    std::string text;
    std::function<int32_t(const Cells&)> value;
};
struct Place {
    std::string text;
    std::function<std::string(const Cells&)> cell;
};

// Library calls nested in every argument position, in indices, built-ins,
// powered groups and conditions.
class CallGenerator {
public:
    explicit CallGenerator(std::mt19937& rng) : m_Rng(rng) {}
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Rng); }

    Term Leaf() {
        switch (Pick(5)) {
        case 0: {
            const int32_t c = std::array<int32_t, 4>{0, 1, 3, 12}[static_cast<size_t>(Pick(4))];
            return {std::to_string(c), [c](const Cells&) { return c; }};
        }
        case 1:
        case 2: {
            const std::string cell =
                Pick(2) ? "T[" + std::to_string(Pick(8)) + "]" : "DATA[3][" + std::to_string(Pick(8)) + "]";
            return {cell, [cell](const Cells& c) { return c.at(cell); }};
        }
        default: {
            const std::string name = std::string(1, "XYZ"[Pick(3)]);
            return {name, [name](const Cells& c) { return c.at(name); }};
        }
        }
    }
    Place Ref(int depth) {
        const int kind = Pick(4);
        if (kind == 0) {
            const std::string name = std::string(1, "XYZ"[Pick(3)]);
            return {name, [name](const Cells&) { return name; }};
        }
        const std::string array = kind == 1 ? "T" : "DATA[3]";
        if (Pick(2)) {
            const std::string cell = array + "[" + std::to_string(Pick(8)) + "]";
            return {cell, [cell](const Cells&) { return cell; }};
        }
        const Term index = Value(depth);
        return {array + "[(" + index.text + ")&7]", [array, v = index.value](const Cells& c) {
                    return array + "[" + std::to_string(v(c) & 7) + "]";
                }};
    }
    // K(a, b, e) = a * 100 + b * 10 + e.
    static Term K(const Term& a, const Term& b, const Term& e) {
        return {"K(" + a.text + ", " + b.text + ", " + e.text + ")", [a, b, e](const Cells& c) {
                    return port::WrapAdd(
                        port::WrapAdd(port::WrapMul(a.value(c), 100), port::WrapMul(b.value(c), 10)),
                        e.value(c));
                }};
    }
    Term Value(int depth) {
        if (depth <= 0 || Pick(5) == 0) return Leaf();
        const int d = depth - 1;
        switch (Pick(9)) {
        case 0: {
            const Term a = Value(d), b = Value(d);
            return {"F(" + a.text + ", " + b.text + ")", [a, b](const Cells& c) {
                        return port::WrapAdd(port::WrapMul(a.value(c), 10), b.value(c));
                    }};
        }
        case 1: {
            const Term a = Value(d), b = Value(d), e = Value(d);
            return K(a, b, e);
        }
        case 2: {
            const Place r = Ref(d);
            return {"G(" + r.text + ")", [r](const Cells& c) { return c.at(r.cell(c)); }};
        }
        case 3: {
            const Term a = Value(d);
            return {"ABSI(" + a.text + ")", [a](const Cells& c) {
                        const int32_t v = a.value(c);
                        return v < 0 ? port::WrapNeg(v) : v;
                    }};
        }
        case 4: {
            const Term a = Value(d);
            return {"NOT(" + a.text + ")", [a](const Cells& c) { return ~a.value(c); }};
        }
        case 5: {
            // A group raised inside another operand; Z keeps it from folding.
            const Term a = Value(d);
            return {"((" + a.text + "-Z)^2)", [a](const Cells& c) {
                        const int32_t v = port::WrapSub(a.value(c), c.at("Z"));
                        return port::WrapMul(v, v);
                    }};
        }
        case 6: {
            // A whole array handed BYREF: the sum of its first elements.
            const std::string array = Pick(2) ? "T" : "DATA[3]";
            const int n = Pick(8);
            return {"SUMA(" + array + ", " + std::to_string(n) + ")", [array, n](const Cells& c) {
                        int32_t sum = 0;
                        for (int i = 0; i <= n; ++i)
                            sum = port::WrapAdd(sum, c.at(array + "[" + std::to_string(i) + "]"));
                        return sum;
                    }};
        }
        default: {
            const Term a = Value(d), b = Value(d);
            const char op = "+-*"[Pick(3)];
            return {"(" + a.text + op + b.text + ")",
                    [a, b, op](const Cells& c) { return ApplyOperator_mibo(op, a.value(c), b.value(c)); }};
        }
        }
    }

private:
    std::mt19937& m_Rng;
};

// A statement of a random program and what it does to the cells.
struct Step {
    Lines lines;
    std::function<void(Cells&)> run;
};

TEST_F(MiboLibraryProgram, RandomProgramsOfNestedLibraryCalls) {
    MakeProgramLibrary();
    std::mt19937 rng(7307);
    static const int32_t kValues[] = {0, 1, -1, 3, 7, 12, INT32_MIN, INT32_MAX};
    static const char kRelations[] = "=\xA7<>$#";
    for (int round = 0, rounds = tarvo_test::TestRounds(40); round < rounds; ++round) {
        CallGenerator gen(rng);
        Cells start;
        for (const char* name : {"X", "Y", "Z", "PAR_1", "PAR_2"})
            start[name] = kValues[gen.Pick(8)];
        for (int i = 0; i < 8; ++i) {
            start["T[" + std::to_string(i) + "]"] = kValues[gen.Pick(8)];
            start["DATA[3][" + std::to_string(i) + "]"] = kValues[gen.Pick(8)];
        }
        std::vector<Step> steps;
        {
            const Term v = gen.Value(3);
            steps.push_back({{"PAR_1 = " + v.text}, [v](Cells& c) { c["PAR_1"] = v.value(c); }});
        }
        {
            const Place r = gen.Ref(2);
            const Term v = gen.Value(3);
            steps.push_back({{"S(" + r.text + ", " + v.text + ")"}, [r, v](Cells& c) {
                                 const std::string cell = r.cell(c);
                                 c[cell] = v.value(c);
                             }});
        }
        {
            const Term left = gen.Value(2), right = gen.Value(2);
            const char relation = kRelations[gen.Pick(6)];
            const Place r = gen.Ref(2), q = gen.Ref(2);
            const Term v = gen.Value(2), a = gen.Value(2), b = gen.Value(2);
            steps.push_back(
                {{"IF (" + left.text + relation + right.text + ") THEN", "S(" + r.text + ", " + v.text + ")",
                  "ELSE", "D(" + a.text + ", " + q.text + ", " + b.text + ")", "ENDIF"},
                 [=](Cells& c) {
                     const int32_t l = left.value(c), rv = right.value(c);
                     const bool holds = relation == '='   ? l == rv
                                        : relation == '<' ? l < rv
                                        : relation == '>' ? l > rv
                                        : relation == '$' ? l <= rv
                                        : relation == '#' ? l >= rv
                                                          : l != rv;
                     if (holds) {
                         const std::string cell = r.cell(c);
                         c[cell] = v.value(c);
                     } else {
                         const int32_t x = a.value(c);
                         const std::string cell = q.cell(c);
                         c[cell] = port::WrapSub(x, b.value(c));
                     }
                 }});
        }
        {
            const Term a = gen.Value(2), b = gen.Value(2), e = gen.Value(2);
            const Term k = CallGenerator::K(a, b, e);
            steps.push_back({{"PAR_2 = " + k.text}, [k](Cells& c) { c["PAR_2"] = k.value(c); }});
        }
        Lines program;
        Cells expected = start;
        for (const Step& step : steps) {
            program.insert(program.end(), step.lines.begin(), step.lines.end());
            step.run(expected);
        }
        for (int level = 0; level <= 2; ++level) {
            const Lines code = CompileProgram(program, level);
            Cells cells = start;
            ASSERT_TRUE(Run(code, cells)) << "round " << round << "\n" << Listing(program);
            ASSERT_EQ(cells, expected) << "round " << round << " level " << level << "\n" << Listing(program);
        }
    }
}

} // namespace
