#include "mibo/image/back_end.h"

#include "build_progress.h"
#include "build_settings.h"
#include "compile_error.h"
#include "device/mibo_channel.h"
#include "diagnostics.h"
#include "le_words.h"
#include "mibo/asm/asm_state.h"
#include "mibo/asm/assembler.h"
#include "mibo/asm/registry.h"
#include "mibo/back/final_pass.h"
#include "mibo/image/image_state.h"
#include "port.h"
#include "preprocessor.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kMaxPasswordCharacters = 10; // the record's 11 argument words, with the carriage return
constexpr uintmax_t kMaxImageBytes = 0x100000;

int SendThroughChannel(int device, const int32_t* code, int codeCount, const int32_t* table, int tableCount,
                       int command, int argCount, const int32_t* args) {
    return SendMiboDataCommand(device, code, codeCount, table, tableCount, command, argCount, args);
}

MiboSendData_mibo& SendData() {
    static MiboSendData_mibo send = SendThroughChannel;
    return send;
}

// Only a file the build may have written goes, never a device or folder of that name.
bool RemoveFile(const std::string& path) {
    const port::RemoveResult removed = port::RemoveOwnFile(path);
    return removed == port::RemoveResult::Removed || removed == port::RemoveResult::Missing;
}

// Steps from the code limit to the constant table: the two blocks.
void BuildBlocks(MiboBackEndRecord& record, int index, const AsmResult_mibo& assembled, int maxStackDepth) {
    auto& image = g_ImageState_mibo;
    const int n = static_cast<int>(assembled.code.size());
    if (n + 2 > kMiboBlockWords || record.codeBase + n > kMiboBlockWords) RaiseCompileError(40);
    image.ReportCodeBytes = n * 4;
    image.ReportWorkspaceWords = assembled.tablePointer;
    image.ReportStackWords = maxStackDepth;
    record.codeEnd = record.codeBase + n;
    // A stack of a library's words, however large, never wraps the sum.
    const int64_t tableWords = int64_t(assembled.tablePointer) + maxStackDepth;
    if (tableWords > kMiboBlockWords || tableWords < 0 || maxStackDepth < 0) RaiseCompileError(105);
    record.tableWordCount = static_cast<int>(tableWords);
    for (int i = 0; i < n; ++i)
        image.CodeWords[static_cast<size_t>(record.codeBase + i)] =
            static_cast<int32_t>(assembled.code[static_cast<size_t>(i)]);
    auto& table = image.TableWords;
    if (index == 0) {
        std::fill(table.begin(), table.begin() + record.tableWordCount, 0);
        const int32_t fixed[] = {5, 5, 22, 151, -1, 16};
        std::copy(std::begin(fixed), std::end(fixed), table.begin());
        std::fill(table.begin() + 6, table.begin() + 22, -1);
        table[22] = 128;
        table[151] = 4;
    }
    for (const MiboDataArray_mibo& data : record.dataArrays) {
        auto it = g_AsmState_mibo.DataPlacements.find(data.number);
        if (data.number < 1 || data.number > 16 || it == g_AsmState_mibo.DataPlacements.end() ||
            it->second.descriptorPosition < 0)
            continue; // declared but never laid out: its word stays -1
        const int d = it->second.descriptorPosition;
        if (d + 3 >= kMiboBlockWords) RaiseCompileError(105);
        table[static_cast<size_t>(5 + data.number)] = d;
        table[static_cast<size_t>(d)] = it->second.startAddress;
        table[static_cast<size_t>(d + 1)] = static_cast<int16_t>(data.memoryClass);
        table[static_cast<size_t>(d + 2)] = static_cast<int16_t>(data.typeCode);
        table[static_cast<size_t>(d + 3)] = data.count;
    }
    const auto& constants = g_AsmState_mibo.ConstTableWords;
    for (size_t i = 0; i < constants.size(); ++i) {
        if (record.tableStart + static_cast<int>(i) >= kMiboBlockWords) RaiseCompileError(1);
        table[static_cast<size_t>(record.tableStart) + i] = constants[i];
    }
}

void Download(const MiboBackEndRecord& record, const std::vector<int32_t>& password) {
    const auto& image = g_ImageState_mibo;
    const int r =
        SendData()(record.deviceNumber, image.CodeWords.data(), record.codeEnd, image.TableWords.data(),
                   record.tableWordCount, 1, static_cast<int>(password.size()), password.data());
    if (r >= 1 && r <= 4) RaiseCompileError(105);
    if (r == 10) RaiseCompileError(120);
    if (r != 0) RaiseCompileError(18);
}

} // namespace

void SetMiboSendData_mibo(MiboSendData_mibo send) {
    SendData() = send ? std::move(send) : MiboSendData_mibo(SendThroughChannel);
}

