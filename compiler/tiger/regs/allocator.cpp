/*
 * Hands out the registers of four files, XR, YR, J and K, and remembers which values each register
 * still holds so that a later request can reuse it. Operand texts are parsed into a
 * RegisterDescriptor; a request then goes from AllocRegister through FindFreeRegisters, which
 * picks the registers, to TakeRegisters, which marks them and builds their name. Each claim must
 * be balanced by a release, since use counts decide when a register is free. Allocator copies
 * share their FileState objects and part only when one of them writes. MergeState brings two such
 * copies together again at the end of a block.
 */
#include "tiger/regs/allocator.h"

#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "port.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The index is the file number used throughout: 0 and 1 are the compute files, 2 and 3 are J and
// K. Tests such as `file < 2` depend on this order.
const char* const kFileNames[4] = {"XR", "YR", "J", "K"};

// A register number; held far outside 0..31 so that one written in inline
// assembly with any number of digits neither overflows nor matches a register.
int LeadingNumber(std::string_view text) {
    // A register's one or two digits are read here; anything else as the
    // run time's conversion reads it.
    const auto digit = [](size_t i, std::string_view t) {
        // The bounds test comes first, so the digit tests below may look past the end of a short
        // or empty text.
        return i < t.size() && t[i] >= '0' && t[i] <= '9';
    };
    // Text after the number does not matter: "5:4" gives 5 here, because the second character is
    // no digit.
    if (digit(0, text) && !digit(1, text)) return text[0] - '0';
    // The second character must be a digit here, or the line above would have returned. "15" gives
    // 1 * 10 + 5 = 15, while "123" falls through to the clamped conversion.
    if (digit(0, text) && !digit(2, text)) return (text[0] - '0') * 10 + (text[1] - '0');
    return std::clamp(port::Atoi32(text), -1000, 1000);
}

// The files an operand names: X and Y for "R".
int FirstFileOf(const RegisterDescriptor& d) {
    // An operand for both blocks yields 0, the X file. Callers that must reach the Y file as well
    // handle file 1 themselves when isBothBlocks is set.
    if (d.isCompute) return d.isFirstFile || d.isBothBlocks ? 0 : 1;
    return d.isFirstFile ? 2 : 3;
}

// The file a register name's letter names (R: both compute blocks); false
// for a letter that names none.
bool TakeFileLetter(char letter, RegisterDescriptor& d) {
    // Only sets flags and never clears them, so the descriptor must come in fresh. For 'Y' and 'K'
    // isFirstFile keeps its initial value.
    switch (letter) {
    case 'X':
        d.isCompute = d.isFirstFile = 1;
        return true;
    case 'Y':
        d.isCompute = 1;
        return true;
    case 'J':
        d.isFirstFile = 1;
        return true;
    case 'K':
        return true;
    case 'R':
        d.isCompute = d.isBothBlocks = 1;
        return true;
    default:
        return false;
    }
}

// The one-register names the allocator hands out ("XR5", "FYR12", "J3",
// "K17"), read as ParseRegisterName reads them; false for any other text.
bool ParseSingleRegister(std::string_view t, RegisterDescriptor* out) {
    // A leading 'F' is skipped and leaves no trace in the descriptor: "FYR12" and "YR12" parse
    // alike.
    size_t i = !t.empty() && t[0] == 'F' ? 1 : 0;
    // A name starting with 'R' means both blocks and so is not a single register;
    // ParseRegisterName's general path takes it.
    if (i >= t.size() || t[i] == 'R') return false;
    RegisterDescriptor d;
    if (!TakeFileLetter(t[i++], d)) return false;
    if (d.isCompute && (i >= t.size() || t[i++] != 'R')) return false;
    // One or two characters must remain, which rejects "J" and "XR5:4". The index never exceeds
    // the size here, so the unsigned subtraction cannot wrap.
    if (t.size() - i < 1 || t.size() - i > 2) return false;
    int n = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        n = n * 10 + (t[i] - '0');
    }
    // Two digits allow numbers up to 99, so a successful parse does not prove that the register
    // exists. Users of the number check the range themselves.
    d.low = d.high = n;
    d.count = 1;
    *out = d;
    return true;
}

} // namespace

// ---- operand texts ---------------------------------------------------------

void ParseRegisterName(const std::string& operand, RegisterDescriptor* out) {
    // Tries the short form first, since it covers the names given out for single registers.
    // Everything below deals with groups, R names and looser texts. Example: "FXR5:4" is cut to
    // "XR5:4", 'X' selects the file, 'R' is skipped, and the result is high 5, low 4, count 2.
    if (ParseSingleRegister(operand, out)) return;
    const size_t at = operand.find_first_of("JKXYR");
    if (at == std::string::npos) RaiseCompileError(1);
    std::string_view text(operand);
    text.remove_prefix(at);
    if (text.size() < 2) RaiseCompileError(1);
    RegisterDescriptor d;
    TakeFileLetter(text[0], d);
    const bool group = text.find(':', 1) != std::string_view::npos;
    text.remove_prefix(1);
    // Drops what stands between the file letter and the number, such as the 'R' of "XR". At least
    // one character is left for LeadingNumber even when there is no digit at all.
    while (text.size() >= 2 && !std::isdigit(static_cast<unsigned char>(text[0])))
        text.remove_prefix(1);
    if (group) {
        // The higher number is written first, as in "R7:4". A text with the numbers the other way
        // round gives a count below 1, and loops from low to high then do nothing.
        const size_t colon = text.find(':');
        d.high = LeadingNumber(text.substr(0, colon));
        d.low = LeadingNumber(text.substr(colon + 1));
    } else {
        d.low = d.high = LeadingNumber(text);
    }
    d.count = d.high - d.low + 1;
    *out = d;
}

