// The Mibo front end under test: fresh state, a recording frame, the
// instruction list writing into a vector, a scratch folder for sources.
#pragma once

#include "mibo/emit/emit_state.h"
#include "mibo/front/front.h"
#include "mibo/front/front_state.h"
#include "mibo/state.h"
#include "mibo/stmt/stmt_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "preprocessor.h"
#include "reserved_words.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Counts like the IDE's frame: the hundredth error answers 1.
class CountingFrame : public RecordingFrame {
public:
    int ReportCompileError(const std::string& message, const std::string& lineText,
                           const std::string& fileName, int lineNumber, int errorNumber = -1) override {
        RecordingFrame::ReportCompileError(message, lineText, fileName, lineNumber, errorNumber);
        return errors.size() >= 100 ? 1 : 0;
    }
};

class MiboFront : public ::testing::Test {
protected:
    void SetUp() override {
        savedHigh = g_HighPriorityProcess;
        g_HighPriorityProcess = 1;
        // The build's inputs, as the build hands them to the stages.
        context.request.processorCode = 0x9001;
        context.includeDirectory = scratch.Dir().string();
        Fresh();
    }
    void TearDown() override {
        Fresh();
        g_HighPriorityProcess = savedHigh;
        SetLibraryReader_mibo(nullptr);
        SetMnemonicLookup_mibo(nullptr);
    }
    void Fresh() {
        ResetCompilerState_mibo();
        ResetCoreState();
        frame.errors.clear();
        frame.warnings.clear();
        code.clear();
        g_InstructionStack =
            std::make_unique<CAnweisungStack_mibo>(CAnweisungStack_mibo::SearchDepthForLevel(0));
        g_InstructionStack->SetOutput(&code);
    }
    // Error numbers of the reports, in order.
    std::vector<int> Reported() const {
        std::vector<int> n;
        for (const BuildMessage& m : frame.errors)
            n.push_back(m.errorNumber);
        return n;
    }

    CountingFrame frame;
    ScratchDir scratch;
    BuildContext context;
    std::vector<std::string> code;
    int savedHigh = 0;
};
