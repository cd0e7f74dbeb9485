/*
 * Turns the generated assembly text into a process image, writes it to a file and, on request,
 * loads it onto a device. The text is first cut into single instructions, while labels, entry
 * markers and local variables receive their addresses; only then is each instruction assembled, so
 * jumps may lead forward to labels further down. Library code is linked behind the process's own
 * instructions. Most of the state lives in globals filled by earlier stages, which a run consumes
 * and clears, so they must be filled anew before the next run. A failure releases the libraries
 * and mnemonics and is passed on to the caller.
 */
#include "sharc/image/back_end.h"

#include "build_progress.h"
#include "build_settings.h"
#include "compile_error.h"
#include "control_flow.h"
#include "diagnostics.h"
#include "listing_file.h"
#include "port.h"
#include "preprocessor.h"
#include "sharc/asm/asm_state.h"
#include "sharc/asm/assemble_line.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/asm/final_pass.h"
#include "sharc/front/front_state.h"
#include "sharc/image/image_state.h"
#include "sharc/image/library_link.h"
#include "sharc/image/process_image.h"
#include "sharc/lib/import.h"
#include "target.h"
#include "text_utils.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Counted in bytes at 6 per instruction word, with 2 more added in the check: 83333 words make
// 499998 + 2 and just fit.
constexpr size_t kImageBufferBytes = 500000;

// Local data memories, each counting its next free word.
struct LocalLayout {
    // Starting at 2 means that words 0 and 1 are never given to a variable; they are still part of
    // the workspace size reported at the end.
    int dmLocal = 2;
    int pmLocal = 0;
    int dramExtern = 0;
    int sramExtern = 0;
};

// Positions are indexes into the instruction list. A marker that does not occur leaves 0, which
// looks the same as an entry at the first instruction.
struct EntryPoints {
    int initHigh = 0, event = 0, finish = 0, saveContext = 0, restoreContext = 0;
};

// Matches pieces such as "@ILN@LD@TRAC_ENABLED". The third character must be L or G, which keeps
// out the markers that also begin with "@", for example "@INITHIGH" and "@SAVECONTEXTPOINTER".
bool IsDeclaration(std::string_view piece) {
    return piece.size() >= 5 && piece[0] == '@' &&
           std::string_view("IJKSD").find(piece[1]) != std::string_view::npos &&
           (piece[2] == 'L' || piece[2] == 'G') &&
           std::string_view("NADB").find(piece[3]) != std::string_view::npos && piece[4] == '@';
}

// Decimal value of the text inside the k-th pair of brackets (0 when none or no number).
int BracketValue(const std::string& text, int k) {
    // `from` moves behind each bracket found, so with "X[3][7]" k = 0 gives 3 and k = 1 gives 7.
    size_t open = std::string::npos;
    size_t from = 0;
    for (int i = 0; i <= k; ++i) {
        open = text.find('[', from);
        if (open == std::string::npos) return 0;
        from = open + 1;
    }
    int32_t value = port::Atoi32(text.substr(open + 1));
    // Callers add 1 to the result, so a negative dimension counts as one element and can never
    // shrink a memory counter.
    return value < 0 ? 0 : value;
}

// Gives a local variable the next free address of its memory. Characters 1 and 3 of the
// declaration name type and kind, 5 and 6 the memory, so "@ILN@LD@X" is a single value in local
// data memory.
void LayOutLocal(const std::string& declaration, LocalLayout& layout, int processorCode) {
    if (declaration.size() < 8) RaiseCompileError(1);
    int* counter = nullptr;
    // Tested before character 5, so a "P" decides for program memory whatever stands in front of
    // it.
    if (declaration[6] == 'P')
        counter = &layout.pmLocal;
    else if (declaration[5] == 'L')
        counter = &layout.dmLocal;
    else if (declaration[5] == 'E')
        counter = &layout.dramExtern;
    else if (declaration[5] == 'F')
        counter = &layout.sramExtern;
    if (!counter) RaiseCompileError(1); // a memory class the front end never writes

    const std::string symbol = declaration.substr(0, declaration.find('['));
    // The address is taken before the counter grows, and the key is the whole prefixed name up to
    // the first bracket. Addresses therefore follow the order of the declarations in the text.
    g_LocalAddressMap[symbol] = port::HexZero(static_cast<uint32_t>(*counter));

    const char type = declaration[1];
    const char kind = declaration[3];
    // Dimensions are highest indexes, hence the + 1: [9] takes 10 words, or 12 for type S, and
    // [3][4] takes 4 * 5 = 20. The sum is formed in 64 bits so that the limit check below sees the
    // true size and not a wrapped one.
    int64_t size;
    if (kind == 'N')
        size = type == 'D' ? 2 : 1;
    else if (kind == 'A')
        size = int64_t{BracketValue(declaration, 0)} + 1 + (type == 'S' ? 2 : 0);
    else
        size = (int64_t{BracketValue(declaration, 0)} + 1) * (int64_t{BracketValue(declaration, 1)} + 1);
    // External DRAM of the 21160 is addressed in half words.
    if (counter == &layout.dramExtern && processorCode == 21160) size *= 2;
    // No memory of the chip holds more; the counter must not wrap.
    if (*counter + size > 0x7FFFFFFF) RaiseCompileError(52);
    *counter += static_cast<int>(size);
}