int ParseRegisterFile(const std::string& operand, int* compute, int* firstFile) {
    // The first file letter decides and other characters are passed over, so "FXR5" reports X. 'R'
    // is not a file letter here: "R5" runs to the error below.
    for (char c : operand) {
        switch (c) {
        case 'J':
            *compute = 0, *firstFile = 1;
            return 1;
        case 'K':
            *compute = 0, *firstFile = 0;
            return 1;
        case 'X':
            *compute = 1, *firstFile = 1;
            return 1;
        case 'Y':
            *compute = 1, *firstFile = 0;
            return 1;
        default:
            break;
        }
    }
    // No caller passes a text without a file letter.
    RaiseCompileError(1);
}

// Removes leading characters as long as they belong to the set: "FXR5:4" becomes "R5:4", while
// "J3" stays as it is.
std::string StripRegisterPrefix(std::string operand) {
    size_t n = 0;
    while (n < operand.size() && std::string_view("XYLSBF").find(operand[n]) != std::string_view::npos)
        ++n;
    operand.erase(0, n);
    return operand;
}

// Keeps the file letter, unlike StripRegisterPrefix: "FXR5" becomes "XR5".
std::string StripSizePrefix(std::string operand) {
    size_t n = 0;
    while (n < operand.size() && std::string_view("LSBF").find(operand[n]) != std::string_view::npos)
        ++n;
    operand.erase(0, n);
    return operand;
}

std::string RegisterFileName(const RegisterDescriptor& d) {
    return kFileNames[FirstFileOf(d)];
}

// "XR5:4" gives low "XR4" and high "XR5"; a leading 'F' is lost. The input is fully parsed before
// either output is written, so an output may be the same string as the input.
void SplitRegisterPair(const std::string& pair, std::string* low, std::string* high) {
    RegisterDescriptor d;
    ParseRegisterName(pair, &d);
    if (d.count != 2 || d.isBothBlocks) RaiseCompileError(1);
    const std::string name = RegisterFileName(d);
    *low = name + std::to_string(d.low);
    *high = name + std::to_string(d.high);
}

// "XR7:4" gives the low pair "XR5:4" and the high pair "XR7:6". Operands for both blocks are
// refused because the result can name only one file.
void SplitRegisterQuad(const std::string& quad, std::string* lowPair, std::string* highPair) {
    RegisterDescriptor d;
    ParseRegisterName(quad, &d);
    if (d.count != 4 || d.isBothBlocks) RaiseCompileError(1);
    const std::string name = RegisterFileName(d);
    *lowPair = name + std::to_string(d.low + 1) + ":" + std::to_string(d.low);
    *highPair = name + std::to_string(d.high) + ":" + std::to_string(d.low + 2);
}

void SplitRegisterGroup(const std::string& quad, std::string* r0, std::string* r1, std::string* r2,
                        std::string* r3) {
    // r0 and r2 hold the two pairs for a moment. They are copied before being split, as the next
    // calls overwrite them. "J3:0" ends as J0, J1, J2, J3.
    SplitRegisterQuad(quad, r0, r2);
    std::string lowPair = *r0, highPair = *r2;
    SplitRegisterPair(lowPair, r0, r1);
    SplitRegisterPair(highPair, r2, r3);
}

int IsSameRegister(std::string a, std::string b) {
    if (!a.empty() && a[0] == 'F') a.erase(0, 1);
    if (!b.empty() && b[0] == 'F') b.erase(0, 1);
    RegisterDescriptor da, db;
    ParseRegisterName(a, &da);
    ParseRegisterName(b, &db);
    if (da.isBothBlocks || db.isBothBlocks) RaiseCompileError(1);
    if (da.isCompute != db.isCompute || da.isFirstFile != db.isFirstFile) return 0;
    // One operand must lie wholly within the other; equality is not required. "XR5:4" and "XR4"
    // count as the same, but "XR6:5" and "XR5:4" do not, although both contain XR5.
    const bool bInA = db.low >= da.low && db.high <= da.high;
    const bool aInB = da.low >= db.low && da.high <= db.high;
    return bInA || aInB ? 1 : 0;
}

// ---- construction and whole-allocator state --------------------------------

CRegisterBelegung_tiger::CRegisterBelegung_tiger() {
    NewFiles();
}

CRegisterBelegung_tiger::CRegisterBelegung_tiger(int wholeFiles, int alternateWindow)
    : m_WholeFiles(wholeFiles), m_AlternateWindow(alternateWindow) {
    NewFiles();
    // The fixed limits apply when alternateWindow is 0, or when it is set and wholeFiles is 0.
    // With both set, the limits keep the members' initial values.
    if (alternateWindow == 0) {
        m_XYLow = 0, m_XYHigh = 15, m_JKLow = 16, m_JKHigh = 30;
    } else if (wholeFiles == 0) {
        m_XYLow = 12, m_XYHigh = 31, m_JKLow = 0, m_JKHigh = 15;
    }
}

