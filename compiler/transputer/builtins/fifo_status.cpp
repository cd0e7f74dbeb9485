// FIFO_FULL and FIFO_EMPTY: the values held and the places free, from the
// FIFO's read index, write index and length. The same text on every
// processor.
#include "transputer/builtins/builtins.h"

#include "transputer/program.h"

#include "text_utils.h"

namespace transputer {

namespace {

std::string Global(const char* array, const std::string& fifo) {
    return std::string("ldl ILNGLOBALHEAP\nldnl ") + array + "[" + fifo + "]\n";
}

// The names of one call and its loads of the FIFO's words.
struct FifoCall {
    explicit FifoCall(const std::string& k)
        : l1(NewInternalJumpLabel()), l2(NewInternalJumpLabel()), t(NewTempIntVariable(g_VariableMap)),
          read(Global("IGADATAREAD", k)), write(Global("IGADATAWRITE", k)),
          length(Global("IGADATALAENGE", k)) {}
    // T, then a jump to L1 when R <= W.
    std::string Start() const { return t + "\n" + read + write + "gt\ncj " + l1 + "\n"; }
    std::string l1, l2, t, read, write, length;
};

} // namespace

std::string CBufferCountf::Generate(const std::string& call) {
    ParseArguments(call);
    const FifoCall f(m_ArgumentTexts[0]);
    // Every path reaches L2 with 0 in A over the result; stl T drops the 0.
    return f.Start() + f.length + f.read + "diff\n" + f.write + "sum\nldc 0\ncj " + f.l2 + "\nldc 0\n" +
           f.l1 + "\n" + f.write + f.read + "diff\nldc 0\n" + f.l2 + "\nstl " + f.t + "\n";
}

std::string CBufferEmptyf::Generate(const std::string& call) {
    ParseArguments(call);
    const FifoCall f(m_ArgumentTexts[0]);
    const std::string l3 = NewInternalJumpLabel();
    return f.Start() + f.read + f.write + "diff\nldc 1\ndiff\nldc 0\ncj " + f.l2 + "\nldc 0\n" + f.l1 + "\n" +
           f.length + f.write + "diff\n" + f.read + "sum\nldc 1\ndiff\nldc 0\n" + f.l2 + "\nstl " + f.t +
           "\n" +
           // One place always stays free: a negative count is 0.
           "dup\nldc 0\nrev\ngt\ncj " + l3 + "\nldc 0\ndup\n" + l3 + "\nrev\n";
}

} // namespace transputer