std::vector<int32_t> MiboPasswordWords(const std::string& password) {
    if (password.size() > kMaxPasswordCharacters) RaiseCompileError(6);
    std::vector<int32_t> words;
    for (char c : password)
        words.push_back(static_cast<int8_t>(c));
    words.push_back(13);
    return words;
}

std::string MiboImageBytes(int version, const int32_t* code, int codeCount, const int32_t* table,
                           int tableCount, const std::vector<int32_t>& passwordWords) {
    std::string bytes;
    bytes.reserve(4 * (5 + static_cast<size_t>(std::max(codeCount, 0)) +
                       static_cast<size_t>(std::max(tableCount, 0)) + passwordWords.size()));
    for (int32_t word : {static_cast<int32_t>(version), 3000000, codeCount, tableCount})
        port::AppendLE32(bytes, word);
    for (int i = 0; i < codeCount; ++i)
        port::AppendLE32(bytes, code[i]);
    for (int i = 0; i < tableCount; ++i)
        port::AppendLE32(bytes, table[i]);
    port::AppendLE32(bytes, static_cast<int32_t>(passwordWords.size()));
    for (int32_t word : passwordWords)
        port::AppendLE32(bytes, word);
    return bytes;
}

bool WriteMiboImageFile(const std::string& path, int version, const int32_t* code, int codeCount,
                        const int32_t* table, int tableCount, const std::vector<int32_t>& passwordWords,
                        std::string* why) {
    return port::ReplaceFileBytes(path,
                                  MiboImageBytes(version, code, codeCount, table, tableCount, passwordWords),
                                  why, port::LinkMode::Replace);
}

void CheckMiboImageSize_mibo(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size < kMaxImageBytes) return;
    RemoveFile(path);
    RaiseCompileError(111);
}

std::string RunBackEnd_mibo(const BuildContext& context, std::vector<MiboBackEndRecord>& records, int index) {
    if (index < 0 || static_cast<size_t>(index) >= records.size()) RaiseCompileError(1);
    MiboBackEndRecord& record = records[static_cast<size_t>(index)];
    const std::string file = record.imageFile.empty() ? record.baseName + ".BIN" : record.imageFile;
    AsmResult_mibo assembled;
    std::vector<int32_t> password;
    ReportBuildProgress(context, 92, 83);
    // A stale intermediate image is never taken for this build's; an
    // image under its final name stays until the new one replaces it.
    if (record.imageFile.empty()) RemoveFile(file);
    password = MiboPasswordWords(record.password);
    AsmInput_mibo input;
    input.asmLines =
        RunFinalPass_mibo(std::move(record.asmLines), record.extendedOutput, record.asmLinesSplit);
    input.linesSplit = true;
    input.tableStart = record.tableStart;
    input.extendedOutput = record.extendedOutput;
    // The limits of the code block as BuildBlocks checks them.
    input.maxCodeWords =
        static_cast<size_t>(std::max(0, std::min(kMiboBlockWords - 2, kMiboBlockWords - record.codeBase)));
    input.dataElementCount = [&record](int number) {
        for (const MiboDataArray_mibo& data : record.dataArrays)
            if (data.number == number) return data.count;
        return -1;
    };
    int maxStackDepth = record.maxStackDepth;
    if (record.linkLibraries)
        input.linkLibraries = [&](std::vector<uint32_t>& code) {
            record.linkLibraries(code, &maxStackDepth);
        };
    assembled = AssembleProgram_mibo(std::move(input));
    ReportBuildProgress(context, 96, 90);
    BuildBlocks(record, index, assembled, maxStackDepth);
    const auto& image = g_ImageState_mibo;
    std::string why;
    const bool written = WriteMiboImageFile(file, record.version, image.CodeWords.data() + record.codeBase,
                                            static_cast<int>(assembled.code.size()), image.TableWords.data(),
                                            record.tableWordCount, password, &why);
    if (!written && record.writeBinaryFile)
        DiagnosticsOf(context).ReportCompileError(context.languageEnglish
                                                      ? "The binary file cannot be created!"
                                                      : "Die Bin\xE4rdatei konnte nicht erstellt werden!",
                                                  why, file, -1);
    if (record.localVariablesEnabled)
        for (const auto& [name, address] : g_AsmState_mibo.SymbolExportMap)
            record.variableAddressMap[name] = address;
    // A file of that name that this build did not write is not its to judge.
    if (written) CheckMiboImageSize_mibo(file);
    try {
        if (record.deviceNumber > 0) Download(record, password);
    } catch (...) {
        // A Compile leaves no image behind, whatever the device answered.
        if (!record.writeBinaryFile) RemoveFile(file);
        throw;
    }
    if (!record.writeBinaryFile && written && !RemoveFile(file)) RaiseCompileError(1);
    return record.baseName;
}
