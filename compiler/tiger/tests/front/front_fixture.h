// Builds a source through the TigerSHARC front end in a folder of its own and
// collects the messages.
#pragma once

#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/lib/builder.h"
#include "tiger/state.h"
#include "tiger/target.h"

#include "build_request.h"
#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "diagnostics.h"
#include "port.h"
#include "preprocessor.h"
#include "tests/test_support.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class TigerFront : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvo-tiger-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        SetMainFrame(&messages);
        savedHigh = g_HighPriorityProcess;
        g_HighPriorityProcess = 1;
        ResetCompilerState_tiger();
    }
    void TearDown() override {
        ResetCompilerState_tiger();
        SetMainFrame(nullptr);
        g_HighPriorityProcess = savedHigh;
        std::filesystem::remove_all(dir);
    }

    // Compiles `source` as process `n`; the error number that ended the
    // build, 0 when it completed.
    int Build(const std::string& source, int n = 1, int eventSource = 0, int high = 1) {
        // What the target's reset after the previous build leaves.
        ResetCompilerState_tiger();
        ResetCoreState();
        const std::filesystem::path base = dir / "p";
        EXPECT_TRUE(port::WriteFileBytes(base.string() + ".BAS", source));
        settings.baseName = base.string();
        settings.processNumber = static_cast<uint8_t>(n);
        settings.eventSource = eventSource;
        g_HighPriorityProcess = high;
        messages.BeginBuild();
        const int error = ErrorOf([&] { CompileSource_tiger(context, settings); });
        return error < 0 ? 0 : error;
    }
    // The text from the element that equals `from` up to (without) the first
    // that equals `to` after it.
    static std::vector<std::string> Between(const std::string& from, const std::string& to) {
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& line : g_AsmLines_tiger) {
            if (in && line == to) break;
            if (in) out.push_back(line);
            if (line == from) in = true;
        }
        return out;
    }
    static bool Has(const std::string& line) {
        for (const std::string& l : g_AsmLines_tiger)
            if (l == line) return true;
        return false;
    }
    static size_t IndexOf(const std::string& line) {
        for (size_t i = 0; i < g_AsmLines_tiger.size(); ++i)
            if (g_AsmLines_tiger[i] == line) return i;
        return std::string::npos;
    }

    // A Make Bin File request for `source`, written to `name`.BAS in the folder.
    BuildRequest WholeBuild(const std::string& name, const std::string& source, int n) {
        const std::filesystem::path base = dir / name;
        EXPECT_TRUE(port::WriteFileBytes(base.string() + ".BAS", source));
        BuildRequest request;
        request.kind = BuildKind::MakeBinFile;
        request.sourcePath = base.string() + ".BAS";
        request.basePath = base.string();
        request.processorCode = 0x6000;
        request.process.processNumber = n;
        return request;
    }

    // The file Make Lib File writes for `source` built as `name`.BAS.
    std::string LibraryBytes(const std::string& name, const std::string& source) {
        BuildRequest request = WholeBuild(name, source, 1);
        request.kind = BuildKind::MakeLibFile;
        const BuildResult result = BuildTigerLibrary(BuildContext{request});
        TigerTarget().reset();
        std::string bytes;
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(port::ReadFileBytes(result.outputFile, bytes));
        return bytes;
    }
    // The EVENT section's lines of the last build up to the end of the part:
    // the statements begin behind the entry of the priority's event.
    static std::vector<std::string> EventLines(int high) {
        std::vector<std::string> code;
        bool event = false, in = false;
        for (const std::string& element : g_AsmLines_tiger) {
            if (Contains(element, "@FINISHPOINTER")) break;
            event = event || Contains(element, "@EVENTPOINTER");
            if (in) code.push_back(element);
            in = in || (high ? Contains(element, "MAINTERNNOT_AUSGANG_BACK:")
                             : event && Contains(element, "YR31 = BCLR R31 BY 6;;"));
        }
        return code;
    }

    class Collector : public CDiagnostics {};
    Collector messages;
    CompileSettings_tiger settings;
    // The context of the builds Build() runs.
    BuildContext context;
    std::filesystem::path dir;
    int savedHigh = 0;
};
