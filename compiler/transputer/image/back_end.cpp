#include "transputer/image/back_end.h"

#include "build_progress.h"
#include "transputer/asm/asm_state.h"
#include "transputer/asm/keyword_table.h"
#include "transputer/asm/operand_text.h"
#include "transputer/front/front_state.h"
#include "transputer/front/source_checks.h"
#include "transputer/image/image_state.h"
#include "transputer/image/post_normalise_t5.h"
#include "transputer/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "port.h"
#include "preprocessor.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace transputer {

namespace {

constexpr uint8_t kAjw = 0xB0, kLdl = 0x70, kLdnl = 0x30, kStl = 0xD0, kCj = 0xA0;
constexpr int kImageLimit = 500000;

bool IsTypeLetter(char c) {
    return c == 'I' || c == 'J' || c == 'K' || c == 'L';
}

// Lines the front end and the optimiser leave as markers.
bool IsKnownMarker(std::string_view line) {
    // As views, told apart by their lengths before any byte is compared.
    return line == "PRI_HIGH" || line == "PRI_LOW" || line == "InitEnd" || line == "opt_calc_on" ||
           line == "opt_calc_off";
}

void Append(Bytes& out, std::initializer_list<uint8_t> bytes) {
    out.insert(out.end(), bytes);
}

int EncodedLength(int32_t value) {
    return ShortestChainLength(value);
}

bool SwitchesProcess1(int w, int processorCode, int processNumber) {
    return processorCode != 200 && processNumber == 1 && (w + 3) * 4 <= (processorCode == 450 ? 19000 : 2000);
}
bool SwitchesProcess2(int w, int processorCode, int processNumber, int process2Internal) {
    return processorCode == 450 && processNumber == 2 && process2Internal != 0 && (w + 3) * 4 <= 19000;
}

void WarnDroppedLine(const BuildContext& context, const std::string& line) {
    std::string text = context.languageEnglish ? "Line not assembled (unknown instruction): "
                                               : "Zeile nicht assembliert (unbekannter Befehl): ";
    text += line;
    DiagnosticsOf(context).ReportCompileWarning(text, line, "", 0);
}

// A declared size: its leading digits, held at the image limit (more digits
// than 32 bits hold must not wrap into a small or negative size).
int64_t DecimalUpToImageLimit(std::string_view text) {
    int64_t value = 0;
    for (char c : text) {
        if (!IsDecimalDigit(c)) break;
        value = std::min<int64_t>(value * 10 + (c - '0'), kImageLimit);
    }
    return value;
}

// Empties everything the build owned, after success and error alike.
void ClearBuildState() {
    ResetAsmState();
    g_Program = Program{};
    g_FrontState = FrontState{};
}

} // namespace

bool ParseLocalDeclaration(const std::string& line, LocalDeclaration& declaration) {
    if (line.size() < 3 || !IsTypeLetter(line[0]) || line[1] != 'L') return false;
    const char type = line[0], kind = line[2];
    const std::string text = line.substr(0, line.find(' '));
    const size_t open = text.find('[');
    if (kind == 'N') {
        declaration.symbol = text;
        declaration.words = type == 'L' || type == 'K' ? 2 : 1;
        return true;
    }
    if (kind != 'A' && kind != 'D' && kind != 'B') return false;
    declaration.symbol = text.substr(0, open);
    int64_t n = 0, m = 0;
    if (open != std::string::npos) {
        n = DecimalUpToImageLimit(text.substr(open + 1));
        const size_t second = text.find('[', open + 1);
        if (second != std::string::npos) m = DecimalUpToImageLimit(text.substr(second + 1));
    }
    int64_t words = kind == 'A' ? n + 1 : (n + 1) * (m + 1);
    if (type == 'L' || (kind == 'A' && type == 'K')) words *= 2;
    // A workspace larger than the image limit fails later; keep the sum in range.
    declaration.words = static_cast<int>(std::min<int64_t>(words, kImageLimit));
    return true;
}