// Costs four pointer copies: the register files are shared until one side writes. The caching mode
// is not taken over; a copy starts with caching enabled.
CRegisterBelegung_tiger::CRegisterBelegung_tiger(const CRegisterBelegung_tiger& other)
    : m_RegisterVariables(other.m_RegisterVariables), m_CjmpCount(other.m_CjmpCount),
      m_WholeFiles(other.m_WholeFiles), m_AlternateWindow(other.m_AlternateWindow), m_CachingDisabled(0),
      m_XYLow(other.m_XYLow), m_XYHigh(other.m_XYHigh), m_JKLow(other.m_JKLow), m_JKHigh(other.m_JKHigh),
      m_LoopDepth(other.m_LoopDepth), m_LoopTolerant(other.m_LoopTolerant) {
    ShareFiles(other);
}

CRegisterBelegung_tiger::~CRegisterBelegung_tiger() {
    ReleaseFiles();
}

void CRegisterBelegung_tiger::NewFiles() {
    for (FileState*& f : m_State)
        f = new FileState;
}

// Overwrites the pointers without releasing the files held before, so the caller must have none or
// must have saved them, as RestoreState does.
void CRegisterBelegung_tiger::ShareFiles(const CRegisterBelegung_tiger& other) {
    for (size_t f = 0; f < m_State.size(); ++f) {
        m_State[f] = other.m_State[f];
        ++m_State[f]->sharers;
    }
}

void CRegisterBelegung_tiger::ReleaseFiles() {
    for (FileState*& f : m_State) {
        // The last holder deletes the file. Clearing the pointer afterwards makes a second call
        // harmless.
        if (f && --f->sharers == 0) delete f;
        f = nullptr;
    }
}

// Gives this allocator a private copy of a shared file. There must be another holder: the old file
// only loses one count and is not deleted here. References to the old file obtained earlier do not
// see writes to the new one.
CRegisterBelegung_tiger::FileState& CRegisterBelegung_tiger::Unshare(int file) {
    FileState*& f = m_State[static_cast<size_t>(file)];
    auto* own = new FileState(*f);
    own->sharers = 1;
    --f->sharers;
    f = own;
    return *own;
}

void CRegisterBelegung_tiger::RestoreState(const CRegisterBelegung_tiger& saved) {
    // Restoring from itself would count the shared files up and down for nothing; the assignments
    // below then change nothing.
    if (&saved != this) {
        // The saved files first: a file both hold must not drop to no holder.
        std::array<FileState*, 4> old = m_State;
        ShareFiles(saved);
        for (FileState* f : old)
            if (--f->sharers == 0) delete f;
    }
    m_RegisterVariables = saved.m_RegisterVariables;
    m_CjmpCount = saved.m_CjmpCount;
    m_WholeFiles = saved.m_WholeFiles;
    m_AlternateWindow = saved.m_AlternateWindow;
    // Whether values are cached is the mode of whoever compiles now (a copy
    // never keeps it): a compile-time test stays one after a retry.
    m_XYLow = saved.m_XYLow, m_XYHigh = saved.m_XYHigh, m_JKLow = saved.m_JKLow, m_JKHigh = saved.m_JKHigh;
    m_LoopDepth = saved.m_LoopDepth;
    m_LoopTolerant = saved.m_LoopTolerant;
}

// Differs from RestoreState in the caching mode, which is set to enabled instead of being left
// alone.
void CRegisterBelegung_tiger::CopyFrom(const CRegisterBelegung_tiger& other) {
    RestoreState(other);
    m_CachingDisabled = 0;
}

// Derives the search index anew from the registers' slots. The `taken` mask is left alone because
// it follows from use, not from held values.
void CRegisterBelegung_tiger::RebuildIndex() {
    for (int file = 0; file < 4; ++file) {
        FileState& f = Own(file);
        f.keySlots = {};
        f.indexedSlots = 0;
        f.valueBits = f.secondBits = 0;
        for (int n = 0; n < 32; ++n)
            IndexSlots(file, n, true);
    }
}

