// The TigerSHARC register allocator of one piece of code: which registers of
// the four files (X, Y compute blocks; J, K integer ALUs) are taken, which
// the piece has used (the context routines save those), and which variable
// values the registers still hold.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RegisterDescriptor {
    int isCompute = 0;
    int isFirstFile = 0;
    int isBothBlocks = 0;
    int low = 0;
    int high = 0;
    int count = 0;
};

class CRegisterBelegung_tiger {
public:
    CRegisterBelegung_tiger();
    CRegisterBelegung_tiger(int wholeFiles, int alternateWindow);
    CRegisterBelegung_tiger(const CRegisterBelegung_tiger& other);
    CRegisterBelegung_tiger& operator=(const CRegisterBelegung_tiger&) = delete;
    virtual ~CRegisterBelegung_tiger();
    // Back to the state of `saved`, a copy taken earlier, in place: whatever
    // refers to this allocator keeps referring to it.
    void RestoreState(const CRegisterBelegung_tiger& saved);
    // Becomes what the copy constructor would make of `other`, in the
    // buffers this allocator already has.
    void CopyFrom(const CRegisterBelegung_tiger& other);

    // ---- state of the whole allocator ----
    void MergeState(CRegisterBelegung_tiger* other);
    void Reset();
    void EnterLoop();
    void LeaveLoop();
    void SetLoopTolerant(int flag) { m_LoopTolerant = flag; }
    void ReserveSystemRegisters();
    void ReleaseSystemRegisters();
    void ReserveCjmp() { ++m_CjmpCount; }
    int IsCjmpReserved() const { return m_CjmpCount > 0 ? 1 : 0; }
    void MergeUsedRegisters(CRegisterBelegung_tiger* other);
    int IsRegisterGroupUsed(int compute, int firstFile, int first) const;

    // ---- allocation ----
    int AllocRegister(std::string* result, int compute, int firstFile, int type, const char* variable,
                      int* reused);
    // The same for a variable the caller holds as a string: no copy of it is made.
    int AllocRegisterFor(std::string* result, int compute, int firstFile, int type,
                         const std::string* variable, int* reused);
    int FindFreeRegisters(std::string* result, int compute, int firstFile, int width, int type,
                          const std::string* key, int* reused) {
        return FindFreeRegisters(result, compute, firstFile, width, type, key, key ? FindKey(*key) : -1,
                                 reused);
    }
    int FindFreeXRegister(std::string* r, int type, const std::string* key, int* reused);
    int FindFreeXPair(std::string* r, int type, const std::string* key, int* reused);
    int FindFreeXQuad(std::string* r, int type, const std::string* key, int* reused);
    int FindFreeYRegister(std::string* r, int type, const std::string* key, int* reused);
    int FindFreeYPair(std::string* r, int type, const std::string* key, int* reused);
    int FindFreeYQuad(std::string* r, int type, const std::string* key, int* reused);
    int FindFreeJRegister(std::string* r, int type, const std::string* key, int* reused);
    int FindFreeJPair(std::string* r, int type, const std::string* key, int* reused);
    int FindFreeKRegister(std::string* r, int type, const std::string* key, int* reused);
    int FindFreeKPair(std::string* r, int type, const std::string* key, int* reused);
    int FindFreeIaluQuad(std::string* r, int type, int firstFile);
    // keyId: the number of the key the registers are taken for, -1 for none.
    std::string TakeRegisters(int compute, int firstFile, int width, int low, int keyId);
    void ReleaseRegister(const std::string& operand);
    void ClaimRegister(const std::string& operand);
    void ClaimRegisterFromText(const std::string& operand) { ClaimRegister(operand); }
    void ReserveRegister(const std::string& operand);
    int CountFreeRegisters(int compute, int firstFile) const;
    int CountFreePairs(int compute, int firstFile) const;
    int CountFreeQuads(int compute, int firstFile) const;
    int CountRegistersWithoutValue(int compute, int firstFile) const;
    std::string PickRegisterOutside(const std::string* operands, int count, int compute, int firstFile,
                                    int type) const;
    int IsRegisterInUse(const std::string& operand) const;
    void MarkRegistersUsed(const std::vector<std::string>* operands);
    void ListUsedRegisters(std::vector<std::string>* out) const;

    // ---- saving around run-time calls ----
    void SaveRegistersAroundCall(const std::string* changed, int count, std::string* saveCode,
                                 std::string* restoreCode, const std::string& result);
    void SpillRegistersToStack(const std::string* registers, int count, std::string* saveCode,
                               std::string* restoreCode);

