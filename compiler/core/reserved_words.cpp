/*
 * Keeps the language's reserved words in one constant array and serves them in three ways: as the
 * raw table, as a class lookup by text, and as a copy of the words into a set. All three read the
 * same array, so a word added there reaches each of them. The lookup goes through a hash map built
 * from the array on its first call, while a filled set is a separate copy that keeps whatever else
 * its owner puts in. The array is constant, so the table and the lookup need no set-up call;
 * g_ReservedWords gets its words from here only when the overload without parameters runs.
 */
#include "reserved_words.h"

#include "build_settings.h"

#include <unordered_map>

namespace {

// Every statement and function keyword of the targets, the declaration and
// section words, the #IF conditions and the directives. REM alone is class 1.
// clang-format off
const ReservedWord kReservedWords[] = {
    {"REM", 1}, {"#C_DEFINE", 2}, {"#C_UNDEFINE", 2}, {"#DEFINE", 2}, {"#ELSE", 2}, {"#ENDIF", 2},
    {"#ERROR", 2}, {"#IF", 2}, {"#INCLUDE", 2}, {"#UNDEFINE", 2}, {"#WARNING", 2}, {"16BIT", 2}, {"ABS", 2},
    {"ABSD", 2}, {"ABSF", 2}, {"ABSI", 2}, {"ACTIVATE_PC", 2}, {"ADC", 2}, {"ADC12", 2}, {"ADCX", 2},
    {"ADCY", 2}, {"ALTWAIT", 2}, {"AND", 2}, {"ARCCOS", 2}, {"ARCSIN", 2}, {"ARCTAN", 2}, {"AS", 2},
    {"ASC", 2}, {"ASM", 2}, {"AT", 2}, {"BEGIN_CRITICAL_SECTION", 2}, {"BEGIN_CRITICAL_SECTION_LOW", 2},
    {"BUS_SLEEP", 2}, {"BYREF", 2}, {"BYVAL", 2}, {"CASE", 2}, {"CASEELSE", 2}, {"CAST_FLOATTOLONG", 2},
    {"CAST_LONGTOFLOAT", 2}, {"CLEAR_DIGOUT", 2}, {"CLEAR_DIGOUTX", 2}, {"CLEAR_DIGOUTY", 2},
    {"CLEAR_DIGOUT_REGISTER", 2}, {"CLEAR_DIGOUT_REGISTERX", 2}, {"CLEAR_DIGOUT_REGISTERY", 2},
    {"CLEAR_DIGOUT_WORD", 2}, {"CLEAR_DIGOUT_WORDX", 2}, {"CLEAR_DIGOUT_WORDY", 2}, {"CO4_CLEAR", 2},
    {"CO4_READ", 2}, {"CO4_START", 2}, {"CO4_STOP", 2}, {"CONF_DIO", 2}, {"COS", 2}, {"CPU_SLEEP", 2},
    {"DAC", 2}, {"DACX", 2}, {"DACY", 2}, {"DATA", 2}, {"DEBUG", 2}, {"DEC", 2}, {"DIGIN", 2},
    {"DIGIN2", 2}, {"DIGINX", 2}, {"DIGINY", 2}, {"DIGIN_REGISTER", 2}, {"DIGIN_REGISTERX", 2},
    {"DIGIN_REGISTERY", 2}, {"DIGIN_WORD", 2}, {"DIGIN_WORDX", 2}, {"DIGIN_WORDY", 2}, {"DIGOUT_WORD", 2},
    {"DIGOUT_WORDX", 2}, {"DIGOUT_WORDY", 2}, {"DIM", 2}, {"DM_EXTERN", 2}, {"DM_LOCAL", 2}, {"DO", 2},
    {"DOUBLE", 2}, {"DRAM_EXTERN", 2}, {"ELSE", 2}, {"END", 2}, {"ENDFUNCTION", 2}, {"ENDIF", 2},
    {"ENDSELECT", 2}, {"ENDSUB", 2}, {"END_ASM", 2}, {"END_CRITICAL_SECTION", 2},
    {"END_CRITICAL_SECTION_LOW", 2}, {"EVENT", 2}, {"EXIT", 2}, {"EXP", 2}, {"FIFO", 2}, {"FIFO_CLEAR", 2},
    {"FIFO_EMPTY", 2}, {"FIFO_FULL", 2}, {"FINISH", 2}, {"FLOAT", 2}, {"FOR", 2}, {"FPAR", 2},
    {"FREE_REGISTER", 2}, {"FUNCTION", 2}, {"GLOBAL", 2}, {"GLOBALDELAY", 2}, {"GLOBAL_ADR_POINTER", 2},
    {"GOTO", 2}, {"IF", 2}, {"IMPORT", 2}, {"INC", 2}, {"INIT", 2}, {"INTEGER", 2}, {"LABEL", 2},
    {"LIB_ENDFUNCTION", 2}, {"LIB_ENDSUB", 2}, {"LIB_FUNCTION", 2}, {"LIB_SUB", 2}, {"LINKIN", 2},
    {"LINKINDBL", 2}, {"LINKOUT", 2}, {"LINKOUTDBL", 2}, {"LN", 2}, {"LOG", 2}, {"LOKALER_WRKSPC", 2},
    {"LONG", 2}, {"LOWINIT", 2}, {"MAKE_LIB", 2}, {"MAP_REGISTER", 2}, {"MAX", 2}, {"MEMCPY", 2},
    {"MEMORY", 2}, {"MIN", 2}, {"MOD", 2}, {"NEXT", 2}, {"NOP", 2}, {"NOPS", 2}, {"NOT", 2}, {"NWTIME", 2},
    {"OPTIMIZE", 2}, {"OPT_CALC_OFF", 2}, {"OPT_CALC_ON", 2}, {"OR", 2}, {"P1_SLEEP", 2}, {"P2_SLEEP", 2},
    {"PAR", 2}, {"PEEK", 2}, {"PEEKFAST", 2}, {"PEEK_OFFSET_FLOAT", 2}, {"PEEK_OFFSET_INT", 2},
    {"PEEK_PTR", 2}, {"PEEK_PTR_INC", 2}, {"PM_LOCAL", 2}, {"POKE", 2}, {"POKE_FAST_BUS", 2},
    {"POKE_OFFSET_FLOAT", 2}, {"POKE_OFFSET_INT", 2}, {"POKE_PTR", 2}, {"POKE_PTR_INC", 2}, {"PRECALC", 2},
    {"PRIORITAET", 2}, {"PROCESS_2_INTERN", 2}, {"PROZESSOR", 2}, {"PROZESS_FEHLER", 2},
    {"PROZESS_RUNNING", 2}, {"READADC", 2}, {"READADC12", 2}, {"READADCX", 2}, {"READADCY", 2},
    {"READTIMER", 2}, {"READ_FAST_BUS", 2}, {"READ_FAST_BUS_UNPACKED", 2}, {"READ_FAST_BUS_UNPACKED1", 2},
    {"READ_FAST_BUS_UNPACKED2", 2}, {"READ_FAST_BUS_UNPACKED4", 2}, {"READ_FAST_BUS_UNPACKED8", 2},
    {"READ_TIMER", 2}, {"REDIM", 2}, {"REGISTER", 2}, {"RESET_EVENT", 2}, {"RESET_LINK", 2},
    {"RESET_REGISTER_VALUES", 2}, {"RESET_SYNC", 2}, {"RESTART_PROCESS", 2}, {"SAVE_WAIT", 2},
    {"SCSI_CLOSE", 2}, {"SCSI_INIT", 2}, {"SCSI_OPEN", 2}, {"SCSI_READ", 2}, {"SCSI_WRITE", 2},
    {"SELECTCASE", 2}, {"SET_DIGOUT", 2}, {"SET_DIGOUTX", 2}, {"SET_DIGOUTY", 2},
    {"SET_DIGOUT_REGISTER", 2}, {"SET_DIGOUT_REGISTERX", 2}, {"SET_DIGOUT_REGISTERY", 2},
    {"SET_DIGOUT_WORD", 2}, {"SET_DIGOUT_WORDX", 2}, {"SET_DIGOUT_WORDY", 2}, {"SET_MUX", 2},
    {"SET_MUXX", 2}, {"SET_MUXY", 2}, {"SET_PRI_HIGH", 2}, {"SET_PRI_LOW", 2}, {"SET_PTR", 2},
    {"SHIFT_LEFT", 2}, {"SHIFT_LEFT_LONG", 2}, {"SHIFT_RIGHT", 2}, {"SHIFT_RIGHT_LONG", 2}, {"SHORT", 2},
    {"SIN", 2}, {"SLEEP", 2}, {"SLEEPFAST", 2}, {"SQRT", 2}, {"SRAM_EXTERN", 2}, {"STACKSIZE", 2},
    {"START_CONV", 2}, {"START_CONVX", 2}, {"START_CONVY", 2}, {"START_PROCESS", 2},
    {"START_PROCESS_DELAYED", 2}, {"STEP", 2}, {"STOP_PROCESS", 2}, {"STRING", 2}, {"SUB", 2},
    {"SYSTEMTYP", 2}, {"TAN", 2}, {"TARVO_SYSTEM", 2}, {"THEN", 2}, {"TO", 2}, {"TRACE_MODE_PAUSE", 2},
    {"TRACE_MODE_POINT", 2}, {"TRACE_MODE_RESUME", 2}, {"UNTIL", 2}, {"USER_TIMESTAMP", 2},
    {"VR6_CLEAR", 2}, {"VR6_LATCH", 2}, {"VR6_READ", 2}, {"VR6_READLATCH", 2}, {"VR6_SETMODE", 2},
    {"VR6_START", 2}, {"VR6_STOP", 2}, {"WAIT", 2}, {"WAIT_EOC", 2}, {"WAIT_EOCX", 2}, {"WAIT_EOCY", 2},
    {"WRITE_FAST_BUS", 2}, {"WRITE_FAST_BUS_PACKED", 2}, {"XOR", 2},
};
// clang-format on

constexpr int kCount = static_cast<int>(sizeof(kReservedWords) / sizeof(kReservedWords[0]));
// The count follows the array by itself, but this check does not: adding or removing a word stops
// the build until the number here is changed too. It compares the length only, so a word entered
// twice in place of another would pass.
static_assert(kCount == 248);

} // namespace