// Joins the states at the end of two paths. A value survives only if the register holds it on
// both, since later code cannot know which path ran. Use counts and locks must agree, and `used`
// marks are united.
void CRegisterBelegung_tiger::MergeState(CRegisterBelegung_tiger* other) {
    m_WholeFiles = other->m_WholeFiles;
    m_AlternateWindow = other->m_AlternateWindow;
    m_XYLow = other->m_XYLow, m_XYHigh = other->m_XYHigh;
    m_JKLow = other->m_JKLow, m_JKHigh = other->m_JKHigh;
    if (m_CjmpCount != other->m_CjmpCount) RaiseCompileError(1);
    for (int file = 0; file < 4; ++file) {
        // A file both still share is unchanged since the block opened.
        if (m_State[static_cast<size_t>(file)] == other->m_State[static_cast<size_t>(file)]) continue;
        const FileState& theirs = other->State(file);
        // Compared before Own is called, so that a file with equal contents need not be copied
        // just to find nothing to merge.
        if (std::memcmp(&State(file).regs, &theirs.regs, sizeof(FileState::regs)) == 0) continue;
        // Taken once: SlotEdit below finds this same file owned.
        FileState& mine = Own(file);
        for (int n = 0; n < Tracked(file); ++n) {
            Register& a = mine.regs[static_cast<size_t>(n)];
            const Register& b = theirs.regs[static_cast<size_t>(n)];
            // Most registers are untouched since the block opened: the copy
            // is the same bytes, padding too.
            if (std::memcmp(&a, &b, sizeof(Register)) == 0) continue;
            if (a.inUse != b.inUse || a.useCount != b.useCount || a.locked != b.locked) RaiseCompileError(1);
            a.used = a.used || b.used;
            // With equal values only the age can differ; the later stamp wins, so that the value
            // counts as recently used on either path.
            if (a.value == b.value && a.second == b.second) {
                if (a.value.valid && b.stamp > a.stamp) a.stamp = b.stamp;
                continue;
            }
            SlotEdit edit(*this, file, n);
            // Traced with P, Q, S: (P,Q) against (P,S) keeps P; (P,Q) against (Q,S) moves Q to the
            // first slot; (P,Q) against (Q,P) keeps both; (P,Q) against (S,P) keeps P; with
            // nothing in common both slots are emptied.
            if (a.value == b.value) {
                if (!(a.second == b.second)) EmptySlot(a.second, false);
            } else if (a.second == b.value) {
                if (!(a.value == b.second)) {
                    a.value = a.second;
                    EmptySlot(a.second, false);
                }
            } else if (a.value == b.second) {
                EmptySlot(a.second, false);
            } else {
                EmptySlot(a.value, false);
                EmptySlot(a.second, false);
            }
            if (a.value.valid && b.stamp > a.stamp) a.stamp = b.stamp;
        }
    }
}

// Frees all registers and forgets their values, but leaves the `used` and `locked` marks.
// Registers used before a reset therefore still appear in ListUsedRegisters. The index masks must
// be cleared together with the slots they describe.
void CRegisterBelegung_tiger::Reset() {
    m_CjmpCount = 0;
    for (int file = 0; file < 4; ++file) {
        FileState& f = Own(file);
        for (Register& r : f.regs) {
            r.inUse = 0;
            r.useCount = 0;
            EmptySlot(r.value, true);
            EmptySlot(r.second, true);
            r.stamp = -1;
        }
        f.keySlots = {};
        f.indexedSlots = 0;
        f.valueBits = f.secondBits = 0;
        f.taken = 0;
    }
}

void CRegisterBelegung_tiger::EnterLoop() {
    ++m_LoopDepth;
    // The loop's start is reached again from the end of its body, where a register may hold
    // something else. Values cached before the loop therefore cannot be relied on inside it.
    InvalidateCachedValues();
}

void CRegisterBelegung_tiger::LeaveLoop() {
    // A leave without a matching enter raises an error, unless the allocator is loop tolerant;
    // then the depth stays at 0.
    if (--m_LoopDepth < 0) {
        if (!m_LoopTolerant) RaiseCompileError(1);
        m_LoopDepth = 0;
    }
}

namespace {
const char* const kSystemRegisters[] = {"J28", "J29", "J30",  "K28",  "K29",  "K30",
                                        "J0",  "K0",  "YR30", "YR31", "XR31", "XR30"};
}

// Goes through ReserveRegister, so these registers are in use but not marked `used`. Each call
// adds one to the use counts and needs its own ReleaseSystemRegisters call, which raises an error
// on a count of 0.
void CRegisterBelegung_tiger::ReserveSystemRegisters() {
    for (const char* r : kSystemRegisters)
        ReserveRegister(r);
}

void CRegisterBelegung_tiger::ReleaseSystemRegisters() {
    for (const char* r : kSystemRegisters)
        ReleaseRegister(r);
}

void CRegisterBelegung_tiger::MergeUsedRegisters(CRegisterBelegung_tiger* other) {
    // A zero count in the other allocator leaves this one's count standing; a positive one
    // replaces it and is not added.
    if (other->m_CjmpCount > 0) m_CjmpCount = other->m_CjmpCount;
    for (int file = 0; file < 4; ++file)
        for (int n = 0; n < Tracked(file); ++n)
            if (other->At(file, n).used && !At(file, n).used) Reg(file, n).used = 1;
}

int CRegisterBelegung_tiger::IsRegisterGroupUsed(int compute, int firstFile, int first) const {
    const int file = FileIndex(compute, firstFile);
    // All four registers must be tracked. With 31 registers in J and K, the highest valid start
    // there is 27.
    if (first < 0 || first + 3 >= Tracked(file)) RaiseCompileError(1);
    for (int n = first; n < first + 4; ++n)
        if (At(file, n).used) return 1;
    return 0;
}

void ReplaceAllocatorInOpenBlock(CRegisterBelegung_tiger* oldAllocator,
                                 CRegisterBelegung_tiger* newAllocator) {
    // Only the front entry is looked at, and only if it is the replaced allocator; otherwise the
    // open block would go on using the old pointer.
    if (!g_SelectAllocators_tiger.empty() && g_SelectAllocators_tiger.front() == oldAllocator)
        g_SelectAllocators_tiger.front() = newAllocator;
}

