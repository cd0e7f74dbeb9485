// Helpers of the core tests: a frame that records messages and a scratch
// directory for source files.
#pragma once

#include "compile_error.h"
#include "diagnostics.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class RecordingFrame : public CDiagnostics {
public:
    RecordingFrame() { SetMainFrame(this); }
    ~RecordingFrame() override { SetMainFrame(nullptr); }
    int ReportCompileError(const std::string& message, const std::string& lineText,
                           const std::string& fileName, int lineNumber, int errorNumber = -1) override {
        errors.push_back({BuildMessage::Error, message, lineText, fileName, lineNumber, errorNumber});
        return 0;
    }
    void ReportCompileWarning(const std::string& message, const std::string& lineText,
                              const std::string& fileName, int lineNumber) override {
        warnings.push_back({BuildMessage::Warning, message, lineText, fileName, lineNumber, -1});
    }
    std::vector<BuildMessage> errors;
    std::vector<BuildMessage> warnings;
};

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    // Writes a file (bytes as given) and returns its path.
    std::string Write(const std::string& name, const std::string& text) const;
    std::string Path(const std::string& name) const { return (m_Dir / name).string(); }
    const std::filesystem::path& Dir() const { return m_Dir; }

private:
    std::filesystem::path m_Dir;
};

// The 13-line options header the IDE writes in front of a source.
std::string OptionsHeader();
// The fixture directory of these tests.
std::filesystem::path TestData();

// The error number f raises, -1 when it raises none.
inline int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CCompilerexception& e) {
        return e.m_ErrorNumber;
    }
    return -1;
}
