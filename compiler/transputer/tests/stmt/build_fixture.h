// Whole processes through the front end with the real statement generators,
// built and run in the evaluator.
#pragma once

#include "transputer/tests/support/evaluator.h"
#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/driver.h"
#include "transputer/opt/optimizer.h"
#include "transputer/stmt/statements.h"

#include "build_settings.h"
#include "port.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

namespace transputer_test {

using namespace transputer;

class BuildFixture : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        InstallStatementGenerators();
        context.request.optimize = 0;
        context.request.debugMode = 0;
        g_HighPriorityProcess = 1;
        // Memory where the system has it: each of the many builds writes its
        // source anew, and a disk shared with other work makes that slow.
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        dir = base / ("transputer_build_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        ClearGeneratorMakers();
        context.request.optimize = 0;
        context.request.debugMode = 0;
        g_HighPriorityProcess = 0;
        std::filesystem::remove_all(dir);
        TransputerTest::TearDown();
    }
    // Compiles `body` behind a 13-line options header; the generated text.
    std::string Compile(const std::string& body, CompileArguments args) {
        std::string header;
        for (int i = 0; i < 13; ++i)
            header += "* option line\n";
        args.base = (dir / "P").string();
        // The build commands reset after every build.
        ResetTransputerState();
        EXPECT_TRUE(port::WriteFileBytes(args.base + ".BAS", header + body));
        CompileSource(context, args);
        std::string text;
        for (const std::string& entry : g_AsmLines)
            text += entry + "\n";
        return text;
    }
    static CompileArguments Args(int code, int eventSource = 0) {
        CompileArguments args;
        args.processorCode = code;
        args.eventSource = eventSource;
        args.eventNone = eventSource == 2 ? 1 : 0;
        return args;
    }
    // The error and its line (counted in the body) of a failing compile,
    // or of the assembly after it.
    std::pair<int, int> ErrorAt(const std::string& body, int code = 800, bool assemble = false) {
        try {
            Compile(body, Args(code));
            int counter = 0;
            if (assemble) AssembleListing(BuildContext{}, code, counter);
        } catch (const CCompilerexception& e) {
            return {e.m_ErrorNumber, e.m_LineNumber > 0 ? e.m_LineNumber - 13 : e.m_LineNumber};
        }
        return {0, 0};
    }
    // Builds `body` without an event wait (optimised or not), runs the code
    // once through the main loop with PROZESS_RUNNING at `running`, and
    // gives the evaluator for reading locals and globals.
    Evaluator Run(const std::string& body, int code, bool optimise, int32_t running = 0,
                  const std::function<void(Evaluator&)>& preset = {}) {
        context.request.optimize = optimise ? 1 : 0;
        Compile(body, Args(code, 2));
        return RunCompiled(code, optimise, running, preset);
    }
    // Optimises (when asked), assembles and runs what the last compile left.
    Evaluator RunCompiled(int code, bool optimise, int32_t running,
                          const std::function<void(Evaluator&)>& preset) {
        return Execute(Assemble(code, optimise), code, running, preset);
    }
    // Optimises (when asked) and assembles what the last compile left.
    Bytes Assemble(int code, bool optimise) {
        if (optimise) OptimizeAssembly(context, code);
        globalOffsets = g_GlobalAddressMap;
        int counter = 0;
        return AssembleListing(BuildContext{}, code, counter);
    }
    // Runs assembled code once through the main loop.
    Evaluator Execute(const Bytes& bytes, int code, int32_t running = 0,
                      const std::function<void(Evaluator&)>& preset = {}) {
        Evaluator e(code);
        e.Local(Slot("ILNGLOBALHEAP")) = globals;
        Global(e, "IGNPROZESS_RUNNING") = static_cast<uint32_t>(running);
        if (preset) preset(e);
        e.Run(bytes);
        return e;
    }
    static int Slot(const std::string& local) { return std::stoi(g_LocalAddressMap.at(local)); }
    uint32_t& Global(Evaluator& e, const std::string& name, int index = 0) {
        return e.Word(globals +
                      static_cast<uint32_t>(std::stoi(globalOffsets.at(name)) + index) * e.BytesPerWord());
    }
    int32_t Local(Evaluator& e, const std::string& name) { return e.Signed(e.Local(Slot(name))); }

    // The build's switches, as a build command passes them.
    BuildContext context;
    std::filesystem::path dir;
    const uint32_t globals = 0x4000;
    std::unordered_map<std::string, std::string> globalOffsets;
};

} // namespace transputer_test
