// Reloads of a value just stored from the same register, and register moves
// that the instruction before or behind them can do without.
#include "sharc/opt/gap_lines.h"
#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_text.h"

#include "text_utils.h"

using namespace opt;

namespace {

// Replaces every whole-name occurrence of `from` in `text` by `to`.
std::string ReplaceWholeNames(std::string text, const std::string& from, const std::string& to) {
    for (size_t pos = FindWholeName(text, from); pos != std::string::npos;
         pos = FindWholeName(text, from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

// The line before the move computes S, which only the move reads: let it
// compute D directly.
template <class Lines>
bool MergeIntoPrevious(Lines& section, int i, const std::string& dest, const std::string& source) {
    if (i <= 0) return false;
    const std::string& previous = section[i - 1];
    const size_t equals = previous.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    if (RemoveBlanks(previous.substr(0, equals)) != source) return false;
    if (IsFlowLine(previous)) return false;
    // Another parallel part writing D would make two writes of D.
    if (HasParallelPart_adsp(previous) && IsRegisterWritten_adsp(dest, previous)) return false;
    if (!IsRegisterDeadAfterIn(section, i, source)) return false;
    section[i - 1] = dest + previous.substr(equals);
    section.erase(static_cast<size_t>(i));
    return true;
}

// The line behind the move reads D: let it read S, when D is not needed after.
template <class Lines>
bool MergeIntoNext(Lines& section, int i, const std::string& dest, const std::string& source) {
    const std::string& next = section[i + 1];
    if (IsFlowLine(next)) return false;
    const size_t equals = next.find('=', 1);
    const size_t split = equals == std::string::npos ? 0 : equals + 1;
    const std::string head = next.substr(0, split);
    const std::string right = next.substr(split);
    if (!ContainsOperandToken_adsp(right, dest) || ContainsOperandToken_adsp(right, source)) return false;
    // The other name of D or S in the same line would read a value the move
    // no longer provides, or is one more use to follow.
    if (FindWholeName(next, TwinName(dest)) != std::string::npos ||
        FindWholeName(next, TwinName(source)) != std::string::npos)
        return false;
    if (Contains(head, "(") && FindWholeName(head, dest) != std::string::npos) return false;
    const bool writesDest = IsRegisterWritten_adsp(dest, next);
    if (writesDest && HasParallelPart_adsp(next)) return false;
    const bool killsDest = writesDest && !StartsWith(next, "IF");
    if (!killsDest && !IsRegisterDeadAfterIn(section, i + 1, dest)) return false;
    section[i + 1] = head + ReplaceWholeNames(right, dest, source);
    section.erase(static_cast<size_t>(i));
    return true;
}

bool IsSymbolStore(const std::string& text) {
    return StartsWith(text, "DM(@") && Contains(text, ")=");
}

} // namespace

void RemoveStoreReload_adsp(OptSection_adsp& section) {
    // Compacted as the walk goes: section[0..i] are the lines that stay, the
    // candidate reload is read at `next`.
    const int size = static_cast<int>(section.size());
    int i = 0;
    for (int next = 1; next < size; ++next) {
        auto keep = [&] {
            ++i;
            if (i != next) section[i] = std::move(section[next]);
        };
        PrefetchAhead(section, static_cast<size_t>(next));
        // Most lines are no store: they are not copied.
        if (!StartsWithBare(section[i], "DM(@")) {
            keep();
            continue;
        }
        const std::string store = RemoveBlanks(section[i]);
        if (!IsSymbolStore(store)) {
            keep();
            continue;
        }
        const size_t close = store.find(")=");
        const std::string address = store.substr(0, close + 1);
        const size_t semi = store.find(';', close);
        const std::string reg =
            store.substr(close + 2, semi == std::string::npos ? std::string::npos : semi - close - 2);
        // Only the plain reload "reg=address;" goes: anything more on the line
        // is work that must stay.
        const std::string expected = reg + "=" + address + ";";
        if (!reg.empty() && StartsWithBare(section[next], expected) && !HasParallelPart_adsp(store) &&
            !InDelaySlot(section, i + 1))
            continue;
        keep();
    }
    if (size > 0) section.resize(static_cast<size_t>(i + 1));
}

void PropagateRegisterMoves_adsp(OptSection_adsp& lines) {
    GapLines section(lines);
    for (int i = 0; i + 1 < static_cast<int>(section.size()); ++i) {
        PrefetchAhead(section, static_cast<size_t>(i));
        const std::string& line = section[i];
        if (!ContainsAfterFirst(line, "=") || LinePattern(line) != "R=R;") continue;
        const std::string text = RemoveBlanks(line);
        const size_t equals = text.find('=');
        const std::string dest = text.substr(0, equals);
        const std::string source = text.substr(equals + 1, text.find(';', equals) - equals - 1);
        if (dest == source || InDelaySlotIn(section, i)) continue;
        if (MergeIntoPrevious(section, i, dest, source)) continue;
        MergeIntoNext(section, i, dest, source);
    }
}