// ---- allocation ------------------------------------------------------------

bool CRegisterBelegung_tiger::RestHolds(int file, int n, int width, int id, int type) const {
    // Checks the registers after the first, each of which may hold the key in either slot. For a
    // width of 1 the loop does not run and the answer is true.
    for (int k = n + 1; k < n + width; ++k) {
        const Register& x = At(file, k);
        if (!(x.value.valid && x.value.id == id && x.value.type == type) &&
            !(x.second.valid && x.second.id == id && x.second.type == type))
            return false;
    }
    return true;
}

bool CRegisterBelegung_tiger::ReuseAllowed(int file, int n, int width) const {
    // A single register may be reused only if that does not break up one of the last free pairs:
    // at least three must be free, or its partner must be taken already. Pairs and quads are not
    // restricted.
    return width != 1 || FreePairsIn(file) >= 3 || PartnerTaken(file, n);
}

// Tries to reuse registers that hold the key, then looks for free ones in order of falling
// preference, and raises an error if none is left. `reused` is written only when a key is given.
int CRegisterBelegung_tiger::FindFreeRegisters(std::string* result, int compute, int firstFile, int width,
                                               int type, const std::string* key, int keyId, int* reused) {
    if (width != 1 && width != 2 && width != 4) RaiseCompileError(1);
    const int file = FileIndex(compute, firstFile);
    int lo = 0, hi = 0;
    Window(file, lo, hi);
    // A key first interned by InvalidateAliases below is held by no slot:
    // -1 stands for it as well.
    const int id = keyId;
    auto take = [&](int r) {
        *result = TakeRegisters(compute, firstFile, width, r, id);
        return 1;
    };

    if (key && !key->empty()) {
        // The registers holding the key, lowest first, slot 1 before slot 2.
        for (uint64_t held = id > 0 ? State(file).keySlots[Bucket(id)] & WindowSlots(lo, hi) : 0; held;
             held &= held - 1) {
            // Each register has two neighbouring bits in the mask, the even one for its first slot
            // and the odd one for its second. Bit 9 is thus register 4, slot 2.
            const int bit = std::countr_zero(held), r = bit >> 1;
            if ((r - lo) % width != 0 || !GroupFits(file, r, width)) continue;
            const Register& reg = At(file, r);
            const Slot& s = bit & 1 ? reg.second : reg.value;
            // The bucket bit is only a hint, so the id is compared again, and the type must match
            // too. A group is reused only if its other registers hold the same key.
            if (s.valid && s.id == id && s.type == type && RestHolds(file, r, width, id, type) &&
                ReuseAllowed(file, r, width)) {
                if (reused) *reused = 1;
                return take(r);
            }
        }
        // Reached only when no register could be reused.
        if ((*key)[0] == '@') id >= 0 ? InvalidateAliasesOf(id) : InvalidateAliases(*key);
    }
    if (key && reused) *reused = 0;

    // Only a single register asks for it.
    const bool manyPairs = width == 1 && FreePairsIn(file) >= 3;
    // Read after the alias step above, so that the masks show the slots as that step left them.
    const FileState& state = State(file);
    const uint32_t taken = state.taken, valued = state.valueBits, secondValued = state.secondBits;
    // The group starts: from lo in steps of width, up to hi, the group inside the file.
    const int last = std::min(hi, Tracked(file) - width);
    // The masks pick each, every second or every fourth bit, moved to line up with lo. With a
    // window of 12 to 31 and width 4, the last start is 28 and the starts are 12, 16, 20, 24 and
    // 28.
    const uint32_t stride = width == 1 ? ~uint32_t{0} : width == 2 ? 0x55555555u : 0x11111111u;
    const uint32_t starts = WindowBits(lo, last) & (stride << (lo % width));
    // The starts whose whole group is clear in `busy`.
    auto clearGroups = [&](uint32_t busy) {
        // Bit n survives if bits n to n + width - 1 are all clear. With only register 2 busy and
        // width 2, start 2 drops out and start 0 stays; with width 4 start 0 drops out as well.
        uint32_t ok = ~busy;
        for (int i = 1; i < width; ++i)
            ok &= ~busy >> i;
        return ok & starts;
    };
    // Registers whose partner (n ^ 1, tracked) is taken.
    const uint32_t trackedTaken = taken & (file < 2 ? ~uint32_t{0} : ~uint32_t{0} >> 1);
    // Swaps neighbouring bits: taken register 4 sets bit 5, and taken register 5 sets bit 4.
    const uint32_t partnerTaken = ((trackedTaken & 0x55555555u) << 1) | ((trackedTaken >> 1) & 0x55555555u);
    auto lowest = [](uint32_t bits) { return bits ? std::countr_zero(bits) : -1; };
    const int stamp = g_TigerLineStamp;
    // Steps 2 to 5: registers without a value first, single ones next to a taken partner before pairs.
    for (bool bothSlots : {true, false}) {
        // The first pass wants both slots empty, the second accepts a register whose second slot
        // alone is filled. If only register 4 is taken and no values are held, a single request
        // gets 5 rather than 0, which keeps the pair 0 and 1 whole.
        const uint32_t free = clearGroups(taken | valued | (bothSlots ? secondValued : 0));
        if (width == 1)
            if (int r = lowest(free & partnerTaken); r >= 0) return take(r);
        if (width != 1 || manyPairs)
            if (int r = lowest(free); r >= 0) return take(r);
    }
    const uint32_t allFree = clearGroups(taken);
    // Steps 6 and 7: the oldest value, never one stamped in this line.
    auto oldest = [&](uint32_t candidates) {
        // For a group only the first register's stamp counts. On equal stamps the lower number
        // wins, because the comparison is strict and the scan goes upwards.
        int best = -1;
        for (; candidates; candidates &= candidates - 1) {
            const int r = std::countr_zero(candidates);
            const int s = At(file, r).stamp;
            if (s < stamp && (best < 0 || s < At(file, best).stamp)) best = r;
        }
        return best;
    };
    if (width == 1)
        if (int r = oldest(allFree & partnerTaken); r >= 0) return take(r);
    if (int r = oldest(allFree); r >= 0) return take(r);
    // Steps 8 and 9: whatever is free.
    if (width == 1)
        if (int r = lowest(allFree & partnerTaken); r >= 0) return take(r);
    if (int r = lowest(allFree); r >= 0) return take(r);
    RaiseCompileError(1);
}