Bytes BuildPrologue(int w, int processorCode, int processNumber, int process2Internal) {
    Bytes p;
    EncodeTransputerInstruction(p, -(w + 1), kAjw);
    EncodeTransputerInstruction(p, w + 2, kLdl);
    Append(p, {0x30, 0xD2});
    EncodeTransputerInstruction(p, w + 2, kLdl);
    Append(p, {0xD3, 0x72});
    if (processorCode != 200) Append(p, {0x20, 0x20});
    EncodeTransputerInstruction(p, w, kStl);
    EncodeTransputerInstruction(p, w + 3, kLdl);
    EncodeTransputerInstruction(p, w + 3, kStl);
    auto copyIntoNewWorkspace = [&](uint8_t word) {
        Append(p, {0x72, 0x26, 0x28, word, 0x23, 0xFC, 0xD4, 0x74, 0x32, 0xD2, 0x74, 0x33, 0xD3, 0x72});
        EncodeTransputerInstruction(p, w, kStl);
        p.push_back(0x74);
        EncodeTransputerInstruction(p, w + 3, kLdnl);
        EncodeTransputerInstruction(p, w + 3, kStl);
    };
    if (SwitchesProcess1(w, processorCode, processNumber))
        copyIntoNewWorkspace(processorCode == 450 ? 0x36 : 0x37);
    if (SwitchesProcess2(w, processorCode, processNumber, process2Internal)) {
        Append(p, {0x72, 0x26, 0x28, 0x37, 0xC1});
        EncodeTransputerInstruction(p, 15 + EncodedLength(w) + 2 * EncodedLength(w + 3), kCj);
        copyIntoNewWorkspace(0x38);
    }
    Append(p, {0x22, 0xF2, 0xD1});
    return p;
}

Bytes BuildEpilogue(int w, int processorCode, int processNumber, int process2Internal) {
    Bytes e;
    if (SwitchesProcess1(w, processorCode, processNumber)) Append(e, {0x74, 0x23, 0xFC});
    if (SwitchesProcess2(w, processorCode, processNumber, process2Internal))
        Append(e, {0x72, 0x26, 0x28, 0x37, 0xC1, 0xA3, 0x74, 0x23, 0xFC});
    EncodeTransputerInstruction(e, w + 1, kAjw);
    Append(e, {0x22, 0xF0});
    return e;
}

Bytes AssembleListing(const BuildContext& context, int processorCode, int& counter) {
    counter = 1;
    RegisterMnemonics(processorCode);
    Bytes body, bytes;
    // Generated code has a label about every ten lines.
    g_AsmState.Labels.Reserve(g_AsmLines.size() / 8);
    // The mnemonics by hash: the ordered map compares a line's mnemonic with
    // a dozen others.
    // The mnemonics by hash.
    const KeywordTable<CBtocken> tokens(g_StatementMap);
    // The slots as numbers, from the map as it stands: on only while this
    // loop is the map's one writer.
    g_AsmState.LocalSlots = LocalSlotCache{};
    g_AsmState.LocalSlotsOn = true;
    struct SlotsOff {
        ~SlotsOff() { g_AsmState.LocalSlotsOn = false; }
    } slotsOff;
    std::string copy;
    for (std::string& element : g_AsmLines) {
        ForEachLine(element, [&](std::string_view text) {
            // Most elements are one line: no copy of those.
            if (text.size() != element.size()) copy.assign(text);
            const std::string& line = text.size() == element.size() ? element : copy;
            // The generators may leave a blank before a line break. Searched
            // by hand, as is the mnemonic's end below: the lines are short.
            size_t first = 0;
            while (first < line.size() && line[first] == ' ')
                ++first;
            if (first == line.size() || IsKnownMarker(line)) return;
            if (IsTypeLetter(line[0])) {
                LocalDeclaration declaration;
                if (ParseLocalDeclaration(line, declaration)) {
                    // A T2 LONG is two one-word halves, low half first, so
                    // that 4-byte transfers see them side by side.
                    if (processorCode == 200 && line[0] == 'L' && line[2] == 'N' &&
                        (declaration.symbol.back() == 'U' || declaration.symbol.back() == 'O'))
                        declaration.words = 1;
                    g_LocalAddressMap[declaration.symbol] = std::to_string(counter);
                    g_AsmState.LocalSlots.Put(declaration.symbol, counter);
                    counter = static_cast<int>(
                        std::min<int64_t>(int64_t(counter) + declaration.words, kImageLimit));
                } else if (!(line.size() >= 3 && line[1] == 'G')) {
                    WarnDroppedLine(context, line);
                }
                return;
            }
            size_t blank = 0;
            while (blank < line.size() && line[blank] != ' ')
                ++blank;
            if (CBtocken* const token = tokens.Find(std::string_view(line).substr(0, blank))) {
                bytes.clear();
                try {
                    token->AssembleLine(line, bytes, static_cast<int>(body.size()));
                } catch (CCompilerexception& error) {
                    PlaceAssemblerError(error, line);
                    throw;
                }
                // Mostly one to three bytes: a range insert costs more.
                for (const uint8_t byte : bytes)
                    body.push_back(byte);
            } else if (line.starts_with("MA")) {
                DefineLabel(line, static_cast<int>(body.size()));
            } else if (std::string_view(line) == "@FINISHPOINTER") {
                SetFinishEntry(static_cast<int>(body.size()));
            } else {
                WarnDroppedLine(context, line);
            }
        });
        // Long lines give their memory back at once; short ones hold none.
        if (element.capacity() > std::string().capacity()) std::string().swap(element);
    }
    g_AsmLines.clear();
    g_ArrayDimensions.clear();
    g_DataTableDimensions.clear();
    g_ArraySizes.clear();
    ReportBuildProgress(context, 96, 90);
    ResolveJumps(body);
    return body;
}