// Hands out the static array itself, which stays valid for the whole run and must not be freed. No
// end marker closes the array, so the count is the only bound for a loop over it; the previous
// value of the argument is overwritten.
const ReservedWord* ReservedWordTable(int& count) {
    count = kCount;
    return kReservedWords;
}

// The match is by case and by whole text: "REM" gives 1, "DIM" gives 2, "dim" and "DATA[10]" give
// 0. Callers therefore cut the word out first, as WarnKeywordNames does: "DIM DATA[10] AS LONG" is
// reduced to "DATA", which gives 2 and so the warning.
int ReservedWordClass(const std::string& word) {
    // Built once, on the first call, and constant afterwards. The language makes this
    // initialisation safe when several threads arrive together, and later calls only read.
    static const std::unordered_map<std::string, int> byWord = [] {
        std::unordered_map<std::string, int> m;
        // The key becomes a std::string, so words compare by their characters and not by pointer.
        // For a word listed twice, emplace would keep the class of the first entry.
        for (const ReservedWord& w : kReservedWords)
            m.emplace(w.word, w.wordClass);
        return m;
    }();
    auto it = byWord.find(word);
    // Zero can mean "not reserved" because the table uses only classes 1 and 2; an entry of class
    // 0 could not be told from an unknown word.
    return it == byWord.end() ? 0 : it->second;
}

// Adds to the set without emptying it, so words already there stay and a second call changes
// nothing. The class is dropped: in the set REM looks like every other word.
void FillReservedWords(std::unordered_set<std::string>& words) {
    for (const ReservedWord& w : kReservedWords)
        words.insert(w.word);
}

void FillReservedWords() {
    FillReservedWords(g_ReservedWords);
}