// Takes one more use of each register and returns the name without 'X' or 'Y', for example "R5:4"
// or "J3". A slot holding `id` is kept and becomes the first; other values are dropped, as the new
// owner may overwrite the register.
std::string CRegisterBelegung_tiger::TakeRegisters(int compute, int firstFile, int width, int low, int id) {
    const int file = FileIndex(compute, firstFile);
    for (int i = low; i < low + width; ++i) {
        SlotEdit edit(*this, file, i);
        Register& r = Reg(file, i);
        r.used = 1;
        SetInUse(r, file, i, 1);
        ++r.useCount;
        if (r.value.id == id) {
            r.stamp = g_TigerLineStamp;
            EmptySlot(r.second, false);
        } else if (r.second.id == id) {
            PromoteSecond(r, false);
            r.stamp = g_TigerLineStamp;
        } else {
            EmptySlot(r.value, false);
            EmptySlot(r.second, false);
        }
    }
    const int high = low + width - 1;
    const char letter = compute ? 'R' : (firstFile ? 'J' : 'K');
    if (low < 0 || high > 99) {
        std::string text(1, letter);
        text += std::to_string(high);
        if (width > 1) text += ":" + std::to_string(low);
        return text;
    }
    // The name is written in place: it is made for every register taken.
    char text[8];
    // The longest text is a letter, two digits, a colon and two digits, six characters in all; the
    // branch above has dealt with numbers over 99.
    size_t length = 0;
    text[length++] = letter;
    auto number = [&](int n) {
        if (n >= 10) text[length++] = static_cast<char>('0' + n / 10);
        text[length++] = static_cast<char>('0' + n % 10);
    };
    number(high);
    if (width > 1) {
        text[length++] = ':';
        number(low);
    }
    return std::string(text, length);
}

int CRegisterBelegung_tiger::AllocRegister(std::string* result, int compute, int firstFile, int type,
                                           const char* variable, int* reused) {
    if (!variable) return AllocRegisterFor(result, compute, firstFile, type, nullptr, reused);
    const std::string text(variable);
    return AllocRegisterFor(result, compute, firstFile, type, &text, reused);
}

int CRegisterBelegung_tiger::AllocRegisterFor(std::string* result, int compute, int firstFile, int type,
                                              const std::string* variable, int* reused) {
    std::string key;
    const std::string* keyPtr = nullptr;
    int id = -1;
    if (variable) {
        id = ReferenceKey(*variable, type, false, &key);
        keyPtr = id >= 0 ? &KeyText(id) : &key;
    }
    // Without a variable there is nothing to reuse, and the caller's flag is not touched.
    int* reusedPtr = variable ? reused : nullptr;
    int width = 1;
    bool floatPrefix = false;
    // The type sets the width and the permitted files: 3, 5 and 10 take one register, 7 and 8 a
    // pair, 100 a quad. Types 5, 7 and 100 need a compute file, type 10 needs J or K.
    switch (type) {
    case 3:
        break;
    case 5:
        if (!compute) RaiseCompileError(1);
        floatPrefix = true;
        break;
    case 7:
        if (!compute) RaiseCompileError(1);
        width = 2, floatPrefix = true;
        break;
    case 8:
        width = 2;
        break;
    case 10:
        if (compute) RaiseCompileError(1);
        break;
    case 100:
        if (!compute) RaiseCompileError(1);
        width = 4;
        break;
    default:
        RaiseCompileError(1);
    }
    // `variable` is in `key` by now, so the result may be its buffer.
    FindFreeRegisters(result, compute, firstFile, width, type, keyPtr, id, reusedPtr);
    // TakeRegisters left out the block letter. Type 7 in the first file with registers 4 and 5
    // turns "R5:4" into "FXR5:4".
    if (compute) result->insert(0, floatPrefix ? (firstFile ? "FX" : "FY") : (firstFile ? "X" : "Y"));
    return 1;
}

#define TARVO_TIGER_FIND(name, compute, first, width)                                                        \
    int CRegisterBelegung_tiger::name(std::string* r, int type, const std::string* key, int* reused) {       \
        return FindFreeRegisters(r, compute, first, width, type, key, reused);                               \
    }