BackEndResult RunBackEnd(const BuildContext& context, const BackEndArguments& args) {
    BackEndResult result;
    try {
        if (args.processorCode == 450) ExpandFloatSupportInstructions();
        ReportBuildProgress(context, 92, 83);
        const std::string fileName = args.imageFile.empty() ? args.baseName + ".BIN" : args.imageFile;
        int counter = 1;
        Bytes body = AssembleListing(context, args.processorCode, counter);

        const int w = counter;
        const Bytes prologue = BuildPrologue(w, args.processorCode, args.processNumber, g_Process2Internal);
        const Bytes epilogue = BuildEpilogue(w, args.processorCode, args.processNumber, g_Process2Internal);
        TransputerImage image;
        image.processNumber = args.processNumber;
        image.processorCode = args.processorCode;
        image.process2Internal = g_Process2Internal;
        for (const auto& call : g_RuntimeCallFixups)
            image.fixups.emplace_back(call->m_Position + static_cast<int32_t>(prologue.size()),
                                      call->m_Routine);
        image.finishOffset = g_FinishCodeOffset + static_cast<int32_t>(prologue.size());
        image.code.reserve(prologue.size() + body.size() + epilogue.size());
        image.code.insert(image.code.end(), prologue.begin(), prologue.end());
        image.code.insert(image.code.end(), body.begin(), body.end());
        image.code.insert(image.code.end(), epilogue.begin(), epilogue.end());
        Bytes().swap(body);
        const int64_t size = static_cast<int64_t>(image.code.size());
        if (size + 2 > kImageLimit) RaiseCompileError(40);
        const int64_t c = int64_t(w) + 3;
        image.memoryNeed =
            static_cast<int32_t>(args.processorCode == 200 ? size + 2 * c + 1000 : size + 5 * c + 2000);
        const bool internalWorkspace = (args.processNumber == 1 && args.processorCode != 200) ||
                                       (args.processNumber == 2 && args.processorCode == 450);
        image.dataTable.assign(g_DataTable.begin(), g_DataTable.end());
        if (image.dataTable.empty()) image.dataTable.resize(1);
        image.dataTable.resize(size_t(g_DataStructCount) + 1);
        g_CodeSize = static_cast<int>(size);
        g_WorkspaceSize = internalWorkspace ? static_cast<int>(4 * c) : image.memoryNeed;
        g_ImageReport.FinishCodeOffset = image.finishOffset;

        if (args.writeFile == 1) {
            std::string why;
            if (port::ReplaceFileBytes(fileName, SerializeTransputerProcessFile(image, args), &why,
                                       port::LinkMode::Replace)) {
                result.processFile = fileName;
            } else {
                result.ok = false;
                DiagnosticsOf(context).ReportCompileError(
                    context.languageEnglish ? "The binary file cannot be created!"
                                            : "Die Bin\xE4rdatei konnte nicht erstellt werden!",
                    why, fileName, -1);
            }
        }
        ClearBuildState();
        if (args.deviceNumber > 0) DownloadTransputerProcess(image, args);
        result.codeSize = g_CodeSize;
        result.workspaceSize = g_WorkspaceSize;
        result.finishOffset = image.finishOffset;
        return result;
    } catch (CCompilerexception& error) {
        ClearBuildState();
        // Only an inline assembly line names its source line here.
        if (error.m_LineNumber <= 0) {
            error.m_LineNumber = 0;
            error.m_LineText.assign(1, ' ');
        }
        throw;
    }
}

} // namespace transputer