    // ---- value cache ----
    int FindCachedVariable(const std::string& reference, int type);
    void SetRegisterValue(const std::string& reference, const std::string& registerOperand, int type);
    void SetRegisterSecondValue(const std::string& reference, const std::string& registerOperand, int type);
    void SetCachingDisabled(int flag) { m_CachingDisabled = flag; }
    void InvalidateAliases(const std::string& key);
    void InvalidateVariable(const std::string& reference);
    // A store into `reference` that the keys cannot name (an index that is no
    // plain number or variable, or a place reached through a pointer): every
    // cached value it may have changed is forgotten.
    void InvalidateUnnamedStore(const std::string& reference);
    // A store to an address not known here: every value read from memory.
    void InvalidateMemoryValues();
    // A called routine may write any global: every cached one is forgotten.
    void InvalidateGlobalValues();
    void InvalidateArrayElements(const std::string& arrayReference);
    void InvalidateIndexedByRegister(const std::string& registerOperand, const std::string& reference);
    void InvalidateCachedValues();
    void ForgetRegisterValue(const std::string& registerOperand);
    void LockRegisterToVariable(const std::string& registerOperand, const std::string& reference, int type);
    int LookupRegisterVariable(const std::string& key, std::string* registerOperand) const;
    bool HasRegisterVariables() const { return !m_RegisterVariables.empty(); }
    int IsRegisterBoundToVariable(const std::string& registerOperand) const;

    // ---- cache keys ----
    std::string NormaliseVariableKey(std::string reference, int type);
    std::string NormaliseIndexKey(const std::string& indexPart);
    int IsUncacheableVariable(const std::string& encodedName, int hasIndex, std::string indexKey) const;
    int MayAlias(const std::string& cachedKey, const std::string& storedKey) const;