// The three numbers are compute, first file and width. J and K have no quad entry here;
// FindFreeIaluQuad serves them, without a key and thus without reuse.
TARVO_TIGER_FIND(FindFreeXRegister, 1, 1, 1)
TARVO_TIGER_FIND(FindFreeXPair, 1, 1, 2)
TARVO_TIGER_FIND(FindFreeXQuad, 1, 1, 4)
TARVO_TIGER_FIND(FindFreeYRegister, 1, 0, 1)
TARVO_TIGER_FIND(FindFreeYPair, 1, 0, 2)
TARVO_TIGER_FIND(FindFreeYQuad, 1, 0, 4)
TARVO_TIGER_FIND(FindFreeJRegister, 0, 1, 1)
TARVO_TIGER_FIND(FindFreeJPair, 0, 1, 2)
TARVO_TIGER_FIND(FindFreeKRegister, 0, 0, 1)
TARVO_TIGER_FIND(FindFreeKPair, 0, 0, 2)
#undef TARVO_TIGER_FIND

int CRegisterBelegung_tiger::FindFreeIaluQuad(std::string* r, int type, int firstFile) {
    return FindFreeRegisters(r, 0, firstFile, 4, type, nullptr, nullptr);
}

void CRegisterBelegung_tiger::ForEachNamed(const RegisterDescriptor& d, const std::string&,
                                           bool allowIaluGroup,
                                           void (CRegisterBelegung_tiger::*fn)(int file, int number)) {
    // Groups in J and K are accepted for a release only; claiming or reserving one raises an
    // error.
    if (!d.isCompute && d.count > 1 && !allowIaluGroup) RaiseCompileError(1);
    const int first = FirstFileOf(d);
    for (int n = d.low; n <= d.high; ++n) {
        (this->*fn)(first, n);
        // For both blocks `first` is file 0, so the Y register is handled here. "R5:4" visits XR4,
        // YR4, XR5 and YR5.
        if (d.isBothBlocks) (this->*fn)(1, n);
    }
}

void CRegisterBelegung_tiger::ReleaseOne(int file, int n) {
    if (n < 0 || n >= Tracked(file)) RaiseCompileError(1);
    Register& r = Reg(file, n);
    if (r.useCount == 0) RaiseCompileError(1);
    // Only the last release frees the register. Its cached values and stamp stay, which lets
    // FindFreeRegisters find it again by key.
    if (--r.useCount == 0) SetInUse(r, file, n, 0);
}

// Adds a use to a given register without searching. Its cached values are left in place, unlike in
// TakeRegisters.
void CRegisterBelegung_tiger::ClaimOne(int file, int n) {
    if (n < 0 || n >= Tracked(file)) RaiseCompileError(1);
    Register& r = Reg(file, n);
    SetInUse(r, file, n, 1);
    r.used = 1;
    ++r.useCount;
    r.stamp = g_TigerLineStamp;
}

// Leaves `used` alone, unlike ClaimOne, so a reservation by itself does not put the register into
// ListUsedRegisters.
void CRegisterBelegung_tiger::ReserveOne(int file, int n) {
    if (n < 0 || n > 31) RaiseCompileError(1);
    Register& r = Reg(file, n);
    SetInUse(r, file, n, 1);
    ++r.useCount;
    r.stamp = g_TigerLineStamp;
}

void CRegisterBelegung_tiger::ReleaseRegister(const std::string& operand) {
    RegisterDescriptor d;
    if (ParseSingleRegister(operand, &d)) {
        ReleaseOne(FirstFileOf(d), d.low);
        return;
    }
    // Must be tested before the letter search: "CJMP" contains a 'J' and would otherwise be taken
    // for a J register.
    if (operand == "CJMP") {
        // A release without its reservation is a generator fault.
        if (m_CjmpCount == 0) RaiseCompileError(1);
        --m_CjmpCount;
        return;
    }
    const size_t at = operand.find_first_of("JKXYR");
    // An operand without a file letter, or with nothing after it, names no register and is ignored
    // without an error.
    if (at == std::string::npos || at + 1 >= operand.size()) return;
    ParseRegisterName(operand, &d);
    ForEachNamed(d, operand, true, &CRegisterBelegung_tiger::ReleaseOne);
}

void CRegisterBelegung_tiger::ClaimRegister(const std::string& operand) {
    RegisterDescriptor d;
    if (ParseSingleRegister(operand, &d)) {
        ClaimOne(FirstFileOf(d), d.low);
        return;
    }
    const size_t at = operand.find_first_of("JKXYR");
    if (at == std::string::npos || at + 1 >= operand.size()) return;
    ParseRegisterName(operand, &d);
    ForEachNamed(d, operand, false, &CRegisterBelegung_tiger::ClaimOne);
}

void CRegisterBelegung_tiger::ReserveRegister(const std::string& operand) {
    const size_t at = operand.find_first_of("JKXYR");
    if (at == std::string::npos || at + 1 >= operand.size()) return;
    RegisterDescriptor d;
    ParseRegisterName(operand, &d);
    ForEachNamed(d, operand, false, &CRegisterBelegung_tiger::ReserveOne);
}