// Step 2 of the run: instructions, labels, entry markers and local layout.
void CollectInstructions(std::vector<std::string>& instructions, LocalLayout& layout, EntryPoints& entries,
                         int processorCode) {
    // The element is upper-cased into one buffer and read in pieces of it;
    // only an instruction is copied, into its place.
    std::string element;
    // Each source string is freed as soon as it is copied, so the full text and the instruction
    // list do not stand in memory together.
    for (std::string& source : g_AsmLines) {
        element.assign(source);
        // Markers, declarations and labels are compared in capitals from here on, and the symbols
        // in the address maps are in capitals too.
        UpperCaseAsciiInPlace(element);
        source.clear();
        source.shrink_to_fit();
        // A comment ends the useful part of the element.
        while (true) {
            // Cuts at the first "{", then drops anything up to a "}" left in front of it: "x} A;
            // {y" becomes " A; ". Text behind a comment that closes within the same element is
            // dropped too, so code has to stand before it.
            size_t brace = element.find('{');
            if (brace == std::string::npos) break;
            element.resize(brace);
            size_t close = element.find('}');
            if (close != std::string::npos) element.erase(0, close + 1);
        }

        const std::string_view all(element);
        size_t start = 0;
        while (start < all.size()) {
            size_t semicolon = all.find(';', start);
            std::string_view piece =
                all.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
            start = semicolon == std::string::npos ? all.size() : semicolon + 1;
            if (semicolon == std::string::npos) {
                // Text behind the last ";" is an instruction whose ";" is
                // missing, never silently dropped code; line ends are none.
                if (piece.find_first_not_of(" \t\r\n") == std::string::npos) break;
            }
            piece = TrimLeadingBlanksView(piece);
            // A second round is needed when an instruction follows a label in the same piece; all
            // other cases leave `rest` empty and end the loop.
            while (!piece.empty()) {
                std::string_view rest;
                // Markers and section lines compare without trailing blanks.
                const std::string_view word = TrimTrailingBlanksView(piece);
                if (IsDeclaration(piece)) {
                    std::string declaration(piece.substr(0, piece.find(' ')));
                    // Global declarations are recognised but get no local address. Neither sort
                    // becomes an instruction, so declarations do not shift the code.
                    if (declaration[2] == 'L') LayOutLocal(declaration, layout, processorCode);
                } else if (piece.compare(0, 2, "MA") == 0) {
                    // Every piece that starts with "MA" is taken for a label, and one without a
                    // colon or name stops the build with error 1.
                    std::string bare = RemoveBlanks(std::string(piece));
                    size_t colon = bare.find(':');
                    if (colon == std::string::npos || colon == 0) RaiseCompileError(1);
                    std::string name = bare.substr(0, colon);
                    // A label takes no word itself and points to the next instruction. "MAX1: R0 =
                    // 0" met after 12 instructions maps MAX1 to 12, and "R0 = 0" then becomes
                    // entry 12.
                    const auto address = static_cast<long long>(instructions.size());
                    auto [it, inserted] = g_LabelAddressMap.emplace(std::move(name), address);
                    // One label at two places makes every jump to it ambiguous.
                    if (!inserted && it->second != address) RaiseCompileError(1);
                    // An instruction behind the label's ":" belongs to the next word.
                    size_t colonInPiece = piece.find(':');
                    rest = TrimLeadingBlanksView(piece.substr(colonInPiece + 1));
                } else if (word == "@FINISHPOINTER") {
                    entries.finish = static_cast<int>(instructions.size());
                } else if (word == "@EVENTPOINTER") {
                    entries.event = static_cast<int>(instructions.size());
                } else if (word == "@SAVECONTEXTPOINTER") {
                    entries.saveContext = static_cast<int>(instructions.size());
                } else if (word == "@RESTORECONTEXTPOINTER") {
                    entries.restoreContext = static_cast<int>(instructions.size());
                } else if (word == "@INITHIGH") {
                    entries.initHigh = static_cast<int>(instructions.size());
                } else if (word != "PRI_HIGH" && word != "PRI_LOW" && word != "INITEND") {
                    // The index in this list is the instruction's address, which labels and entry
                    // points already use; nothing may be inserted or removed afterwards.
                    instructions.emplace_back(piece);
                }
                piece = rest;
            }
        }
    }
    g_AsmLines.clear();
    g_AsmLines.shrink_to_fit();
    g_FinishCodeOffset = entries.finish;
}