    // ---- what the tests and the later stages read ----
    // Keys are interned, so that slots copy and compare as numbers (the
    // allocator is copied at every open block).
    struct Slot {
        Slot() = default;
        Slot(int type, int id) : id(id), type(static_cast<int16_t>(type)), valid(1) {}
        int id = 0; // the key's number; 0 is ""
        int16_t type = 0;
        int8_t valid = 0;
        const std::string& key() const { return KeyText(id); }
        bool operator==(const Slot&) const = default;
    };
    static const std::string& KeyText(int id);
    static int InternKey(const std::string& key);
    // -1 for a key never interned: no slot holds it.
    static int FindKey(const std::string& key);
    // The number FindKey (InternKey when `intern`) gives the key
    // NormaliseVariableKey(reference, type) makes; that key is in `key` when
    // the answer is -1, else it is KeyText of the answer.
    int ReferenceKey(const std::string& reference, int type, bool intern, std::string* key = nullptr);
    static bool KeyHasIndex(int id) { return id & 1; }
    // Small: a copy of every register is kept per open block.
    struct Register {
        int useCount = 0;
        int stamp = -1;
        int8_t inUse = 0;
        int8_t locked = 0;
        int8_t used = 0;
        Slot value;  // slot 1
        Slot second; // slot 2
    };
    // File 0 X, 1 Y, 2 J, 3 K. J and K track 0-30.
    const Register& At(int file, int number) const { return m_State[file]->regs[number]; }
    int CjmpCount() const { return m_CjmpCount; }
    int LoopDepth() const { return m_LoopDepth; }
    int XYLow() const { return m_XYLow; }
    int XYHigh() const { return m_XYHigh; }
    int JKLow() const { return m_JKLow; }
    int JKHigh() const { return m_JKHigh; }

private:
    static int FileIndex(int compute, int firstFile) {
        return compute ? (firstFile ? 0 : 1) : (firstFile ? 2 : 3);
    }
    static int Tracked(int file) { return file < 2 ? 32 : 31; }
    void Window(int file, int& lo, int& hi) const;
    Register& Reg(int file, int number) { return Own(file).regs[number]; }
    bool IsFree(int file, int n) const { return n < Tracked(file) && !At(file, n).inUse; }
    // J31 and K31 are not tracked: the partner of J30 and K30 counts as free.
    bool PartnerTaken(int file, int n) const { return (n ^ 1) < Tracked(file) && At(file, n ^ 1).inUse; }
    // The free tracked registers of a file as bits, from its taken bits.
    uint32_t FreeBits(int file) const {
        return ~m_State[file]->taken & (file < 2 ? ~uint32_t{0} : ~uint32_t{0} >> 1);
    }
    // Registers lo..hi as bits.
    static uint32_t WindowBits(int lo, int hi) {
        if (lo > hi) return 0;
        const uint32_t upto = hi >= 31 ? ~uint32_t{0} : (uint32_t{1} << (hi + 1)) - 1;
        return upto & ~((uint32_t{1} << lo) - 1);
    }
    int FreePairsIn(int file) const;
    // std::popcount is a library call on the baseline x86-64 the build
    // targets; the free counts are asked for at every allocation.
    static int CountBits(uint32_t v) {
        v = v - ((v >> 1) & 0x55555555u);
        v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
        return static_cast<int>((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
    }
    void SetInUse(Register& r, int file, int n, int8_t inUse) {
        r.inUse = inUse;
        const uint32_t bit = uint32_t{1} << n;
        uint32_t& taken = Own(file).taken;
        taken = inUse ? taken | bit : taken & ~bit;
    }
    // A group of registers holds a value only while each of them does: one
    // written since leaves the others with part of it.
    bool RestHolds(int file, int n, int width, int id, int type) const;
    bool ReuseAllowed(int file, int n, int width) const;
    // keyId: FindKey of *key, -1 without a key.
    int FindFreeRegisters(std::string* result, int compute, int firstFile, int width, int type,
                          const std::string* key, int keyId, int* reused);
    bool GroupFits(int file, int start, int width) const { return start + width <= Tracked(file); }
    // The files an operand names (X and Y for "R") and its numbers.
    void ForEachNamed(const RegisterDescriptor& d, const std::string& text, bool allowIaluGroup,
                      void (CRegisterBelegung_tiger::*fn)(int file, int number));
    void ReleaseOne(int file, int n);
    void ClaimOne(int file, int n);
    void ReserveOne(int file, int n);
    static void EmptySlot(Slot& s, bool withType) {
        s.valid = 0;
        s.id = 0;
        if (withType) s.type = 0;
    }
    // hit(key number) selects the values to forget; only the registers
    // `candidates` names when given (slot bits as in keySlots).
    template <class Hit>
    void ForgetWhere(const Hit& hit, const std::array<uint64_t, 4>* candidates = nullptr);
    void InvalidateAliasesOf(int id);
    // InvalidateUnnamedStore for a reference known to have no key.
    void UnnamedStore(const std::string& reference);
    void RecordValue(const std::string& reference, const std::string& registerOperand, int type,
                     bool secondSlot);
    // Slot 2 moves into slot 1 and slot 2 is emptied.
    static void PromoteSecond(Register& r, bool withType) {
        r.value = r.second;
        EmptySlot(r.second, withType);
    }

    // Where each key is held, so that a look-up by key visits only the
    // registers that may hold it: per file, bit 2n is slot 1 of register n and
    // bit 2n+1 its slot 2; a valid slot's bit is set in its key's bucket, and
    // in indexedSlots too when the key has an index.
    static constexpr int kKeyBuckets = 32;
    static int Bucket(int id) { return (id >> 1) & (kKeyBuckets - 1); }
    // One file's registers with their index. Copies of the allocator share a
    // file until one of them changes it: every open block copies the
    // allocator, most change one or two files, and deeply nested blocks
    // would otherwise keep thousands of whole copies.
    struct FileState {
        std::array<Register, 32> regs{};
        std::array<uint64_t, kKeyBuckets> keySlots{};
        uint64_t indexedSlots = 0;
        // Bit n: register n is in use (inUse, kept alongside so that counting
        // free registers reads one word); its slot 1 (valueBits) or slot 2
        // (secondBits) is valid, kept with the index.
        uint32_t taken = 0, valueBits = 0, secondBits = 0;
        int sharers = 1; // the allocators holding it; no part of the state
    };
    std::array<FileState*, 4> m_State{};
    const FileState& State(int file) const { return *m_State[static_cast<size_t>(file)]; }
    FileState& Own(int file) {
        FileState* p = m_State[static_cast<size_t>(file)];
        return p->sharers == 1 ? *p : Unshare(file);
    }
    FileState& Unshare(int file);
    void NewFiles();
    void ShareFiles(const CRegisterBelegung_tiger& other);
    void ReleaseFiles();
    void IndexSlots(int file, int n, bool add);
    void RebuildIndex();
    // Brackets a change of one register's slots.
    struct SlotEdit {
        SlotEdit(CRegisterBelegung_tiger& a, int file, int n) : a(a), file(file), n(n) {
            a.IndexSlots(file, n, false);
        }
        ~SlotEdit() { a.IndexSlots(file, n, true); }
        SlotEdit(const SlotEdit&) = delete;
        SlotEdit& operator=(const SlotEdit&) = delete;
        CRegisterBelegung_tiger& a;
        int file, n;
    };
    // The slot bits of registers lo..hi.
    static uint64_t WindowSlots(int lo, int hi) {
        if (lo > hi) return 0;
        const uint64_t upto = hi >= 31 ? ~uint64_t{0} : (uint64_t{1} << (2 * hi + 2)) - 1;
        return upto & ~((uint64_t{1} << (2 * lo)) - 1);
    }
    std::map<std::string, std::string> m_RegisterVariables;
    int m_CjmpCount = 0;
    int m_WholeFiles = 1;
    int m_AlternateWindow = 0;
    int m_CachingDisabled = 0;
    int m_XYLow = 0, m_XYHigh = 31, m_JKLow = 0, m_JKHigh = 30;
    int m_LoopDepth = 0;
    int m_LoopTolerant = 0;
};

// Inline: the expression compiler asks for the free counts before every
// choice of a register file.
inline void CRegisterBelegung_tiger::Window(int file, int& lo, int& hi) const {
    if (file < 2)
        lo = m_XYLow, hi = m_XYHigh;
    else
        lo = m_JKLow, hi = m_JKHigh;
}

inline int CRegisterBelegung_tiger::CountFreeRegisters(int compute, int firstFile) const {
    const int file = FileIndex(compute, firstFile);
    int lo = 0, hi = 0;
    Window(file, lo, hi);
    return CountBits(FreeBits(file) & WindowBits(lo, hi));
}

// The pairs n, n + 1 from lo in steps of two, n below hi, both free.
inline int CRegisterBelegung_tiger::FreePairsIn(int file) const {
    int lo = 0, hi = 0;
    Window(file, lo, hi);
    if (lo >= hi) return 0;
    const uint32_t free = FreeBits(file);
    const uint32_t starts = WindowBits(lo, hi - 1) & (lo & 1 ? 0xAAAAAAAAu : 0x55555555u);
    return CountBits(free & (free >> 1) & starts);
}

inline int CRegisterBelegung_tiger::CountFreePairs(int compute, int firstFile) const {
    return FreePairsIn(FileIndex(compute, firstFile));
}

inline void CRegisterBelegung_tiger::IndexSlots(int file, int n, bool add) {
    const Register& r = At(file, n);
    const Slot* slots[2] = {&r.value, &r.second};
    for (int s = 0; s < 2; ++s) {
        if (!slots[s]->valid) continue;
        const uint64_t bit = uint64_t{1} << (2 * n + s);
        FileState& f = Own(file);
        uint32_t& valid = s == 0 ? f.valueBits : f.secondBits;
        valid = add ? valid | uint32_t{1} << n : valid & ~(uint32_t{1} << n);
        uint64_t& bucket = f.keySlots[static_cast<size_t>(Bucket(slots[s]->id))];
        bucket = add ? bucket | bit : bucket & ~bit;
        if (KeyHasIndex(slots[s]->id)) f.indexedSlots = add ? f.indexedSlots | bit : f.indexedSlots & ~bit;
    }
}

// ParseRegisterName, ParseRegisterFile, the prefix strippers and the splits.
void ParseRegisterName(const std::string& operand, RegisterDescriptor* out);
int ParseRegisterFile(const std::string& operand, int* compute, int* firstFile);
std::string StripRegisterPrefix(std::string operand);
std::string StripSizePrefix(std::string operand);
void SplitRegisterPair(const std::string& pair, std::string* low, std::string* high);
void SplitRegisterQuad(const std::string& quad, std::string* lowPair, std::string* highPair);
void SplitRegisterGroup(const std::string& quad, std::string* r0, std::string* r1, std::string* r2,
                        std::string* r3);
int IsSameRegister(std::string a, std::string b);
// The file name of a descriptor: "XR", "YR", "J" or "K".
std::string RegisterFileName(const RegisterDescriptor& d);

// Makes the innermost open SELECT CASE refer to the new allocator when it
// referred to the old one.
void ReplaceAllocatorInOpenBlock(CRegisterBelegung_tiger* oldAllocator,
                                 CRegisterBelegung_tiger* newAllocator);
