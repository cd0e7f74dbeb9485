#include "mibo/emit/instruction_list.h"

#include "compile_error.h"
#include "mibo/emit/emit_state.h"
#include "mibo/emit/mode_search.h"
#include "mibo/expr/symbols.h"
#include "mibo/program.h"
#include "number_literals.h"
#include "port.h"
#include "text_utils.h"

#include <algorithm>
#include <cctype>

namespace {

// The words below this one are the system's, each at its fixed address;
// the program's variables follow, where only the layout puts them.
constexpr uint32_t kFirstVariableWord = 180;

// The key of the memory cell an LDI or STI operand names. The system's
// words have several names (PAR_2, PAR + 02 and the address 018;
// GLOBALDELAY, PROCESSDELAY and PROZESS1_DELAY), so they are known by
// their address: a store under one name is a store under all of them.
// Empty for a constant address among the variables, which may be any of
// them.
std::string CellKey(const std::string& operand) {
    if (IsNumericConstant(operand)) {
        const uint32_t address = static_cast<uint32_t>(ParseSignedConstant(operand, 3));
        return address < kFirstVariableWord ? "[@" + port::HexZero(address) + "]" : std::string();
    }
    if (StartsWith(operand, "@IG")) {
        const size_t plus = operand.find(" + ");
        const std::string base = operand.substr(0, plus);
        const auto found = g_GlobalAddressMap_mibo.find(base);
        if (found != g_GlobalAddressMap_mibo.end() && !found->second.empty() &&
            std::all_of(found->second.begin(), found->second.end(),
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
            uint32_t address = static_cast<uint32_t>(std::stoul(found->second, nullptr, 16));
            if (plus != std::string::npos) {
                const std::string offset = operand.substr(plus + 3);
                if (!IsNumericConstant(offset)) return "[" + operand + "]";
                address += static_cast<uint32_t>(ParseSignedConstant(offset, 3));
            }
            return "[@" + port::HexZero(address) + "]";
        }
    }
    return "[" + operand + "]";
}

// Past this many pending entries an undecided oldest entry is decided
// anyway, so that the window (and the work per instruction) stays bounded.
int PendingLimit(int searchDepth) {
    return 2 * (searchDepth + 3);
}

// Among equal states the default mode's stays, then the lowest code.
void PruneEqualStates(std::array<std::optional<CRegisterstack_mibo>, 7>& states, int defaultMode) {
    const int d = defaultMode;
    if (states[d])
        for (int i = 0; i < 7; ++i)
            if (i != d && states[i] && states[i]->Equals(*states[d])) states[i].reset();
    for (int i = 0; i < 7; ++i) {
        if (i == d || !states[i]) continue;
        for (int j = i + 1; j < 7; ++j)
            if (j != d && states[j] && states[j]->Equals(*states[i])) states[j].reset();
    }
}

// Whether a load right after `e` may be dropped for a value `e` leaves on
// top: `e` is no load itself (X*X needs both) and had at most one live value.
bool MayServeReload(const CAnweisung_mibo& e) {
    return e.mnemonic != "LDI" && e.mnemonic != "LDC" && e.depthBefore <= 1;
}

} // namespace

// ---- the entry ----

int CAnweisung_mibo::ExplicitMode() const {
    int code = StackModeCode_mibo(modeText);
    if (code < 0) RaiseCompileError(1);
    return code == kModeDown2 ? kModeUp2 : code;
}

std::pair<int, bool> CAnweisung_mibo::DefaultStackMode() const {
    // A store of a temporary keeps its value on the stack only for a reload
    // that follows at once; anywhere else the stale copy would shift the
    // values below it.
    if (keepNop && newer && newer->IsTrackableLdi() && newer->trackedKey == trackedKey)
        return {kModeNop, true};
    return {OrdinaryMode(), false};
}

int CAnweisung_mibo::StackInputs() const {
    if (!properties) RaiseCompileError(1);
    return properties->stackInputs - (hasOperand && !isHigh ? 1 : 0);
}

int CAnweisung_mibo::DepthAfter() const {
    int removed = 0;
    const int mode = hasMode ? ExplicitMode() : -1;
    const int defaultMode = DefaultStackMode().first;
    // A given NOP moves nothing: a result takes the top's place (the
    // retiming's ADD keeps the new delay below it), so the depth stays.
    // Counted as a push, every later depth would be one too deep, and a
    // store's value could be taken for a dead register.
    if (hasMode && mode != defaultMode && mode == kModeNop)
        removed = (pushesTop ? 1 : 0) + (pushesSecond ? 1 : 0);
    else if (hasMode && mode != defaultMode && mode == kModeDown)
        removed = 1;
    else
        removed = StackInputs();
    return std::max(0, depthBefore + (pushesTop ? 1 : 0) + (pushesSecond ? 1 : 0) - removed);
}

std::pair<CRegisterstack_mibo::Key, CRegisterstack_mibo::Key> CAnweisung_mibo::ResultKeys() const {
    if (!properties) RaiseCompileError(1);
    std::pair<CRegisterstack_mibo::Key, CRegisterstack_mibo::Key> keys{};
    if (properties->producesValue)
        keys.first = properties->computed ? CRegisterstack_mibo::kComputedKey : trackedKey;
    if (properties->producesSecond) keys.second = CRegisterstack_mibo::kComputedKey;
    return keys;
}

unsigned CAnweisung_mibo::PermittedModes(bool checkDepth) const {
    unsigned modes = 0;
    for (int mode = 0; mode < 7; ++mode)
        if (allowed[mode]) modes |= 1u << mode;
    if (!modes || !checkDepth || hasMode) return modes;
    const int d = DepthAfter();
    if (d != 2 && d != 3) return modes;
    const int k = d - depthBefore;
    auto bit = [](int mode) { return 1u << mode; };
    unsigned fits = 0;
    if (k == 0)
        fits = bit(kModeNop);
    else if (k == 1)
        fits = bit(kModeDup) | bit(kModeDup2) | bit(kModeUp) | (d == 2 ? bit(kModeRev) : 0u);
    else if (k == -1)
        fits = bit(kModeDown);
    else if (d == 2 && (k == 2 || k == -2))
        fits = bit(kModeUp2);
    else
        // Hand-written code (the process frame) may leave the stack deeper
        // than one move can reach: no choice then.
        fits = bit(OrdinaryMode());
    return modes & fits;
}

std::optional<CRegisterstack_mibo> CAnweisung_mibo::ApplyMode(int mode, const CRegisterstack_mibo& previous,
                                                              bool checkDepth) const {
    if (mode == kModeDown2) mode = kModeUp2;
    if (mode < 0 || mode > 6) RaiseCompileError(1);
    if (!allowed[mode] || !(PermittedModes(checkDepth) & (1u << mode))) return std::nullopt;
    CRegisterstack_mibo state = previous;
    state.Move(mode);
    return state;
}

void CAnweisung_mibo::ApplyResult() {
    if (!pushesTop && !pushesSecond) return;
    const auto keys = ResultKeys();
    const CRegisterstack_mibo::Key top = keys.first, second = keys.second;
    if (!properties->producesValue) return;
    auto apply = [&](CRegisterstack_mibo& state) {
        state.SetTop(top);
        if (second != CRegisterstack_mibo::kEmpty) state.SetSecond(second);
    };
    if (chosen) {
        apply(*chosen);
        return;
    }
    candidatesPruned = false;
    for (auto& c : candidate)
        if (c) apply(*c);
}

void CAnweisung_mibo::ApplyStoreAlias(CRegisterstack_mibo::Key key) {
    if (chosen) {
        chosen->SetTopAlias(key);
        return;
    }
    candidatesPruned = false;
    for (auto& c : candidate)
        if (c) c->SetTopAlias(key);
}

void CAnweisung_mibo::InvalidateStored(CRegisterstack_mibo::Key key, bool keepAlias) {
    if (chosen) chosen->InvalidateKey(key, keepAlias);
    candidatesPruned = false;
    for (auto& c : candidate)
        if (c) c->InvalidateKey(key, keepAlias);
}

void CAnweisung_mibo::InvalidateCells() {
    if (chosen) chosen->InvalidateCells();
    candidatesPruned = false;
    for (auto& c : candidate)
        if (c) c->InvalidateCells();
}

void CAnweisung_mibo::BuildCandidates(CAnweisung_mibo& previous) {
    if (IsTrackableStore()) {
        previous.InvalidateStored(trackedKey, true);
        previous.ApplyStoreAlias(trackedKey);
    } else if (storesThroughAddress) {
        previous.InvalidateCells();
    }
    candidatesBuilt = true;
    candidatesPruned = false;
    before = previous.chosen ? *previous.chosen : CRegisterstack_mibo{};
    if (hasMode) {
        auto state = ApplyMode(ExplicitMode(), *before, true);
        chosen = state ? std::move(*state) : CRegisterstack_mibo{};
    } else {
        const unsigned modes = PermittedModes(true);
        for (int i = 0; i < 7; ++i) {
            candidate[i].reset();
            if ((modes >> i) & 1u) {
                candidate[i] = *before;
                candidate[i]->Move(i);
            }
        }
    }
    ApplyResult();
}

void CAnweisung_mibo::PruneEqualCandidates() {
    if (chosen || !candidatesBuilt || candidatesPruned) return;
    PruneEqualStates(candidate, DefaultStackMode().first);
    candidatesPruned = true;
}

int CAnweisung_mibo::CandidateCount() const {
    return static_cast<int>(
        std::count_if(candidate.begin(), candidate.end(), [](const auto& c) { return c.has_value(); }));
}

void CAnweisung_mibo::SetMode(int code) {
    modeText = StackModeText_mibo(code);
    hasMode = true;
}

void CAnweisung_mibo::MarkDropped() {
    if (!omitted) {
        hasModeBeforeDrop = hasMode;
        modeTextBeforeDrop = modeText;
    }
    omitted = true;
    SetMode(kModeNop);
}

void CAnweisung_mibo::UndoDrop() {
    if (!omitted) return;
    omitted = false;
    hasMode = hasModeBeforeDrop;
    modeText = modeTextBeforeDrop;
}

int CAnweisung_mibo::OrdinaryMode() const {
    if (!properties) RaiseCompileError(1);
    const int mode = !hasOperand || isHigh ? properties->defaultMode : properties->defaultModeWithOperand;
    if (mode == kNoMode_mibo) RaiseCompileError(1);
    return mode == kModeDown2 ? kModeUp2 : mode;
}

bool CAnweisung_mibo::KeepsLiveValues(int mode, bool withDrop) const {
    if (!properties) return true;
    const int inputs = StackInputs();
    const int results = (pushesTop ? 1 : 0) + (pushesSecond ? 1 : 0);
    const int after = depthBefore - inputs + results;
    // Counts beyond the ring are the generator's own affair.
    if (depthBefore > 4 || after > 4 || depthBefore < inputs) return true;
    if (!withDrop) {
        for (int p = results; p < after; ++p)
            if (CRegisterstack_mibo::SourceRegister(mode, p) != p - results + inputs) return false;
        return true;
    }
    // The value on top stands for the dropped load; what lies below must be
    // what this entry leaves.
    if (results != 0 || after + 1 > 4) return false;
    for (int p = 1; p < after + 1; ++p)
        if (CRegisterstack_mibo::SourceRegister(mode, p) != p - 1 + inputs) return false;
    return true;
}

std::string CAnweisung_mibo::Text() const {
    if (isLabel) return operand + ":";
    if (omitted) return {};
    std::string text = mnemonic;
    if (hasOperand) {
        text += ' ';
        text += operand;
        if (isHigh) text += " (HIGH)";
    }
    if (hasMode) text += " (" + modeText + ")";
    if (absolute) text += " (ABS)";
    return text;
}

// ---- the list ----

int CAnweisungStack_mibo::SearchDepthForLevel(int optimisationLevel) {
    switch (optimisationLevel) {
    case 1:
        return 10;
    case 2:
        return 25;
    default:
        return 5;
    }
}

CAnweisungStack_mibo::CAnweisungStack_mibo(int searchDepth) : m_SearchDepth(searchDepth) {}

size_t CAnweisungStack_mibo::ResolvedCount() const {
    return static_cast<size_t>(
        std::count_if(m_Pending.begin(), m_Pending.end(), [](const auto& e) { return e->IsResolved(); }));
}

void CAnweisungStack_mibo::Write(const std::string& line) {
    if (!m_Output) RaiseCompileError(1);
    m_Output->push_back(line);
}

void CAnweisungStack_mibo::AppendTextLine(const std::string& text) {
    Write(text);
}

void CAnweisungStack_mibo::AddInstruction(const std::string& mnemonic, const std::string& operandIn,
                                          int isLabel, int isHigh, const std::string& modeText, int keepNop,
                                          int labelNoSpacing, int absolute) {
    const std::string upper = port::ToUpperAscii(mnemonic);
    const bool jumpLike =
        !upper.empty() && (upper[0] == 'J' || upper == "CALL" || upper == "RET" || upper == "LOOP");
    if (m_JumpOrLabelBefore && jumpLike) AddInstruction("NOP");
    m_JumpOrLabelBefore = (isLabel && !labelNoSpacing) || jumpLike;

    if (StartsWith(mnemonic, "STI")) {
        if (IsPlainStore_mibo(mnemonic)) m_StoreBefore = true;
    } else {
        if (IsPlainLoad_mibo(mnemonic) && m_StoreBefore && !operandIn.empty()) {
            CAnweisung_mibo* newest = m_Pending.empty() ? nullptr : m_Pending.back().get();
            if (newest && mnemonic == "LDI" && newest->mnemonic == "STI" &&
                newest->trackedOperand == "[" + operandIn + "]") {
                // The store keeps its value on the stack, so that the load can go.
                for (int mode : {kModeUp, kModeRev, kModeDown, kModeUp2})
                    newest->allowed[mode] = false;
            } else {
                AddInstruction("NOP");
            }
        }
        m_StoreBefore = false;
    }

    std::string operand = operandIn;
    if (!isHigh && !operand.empty() && IsNumericConstant(operand)) {
        const int32_t value = ParseSignedConstant(operand, 3);
        if (value < -32768 || value > 32767) {
            const uint32_t bits = static_cast<uint32_t>(value);
            AddHighHalf(port::HexZero((bits >> 16) & 0xFFFFu));
            operand = port::HexZero(bits & 0xFFFFu);
        }
    }
    AddEntry(mnemonic, std::move(operand), isLabel, isHigh, modeText, keepNop, absolute);
}

void CAnweisungStack_mibo::AddHighHalf(const std::string& high) {
    if (!m_Pending.empty() && !m_Pending.back()->hasOperand) {
        CAnweisung_mibo& newest = *m_Pending.back();
        newest.operand = high;
        newest.hasOperand = true;
        newest.isHigh = true;
        newest.trackable = false;
        newest.searchFixedRead = false;
        return;
    }
    // Past the spacing rules: the NOP belongs to the instruction whose
    // constant it carries, and the flags describe that instruction.
    AddEntry("NOP", high, false, true, "", false, false);
}

void CAnweisungStack_mibo::AddEntry(const std::string& mnemonic, std::string operand, bool isLabel,
                                    bool isHigh, const std::string& modeText, bool keepNop, bool absolute) {
    auto entry = std::make_unique<CAnweisung_mibo>();
    CAnweisung_mibo& e = *entry;
    CAnweisung_mibo* newest = m_Pending.empty() ? nullptr : m_Pending.back().get();
    e.mnemonic = mnemonic;
    e.isLdi = mnemonic == "LDI";
    e.isLdc = mnemonic == "LDC";
    e.isSti = mnemonic == "STI";
    e.isNop = mnemonic == "NOP";
    e.operand = std::move(operand);
    e.hasOperand = !e.operand.empty();
    e.isLabel = isLabel;
    e.isHigh = isHigh;
    e.keepNop = keepNop;
    e.absolute = absolute;
    e.output = m_Output;

    if (isLabel) {
        if (!mnemonic.empty() || e.operand.empty()) RaiseCompileError(1);
        FlushInstructions();
        Write(e.operand + ":");
        // Code that jumps here (the power's loop and exit) leaves no value
        // for what follows; a count carried across would overflow the ring
        // and let later loads overwrite live values.
        m_Depth = 0;
        return;
    }
    if (!e.hasOperand && isHigh) RaiseCompileError(1);
    if (e.hasOperand && !isHigh) {
        e.trackable = true;
        bool bracket = true;
        if (newest && newest->isHigh) {
            e.combinedWide = true;
            if (IsNumericConstant(newest->operand) && IsNumericConstant(e.operand)) {
                const uint32_t high = static_cast<uint32_t>(ParseSignedConstant(newest->operand, 3));
                const uint32_t low = static_cast<uint32_t>(ParseSignedConstant(e.operand, 3));
                e.trackedOperand = port::HexZero((high << 16) | low);
            } else {
                e.trackedOperand = CRegisterstack_mibo::kComputed;
                bracket = false;
            }
        } else {
            e.trackedOperand = e.operand;
        }
        std::string key = e.trackedOperand;
        if (bracket && (mnemonic == "LDI" || mnemonic == "STI")) {
            e.trackedOperand = "[" + e.trackedOperand + "]";
            key = CellKey(key);
            // Loaded or stored as if through an address.
            if (key.empty()) e.trackable = false;
        }
        if (e.trackable) e.trackedKey = CRegisterstack_mibo::KeyOf(key);
    }
    e.storesThroughAddress = IsPlainStore_mibo(mnemonic) && !(e.isSti && e.trackable);
    e.properties = FindMnemonic_mibo(mnemonic);
    if (e.properties) {
        e.pushesTop = e.properties->producesValue;
        e.pushesSecond = e.properties->producesSecond;
    }
    if (!modeText.empty()) {
        e.modeText = modeText;
        e.hasMode = true;
    } else if (isHigh) {
        e.SetMode(e.DefaultStackMode().first);
    }
    e.modeGiven = e.hasMode;

    if (mnemonic == "CALL") {
        e.depthBefore = newest ? newest->DepthAfter() : m_Depth;
        m_Depth = e.DepthAfter();
        FlushInstructions();
        e.chosen = CRegisterstack_mibo{};
        e.ApplyResult();
        e.candidatesBuilt = true;
        e.written = true;
        if (const std::string text = e.Text(); !text.empty()) Write(text);
        return;
    }

    if (newest) e.older = newest;
    e.depthBefore = newest ? newest->DepthAfter() : m_Depth;
    m_Depth = e.DepthAfter();
    InitEntry(e);
    if (newest) newest->newer = &e;
    m_Pending.push_back(std::move(entry));
    PruneAllCandidates();
    ResolveAndWriteReady();
    while (m_Pending.size() >= 2 && m_Pending[0]->IsResolved() && m_Pending[1]->IsResolved()) {
        WriteOut(*m_Pending[0], m_Pending[0]->newer);
        RemoveOldest();
    }
}

void CAnweisungStack_mibo::AddInlineAsmLine(const std::string& line) {
    FlushInstructions();
    // What the user's line does to the stack is not known.
    m_Depth = 0;
    const std::string upper = port::ToUpperAscii(line);
    const bool isLabel = StartsWith(upper, "MA") && upper.find(':', 1) != std::string::npos;
    const bool jumpLike = (!upper.empty() && upper[0] == 'J') || StartsWith(upper, "CALL") ||
                          StartsWith(upper, "RET") || StartsWith(upper, "LOOP");
    if (m_JumpOrLabelBefore && jumpLike) Write("NOP");
    m_JumpOrLabelBefore = isLabel || jumpLike;
    if (StartsWith(upper, "STI")) {
        if (IsPlainStore_mibo(upper)) m_StoreBefore = true;
    } else {
        if (IsPlainLoad_mibo(upper) && m_StoreBefore) {
            const size_t first = upper.find_first_not_of(' ');
            const size_t last = upper.find_last_not_of(' ');
            const std::string trimmed =
                first == std::string::npos ? "" : upper.substr(first, last - first + 1);
            if (trimmed.find(' ', 1) != std::string::npos) Write("NOP");
        }
        m_StoreBefore = false;
    }
    Write(line);
}

void CAnweisungStack_mibo::WriteOut(CAnweisung_mibo& entry, CAnweisung_mibo* successor) {
    if (entry.written) return;
    if (!entry.IsResolved()) {
        Finalise(entry, successor);
        if (!entry.IsResolved()) RaiseCompileError(1);
    }
    entry.written = true;
    if (entry.omitted) return;
    if (!entry.output) RaiseCompileError(1);
    entry.output->push_back(entry.Text());
}

void CAnweisungStack_mibo::RemoveOldest() {
    std::unique_ptr<CAnweisung_mibo> oldest = std::move(m_Pending.front());
    m_Pending.pop_front();
    if (oldest->newer) oldest->newer->older = nullptr;
}

void CAnweisungStack_mibo::OptimiseAndResolve(CAnweisung_mibo& entry) {
    if (entry.IsResolved()) return;
    OptimiseOldest(false);
    if (!entry.IsResolved()) Finalise(entry, entry.newer);
    if (!entry.IsResolved()) RaiseCompileError(1);
}

void CAnweisungStack_mibo::FlushInstructions() {
    while (!m_Pending.empty()) {
        CAnweisung_mibo& e = *m_Pending.front();
        CAnweisung_mibo* s = e.newer;
        if (s && !s->candidatesBuilt) {
            OptimiseAndResolve(e);
            if (!s->candidatesBuilt) {
                s->BuildCandidates(e);
                if (s->newer && s->newer->IsTrackableStore()) s->ApplyStoreAlias(s->newer->trackedKey);
            }
        }
        if (s && !s->IsResolved()) OptimiseAndResolve(*s);
        WriteOut(e, s);
        RemoveOldest();
    }
}

int CAnweisungStack_mibo::SelectOutputBuffer(int index) {
    FlushInstructions();
    if (!m_SavedMainOutput) m_SavedMainOutput = m_Output;
    if (index > g_LastSideBuffer) {
        ++g_LastSideBuffer;
        if (static_cast<int>(g_SideBuffers.size()) <= g_LastSideBuffer)
            g_SideBuffers.resize(g_LastSideBuffer + 1);
        g_SideBuffers[g_LastSideBuffer] = std::make_unique<LineArray_mibo>();
        g_CurrentSideBuffer = g_LastSideBuffer;
        m_Output = g_SideBuffers[g_LastSideBuffer].get();
    } else if (index < 0) {
        m_Output = m_SavedMainOutput;
        m_SavedMainOutput = nullptr;
        g_CurrentSideBuffer = -1;
    } else {
        if (index >= static_cast<int>(g_SideBuffers.size()) || !g_SideBuffers[index]) RaiseCompileError(1);
        m_Output = g_SideBuffers[index].get();
        g_CurrentSideBuffer = index;
    }
    return g_CurrentSideBuffer;
}

// ---- the optimiser ----

void CAnweisungStack_mibo::InitEntry(CAnweisung_mibo& n) {
    if (m_Pending.empty()) {
        n.chosen = CRegisterstack_mibo{};
        n.ApplyResult();
        n.candidatesBuilt = true;
        return;
    }
    CAnweisung_mibo& p = *m_Pending.back();
    if (!p.IsResolved()) {
        if (n.IsTrackableStore()) p.ApplyStoreAlias(n.trackedKey);
        OptimiseOldest(true);
    }
    if (p.IsResolved() && !n.candidatesBuilt) n.BuildCandidates(p);
}

// The pending entries are resolved from the oldest on: an entry gets its
// candidates only once its older neighbour is resolved, and a choice is
// never taken back. So the resolved ones come first, then at most one with
// candidates, then those without; the walks below stop where nothing is
// left to do, not at the window's end.

void CAnweisungStack_mibo::PruneAllCandidates() {
    for (auto& e : m_Pending) {
        e->PruneEqualCandidates();
        if (!e->IsResolved()) break;
    }
}

void CAnweisungStack_mibo::ResolveAndWriteReady() {
    for (auto& e : m_Pending) {
        TryResolve(*e, e->newer);
        if (!e->IsResolved()) break;
    }
    size_t newestResolved = 0;
    bool any = false;
    for (size_t i = 0; i < m_Pending.size() && m_Pending[i]->IsResolved(); ++i) {
        newestResolved = i;
        any = true;
    }
    if (!any) return;
    for (size_t i = 0; i < newestResolved && m_Pending.size() > 1; ++i) {
        WriteOut(*m_Pending.front(), m_Pending.front()->newer);
        RemoveOldest();
    }
}

void CAnweisungStack_mibo::RebuildCandidates() {
    for (auto& e : m_Pending) {
        if (!e->IsResolved()) break;
        CAnweisung_mibo* f = e->newer;
        if (!f || f->candidatesBuilt) continue;
        f->BuildCandidates(*e);
        if (f->newer && f->newer->IsTrackableStore()) f->ApplyStoreAlias(f->newer->trackedKey);
    }
}

void CAnweisungStack_mibo::TryResolve(CAnweisung_mibo& e, CAnweisung_mibo* successor) {
    if (e.IsResolved() || !e.candidatesBuilt) return;
    const int count = e.CandidateCount();
    if (count == 1) {
        int k = 0;
        while (!e.candidate[k])
            ++k;
        const auto [d, forced] = e.DefaultStackMode();
        if (k != d || forced) {
            if (e.hasMode) RaiseCompileError(1);
            e.SetMode(k);
        }
        CRegisterstack_mibo state = std::move(*e.candidate[k]);
        Commit(e, std::move(state));
    } else if (count == 0) {
        e.chosen = CRegisterstack_mibo{};
    } else {
        return;
    }
    RebuildCandidates();
}

void CAnweisungStack_mibo::Commit(CAnweisung_mibo& e, CRegisterstack_mibo state) {
    e.chosen = std::move(state);
    for (auto& c : e.candidate)
        c.reset();
    e.candidatesBuilt = true;
    CAnweisung_mibo* next = e.newer;
    const int mode = e.hasMode ? e.ExplicitMode() : e.OrdinaryMode();
    if (next && !next->omitted && next->IsTrackableLoad() && MayServeReload(e) &&
        e.chosen->TopHolds(next->trackedKey) && (!next->hasMode || next->modeText == "NOP")) {
        if (next->combinedWide) {
            // Carrier and low half go together; below them nothing may live.
            if (e.isHigh && (!e.hasMode || e.modeText == "NOP") && e.isNop && e.depthBefore == 0) {
                e.MarkDropped();
                next->MarkDropped();
            }
        } else if (e.modeGiven || e.KeepsLiveValues(mode, true)) {
            next->MarkDropped();
            // A store that only fed the dropped reload of its own cell goes
            // too; one whose value merely equals the next load's is still
            // read later.
            if (e.keepNop && e.hasMode && e.modeText == "NOP" && next->trackedKey == e.trackedKey)
                e.omitted = true;
        }
    }
    if (e.omitted || e.modeGiven) return;
    const bool dropped = next && next->omitted;
    if (e.KeepsLiveValues(mode, dropped)) return;
    // The choice would overwrite or displace a live value: the mnemonic's
    // own mode, and the load stays.
    if (dropped) {
        if (next->isHigh && next->isNop && next->newer) next->newer->UndoDrop();
        next->UndoDrop();
    }
    e.hasMode = false;
    e.modeText.clear();
    CRegisterstack_mibo fallback = e.before ? *e.before : CRegisterstack_mibo{};
    fallback.Move(e.OrdinaryMode());
    e.chosen = std::move(fallback);
    e.ApplyResult();
}

void CAnweisungStack_mibo::Finalise(CAnweisung_mibo& e, CAnweisung_mibo* successor) {
    if (e.IsResolved()) return;
    while (!e.candidatesBuilt && e.older && !e.older->IsResolved())
        if (!ResolveFirstUnresolved()) break;
    if (!e.candidatesBuilt) {
        if (!e.older) {
            e.chosen = CRegisterstack_mibo{};
            e.ApplyResult();
            e.candidatesBuilt = true;
            return;
        }
        if (e.older->IsResolved()) {
            e.BuildCandidates(*e.older);
            if (e.newer && e.newer->IsTrackableStore()) e.ApplyStoreAlias(e.newer->trackedKey);
        }
    }
    if (e.IsResolved()) return;
    if (!e.candidatesBuilt) RaiseCompileError(1);

    int code = -1;
    bool forced = false;
    if (e.hasMode) {
        code = e.ExplicitMode();
    } else if (successor && e.IsTrackableStore()) {
        auto keepValue = [&] {
            code = kModeNop;
            e.SetMode(kModeNop);
        };
        if (successor->IsTrackableLdi() && successor->trackedKey == e.trackedKey) {
            if (e.candidate[kModeNop]) {
                keepValue();
                if (!successor->hasMode || successor->modeText == "NOP") successor->MarkDropped();
            }
        } else if (CAnweisung_mibo* z = successor->newer;
                   successor->isHigh && z && (!successor->hasMode || successor->modeText == "NOP") &&
                   successor->isNop && z->IsTrackableLoad() && z->trackedKey == e.trackedKey) {
            if (e.candidate[kModeNop]) {
                keepValue();
                if (!z->hasMode || z->modeText == "NOP") {
                    successor->MarkDropped();
                    z->MarkDropped();
                }
            }
        }
    }
    if (code < 0) std::tie(code, forced) = e.DefaultStackMode();

    if (e.candidate[code]) {
        if (forced && !e.hasMode) e.SetMode(code);
        CRegisterstack_mibo state = std::move(*e.candidate[code]);
        Commit(e, std::move(state));
    } else if (e.CandidateCount() == 0) {
        e.chosen = CRegisterstack_mibo{};
    } else {
        int k = 0;
        while (!e.candidate[k])
            ++k;
        e.SetMode(k);
        CRegisterstack_mibo state = std::move(*e.candidate[k]);
        Commit(e, std::move(state));
    }
    RebuildCandidates();
}

bool CAnweisungStack_mibo::ResolveFirstUnresolved() {
    CAnweisung_mibo* e = nullptr;
    for (auto& entry : m_Pending)
        if (!entry->IsResolved()) {
            e = entry.get();
            break;
        }
    if (!e) return false;
    CAnweisung_mibo* f = e->newer;
    Finalise(*e, f);
    if (f && f->candidatesBuilt && !f->IsResolved())
        if (CAnweisung_mibo* g = f->newer; g && g->IsTrackableLoad()) DropReloadIfOnTop(*g, *f);
    return true;
}

void CAnweisungStack_mibo::DropReloadIfOnTop(CAnweisung_mibo& load, CAnweisung_mibo& p) {
    if (p.IsResolved()) return;
    // As for Commit: X*X needs both loads.
    if (!MayServeReload(p)) return;
    bool any = false;
    for (auto& c : p.candidate)
        any = any || (c && c->TopHolds(load.trackedKey));
    if (!any) return;
    for (auto& c : p.candidate)
        if (c && !c->TopHolds(load.trackedKey)) c.reset();
    if (!load.hasMode || load.modeText == "NOP") load.MarkDropped();
    TryResolve(p, &load);
}

namespace {

ModeSearch_mibo g_ModeSearchForTests = nullptr;

} // namespace

void CAnweisungStack_mibo::SetModeSearchForTests(ModeSearch_mibo search) {
    g_ModeSearchForTests = search;
}

void CAnweisungStack_mibo::OptimiseOldest(bool onlyWhenFull) {
    if (onlyWhenFull && static_cast<int>(m_Pending.size()) < m_SearchDepth + 3) return;
    CAnweisung_mibo* x = nullptr;
    for (auto& e : m_Pending)
        if (!e->IsResolved()) {
            if (e->candidatesBuilt && e->newer) x = e.get();
            break;
        }
    if (!x) return;
    CAnweisung_mibo& y = *x->newer;
    if (y.hasMode) {
        // Nothing to choose for y, so x's choice is all there is to make;
        // waiting would only let the window grow.
        Finalise(*x, &y);
        return;
    }
    x->PruneEqualCandidates();
    const int d = x->DefaultStackMode().first;
    SearchQuestion_mibo question;
    question.candidates = 0;
    for (int i = 0; i < 7; ++i)
        if (x->candidate[i]) question.candidates |= 1u << i;
    question.mayWait = static_cast<int>(m_Pending.size()) < PendingLimit(m_SearchDepth);
    SearchResult_mibo found;
    if (g_ModeSearchForTests) {
        CandidateStates_mibo copies;
        for (int i = 0; i < 7; ++i)
            if (x->candidate[i]) {
                copies[i] = *x->candidate[i];
                copies[i]->ClearComputed();
            }
        PruneEqualStates(copies, d);
        found = g_ModeSearchForTests(y, copies, m_SearchDepth, question);
    } else {
        // The list's own search makes the same starts of the candidates
        // without copying them.
        found = SearchCandidateModes_mibo(y, x->candidate, d, m_SearchDepth, question);
    }
    if (found.best) {
        for (int i = 0; i < 7; ++i)
            if (x->candidate[i] && !((found.best >> i) & 1u)) x->candidate[i].reset();
        RebuildCandidates();
    }
    if (!x->IsResolved()) {
        const bool waitForMore = !found.reachesEnd && x->CandidateCount() > 1 &&
                                 static_cast<int>(m_Pending.size()) < PendingLimit(m_SearchDepth);
        if (!waitForMore) Finalise(*x, &y);
    }
}