int CRegisterBelegung_tiger::CountFreeQuads(int compute, int firstFile) const {
    const int file = FileIndex(compute, firstFile);
    int lo = 0, hi = 0, count = 0;
    Window(file, lo, hi);
    for (int n = lo; n < hi - 3; n += 4)
        count += IsFree(file, n) && IsFree(file, n + 1) && IsFree(file, n + 2) && IsFree(file, n + 3);
    return count;
}

int CRegisterBelegung_tiger::CountRegistersWithoutValue(int compute, int firstFile) const {
    const int file = FileIndex(compute, firstFile);
    int lo = 0, hi = 0, count = 0;
    Window(file, lo, hi);
    // Looks at the first slot only; whether the register is in use plays no part.
    for (int n = lo; n <= hi; ++n)
        count += !At(file, n).value.valid;
    return count;
}

// Only names a register that the operands do not mention; it neither checks use nor takes it. Both
// sets of limits below leave out all of kSystemRegisters.
std::string CRegisterBelegung_tiger::PickRegisterOutside(const std::string* operands, int count, int compute,
                                                         int firstFile, int type) const {
    int lo = 0, hi = 0;
    if (m_AlternateWindow)
        compute ? (lo = 0, hi = 29) : (lo = 1, hi = 27);
    else
        compute ? (lo = 0, hi = 14) : (lo = 16, hi = 27);
    std::array<bool, 32> candidate{};
    for (int n = lo; n <= hi; ++n)
        candidate[n] = true;
    for (int i = 0; i < count; ++i) {
        RegisterDescriptor d;
        ParseRegisterName(operands[i], &d);
        if (d.isCompute != compute || d.isFirstFile != firstFile) continue;
        // Parsed numbers can lie anywhere from -1000 to 1000, so both ends are cut to the array's
        // range.
        for (int n = std::max(d.low, 0); n <= d.high && n < 32; ++n)
            candidate[n] = false;
    }
    const std::string name = kFileNames[FileIndex(compute, firstFile)];
    if (type == 3 || type == 5) {
        if (type == 5 && !compute) RaiseCompileError(1);
        for (int n = 0; n < 32; ++n)
            if (candidate[n]) return (type == 5 ? "F" : "") + name + std::to_string(n);
    } else if (type == 6 || type == 7) {
        if (!compute) RaiseCompileError(1);
        // Pairs start at even numbers. If the operands are XR0 and XR2, the pairs 0 and 2 are
        // ruled out and the result is "FXR5:4".
        for (int n = 0; n + 1 < 32; n += 2)
            if (candidate[n] && candidate[n + 1])
                return "F" + name + std::to_string(n + 1) + ":" + std::to_string(n);
    }
    RaiseCompileError(1);
}

int CRegisterBelegung_tiger::IsRegisterInUse(const std::string& operand) const {
    RegisterDescriptor d;
    ParseRegisterName(operand, &d);
    const int file = FirstFileOf(d);
    // Numbers outside the tracked range are skipped here, whereas MarkRegistersUsed raises an
    // error for them.
    for (int n = d.low; n <= d.high; ++n)
        if (n >= 0 && n < Tracked(file) && At(file, n).inUse) return 1;
    return 0;
}

void CRegisterBelegung_tiger::MarkRegistersUsed(const std::vector<std::string>* operands) {
    for (const std::string& text : *operands) {
        RegisterDescriptor d;
        ParseRegisterName(text, &d);
        const int file = FirstFileOf(d);
        for (int n = d.low; n <= d.high; ++n) {
            if (n < 0 || n >= Tracked(file)) RaiseCompileError(1);
            // Reading first avoids write access, and with it a possible copy of a shared file,
            // when the mark is already set.
            if (!At(file, n).used) Reg(file, n).used = 1;
            if (d.isBothBlocks && !At(1, n).used) Reg(1, n).used = 1;
        }
    }
}

// Appends to `out` without clearing it. Only registers inside the current windows are listed, X
// and Y in turn by rising number, then J and K likewise.
void CRegisterBelegung_tiger::ListUsedRegisters(std::vector<std::string>* out) const {
    for (int n = m_XYLow; n <= m_XYHigh; ++n) {
        if (At(0, n).used) out->push_back("XR" + std::to_string(n));
        if (At(1, n).used) out->push_back("YR" + std::to_string(n));
    }
    for (int n = m_JKLow; n <= m_JKHigh; ++n) {
        if (At(2, n).used) out->push_back("J" + std::to_string(n));
        if (At(3, n).used) out->push_back("K" + std::to_string(n));
    }
}

// ---- regs_state ------------------------------------------------------------

void InstallAllocator_tiger(std::unique_ptr<CRegisterBelegung_tiger> allocator) {
    // The assignment destroys the allocator that was live before, so the plain pointer must be
    // renewed right after it. The unique_ptr owns the object and the plain pointer only refers to
    // it.
    g_RegsState_tiger.live = std::move(allocator);
    g_TigerRegisterAllocator = g_RegsState_tiger.live.get();
}

std::unique_ptr<CRegisterBelegung_tiger> TakeLiveAllocator_tiger() {
    // Ownership passes to the caller, who may destroy the allocator at any time; the plain pointer
    // is cleared so that it cannot outlive the object.
    g_TigerRegisterAllocator = nullptr;
    return std::move(g_RegsState_tiger.live);
}