void WriteListing(const BuildContext& context, const std::vector<std::string>& instructions) {
    WriteListingLines(context, "Orvel.Binbefor", instructions);
}

std::vector<LibraryRoutine_adsp> ImportedRoutines() {
    std::vector<LibraryRoutine_adsp> routines;
    for (CLibrary* library : g_ImportedLibraries)
        LinkRoutines_adsp(library, routines);
    return routines;
}

// Emptying the list makes a second call harmless. That matters because a successful run gets here
// twice, after assembly and again through FreeTables.
void ReleaseLibraries() {
    for (CLibrary* library : g_ImportedLibraries)
        DeleteImportedLibrary_adsp(library);
    g_ImportedLibraries.clear();
}

// What a run owns, released on success and failure alike.
void ReleaseOwned() {
    // Also called from the catch block, where the run may have stopped at any step.
    ReleaseLibraries();
    ReleaseMnemonics_adsp();
}

// A run that succeeded frees its tables at once; the sizes and the trace
// map stay for the build's result until the target's reset.
void FreeTables() {
    ReleaseOwned();
    g_RuntimeCallFixups.clear();
    g_LabelAddressMap.clear();
    g_VariableMap.clear();
    g_LocalAddressMap.clear();
    g_GlobalAddressMap.clear();
    g_ArraySizes.clear();
    g_ArrayDimensions.clear();
    g_DataTableDimensions.clear();
    g_AsmLines.clear();
    g_FinalPassLines.clear();
}

} // namespace

BackEndArgs_adsp BackEndArgsOf(const BuildRequest& request) {
    const ProcessSettings& process = request.process;
    BackEndArgs_adsp args;
    args.baseName = request.basePath;
    // Just the low 8 bits are kept, so 257 would become 1.
    args.processNumber = static_cast<uint8_t>(process.processNumber & 0xFF);
    args.autostart = request.autostart;
    args.noEvent = process.noEvent;
    args.delay = process.delay;
    args.loops = process.loops;
    args.priority = process.priority;
    args.processorCode = request.processorCode;
    args.version = process.version;
    args.eventSource = process.eventSource;
    args.location = process.atsram;
    args.trace = request.trace;
    args.deviceNumber = request.deviceNumber;
    return args;
}

// Runs the whole back end and returns the base name. The order is fixed: mnemonics are registered
// before anything is assembled, and instructions are collected before the libraries are linked,
// because linking needs the number of words in front of the library code.
std::string RunBackEnd_adsp(const BuildContext& context, const BackEndArgs_adsp& args) {
    const int processorCode = args.processorCode;
    const ImageFileVariant_adsp* variant = args.variant;
    try {
        RunFinalPass_adsp(context, processorCode);
        g_RegisterVariableRegisters_adsp.clear();
        ReportBuildProgress(context, 92, 83);
        RegisterMnemonics_adsp(processorCode);

        std::vector<std::string> instructions;
        LocalLayout layout;
        EntryPoints entries;
        CollectInstructions(instructions, layout, entries, processorCode);
        // Has to come before the assembly loop, which empties every instruction text.
        if (context.extendedOutput) WriteListing(context, instructions);

        std::vector<LibraryRoutine_adsp> routines = ImportedRoutines();
        CloseLibraryUse_adsp(routines);
        std::vector<uint8_t> libraryCode;
        const int processWords = static_cast<int>(instructions.size());
        g_StackSize = LinkLibraryRoutines_adsp(routines, processWords, libraryCode);
        // Adds to a value set earlier in the build, so a second run without a reset would count
        // the stack twice.
        g_ContextAndStackWords_adsp += g_StackSize;

        // Both the code and the image are bounded by the image buffer.
        if ((static_cast<size_t>(processWords) * 6 + libraryCode.size()) + 2 > kImageBufferBytes)
            RaiseCompileError(40);
        // A variant may set a tighter limit, counted in words of process and library code
        // together.
        if (variant && processWords + static_cast<int>(libraryCode.size() / 6) > variant->maxCodeWords)
            RaiseCompileError(40);

        SharcProcessImage image;
        image.code.reserve(static_cast<size_t>(processWords) * 6 + libraryCode.size());
        uint8_t word[6];
        AssembledWords_adsp known;
        for (int i = 0; i < processWords; ++i) {
            // CollectInstructions stores no empty piece, so every entry yields one word. An entry
            // skipped here would move all later code away from the addresses of its labels.
            if (instructions[i].empty()) continue;
            AssembleInstruction_adsp(instructions[i], i, processorCode, word, known);
            AppendImageWord_adsp(image.code, word);
            instructions[i].clear();
            instructions[i].shrink_to_fit();
        }
        // Must follow the process's own words directly, in the order in which they were linked.
        for (size_t k = 0; k + 6 <= libraryCode.size(); k += 6)
            AppendImageWord_adsp(image.code, &libraryCode[k]);

        // The library code has been copied into the image, so the libraries are no longer needed.
        ReleaseLibraries();
        g_ArrayDimensions.clear();
        g_DataTableDimensions.clear();
        g_ArraySizes.clear();
        ReportBuildProgress(context, 96, 90);

        g_ReportCodeSize = static_cast<int>(image.code.size());
        // Taken from the layout counter, so it is the variables' space plus the 2 words it started
        // with.
        g_ReportWorkspaceSize = layout.dmLocal;
        g_ReportStackSize = g_ContextAndStackWords_adsp;

        image.version = args.version;
        image.processNumber = args.processNumber;
        image.contextAndStackWords = g_ContextAndStackWords_adsp;
        image.eventEntry = entries.event;
        image.finishEntry = entries.finish;
        image.initHighEntry = entries.initHigh;
        image.saveContextEntry = entries.saveContext;
        image.restoreContextEntry = entries.restoreContext;
        image.timerEvent = args.eventSource == 1 ? 0 : 1;
        image.location = args.location;
        image.dmLocalWords = layout.dmLocal;
        image.pmLocalWords = layout.pmLocal;
        // Undoes the doubling in LayOutLocal: an array of 10 words moved the counter by 20 half
        // words and is entered as 10.
        image.dramExternWords = processorCode == 21160 ? layout.dramExtern / 2 : layout.dramExtern;
        image.sramExternWords = layout.sramExtern;
        image.priority = args.priority;
        for (const auto& fixup : g_RuntimeCallFixups)
            image.fixups.emplace_back(fixup->m_Position, fixup->m_Routine);
        // The table is used from index 1, and the second bound keeps the loop inside it if the
        // count is larger.
        for (int k = 1; k <= g_DataStructCount && k <= kMaxDataStructs_adsp; ++k)
            image.dataStructs.push_back(g_DataStructTable[k]);
        image.delay = args.delay;
        image.loops = args.loops;

        // An explicit image file name wins over the base name. The download further down works
        // from `image` in memory, so it does not need the file to have been written.
        const std::string file = args.imageFile.empty() ? args.baseName + ".BIN" : args.imageFile;
        if (args.writeFile == 1 &&
            !(variant ? variant->write(file, image) : WriteProcessImageFile_adsp(file, image))) {
            DiagnosticsOf(context).ReportCompileError(context.languageEnglish
                                                          ? "The binary file cannot be created!"
                                                          : "Die Bin\xE4rdatei konnte nicht erstellt werden!",
                                                      "", file, -1);
        }

        ReleaseMnemonics_adsp();
        g_LabelAddressMap.clear();
        // The symbols must be copied out here, as the map is cleared right after. Both the switch
        // and a target map are needed.
        if (args.localVariables && args.localSymbols)
            for (const auto& [symbol, address] : g_LocalAddressMap)
                (*args.localSymbols)[symbol] = address;
        g_LocalAddressMap.clear();
        g_VariableMap.clear();
        g_GlobalAddressMap.clear();

        // A device number of 0 or less means build only. Without trace settings the download gets
        // zeros for all three trace values.
        if (args.deviceNumber > 0) {
            const TraceSettings* trace = args.trace;
            int traceOn = trace ? trace->enabled : 0;
            bool loaded =
                DownloadProcessImage_adsp(image, args.deviceNumber, args.noEvent, args.autostart, traceOn,
                                          trace ? trace->dataNumber : 0, trace ? trace->bufferLength : 0);
            // A cancelled wait is no error: the build ends, and says that nothing was loaded.
            if (!loaded)
                DiagnosticsOf(context).ReportInfo(context.languageEnglish
                                                      ? "Waiting for the process to stop was cancelled: "
                                                        "nothing was loaded."
                                                      : "Das Warten auf das Prozessende wurde abgebrochen: "
                                                        "es wurde nichts geladen.");
        }
        FreeTables();
        return args.baseName;
    } catch (...) {
        // The rest of the build's state goes with the target's reset.
        ReleaseOwned();
        // Rethrown unchanged, so the caller sees the original error and its number.
        throw;
    }
}
