// Per-build state of the TigerSHARC assembler: the mnemonic registry, the
// labels and jumps, the address maps and the pattern memo. Defined in
// state.cpp, renewed by ResetAsmState_tiger (tiger/state.h).
#pragma once

#include "control_flow.h"
#include "text_utils.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CTIGERBtocken;

// The finished words an instruction text was encoded to, for the IALU marks
// its line had before; the marks after tell what the encoder set.
struct TigerEncodingMemo {
    int8_t jBefore, kBefore, twoWord, jAfter, kAfter;
    int count;
    uint32_t words[2];
    bool operator==(const TigerEncodingMemo&) const = default;
};

// A pattern worked out before, with the label look-ups it made: still valid
// while every one of them gives the same answer. The encodings depend on the
// same text and labels and go with it.
// The encoder is the registry's prototype for the pattern: the memo is
// emptied whenever StatementMap is.
// Labels are only added while the memo lives, so the answers still hold
// while the map has as many labels as when they were last asked; a library
// routine's assembly starts a new label map (LabelEpoch) under the memo,
// whose answers are then asked again.
struct TigerPatternMemo {
    std::string pattern;
    std::vector<std::pair<std::string, bool>> labelAnswers;
    size_t labelCount = 0;   // LabelAddressMap's size when the answers held
    uint32_t labelEpoch = 0; // and its LabelEpoch
    std::vector<TigerEncodingMemo> encodings;
    int8_t longForm = -1;             // the encoder's NeedsLongForm, -1 until asked
    CTIGERBtocken* encoder = nullptr; // null until looked up
    // The encoder's UsesJIalu, UsesKIalu and CreatesJumpRecord, 2 until asked.
    int8_t jIalu = 2, kIalu = 2, jumpRecord = 2;
    bool operator==(const TigerPatternMemo&) const = default;
};

// A pattern filed under the shape of its text: the text with each immediate
// whose value cannot change the pattern put as a mark (pattern.cpp). Jumps
// and constant loads differ mostly in those. Emptied with LabelAddressMap.
struct TigerShapeMemo {
    std::string pattern;
    std::vector<std::string> notLabels;          // the names looked up that were no label
    size_t labelCount = static_cast<size_t>(-1); // as in TigerPatternMemo; -1 until filled
    bool namesLabel = false;                     // some name of the text is a label
    // A line of one direct jump or call of this shape to its one label: the
    // word it was assembled to and its record's marks. Another line of the
    // shape differs only in that label, which the word does not hold (the jump
    // pass fills it in). The encoder is the registry's prototype: the memo is
    // emptied whenever StatementMap is.
    struct Jump {
        CTIGERBtocken* encoder = nullptr; // null until a line was assembled
        uint32_t word = 0;
        int align = 0, labelled = 0;
        bool operator==(const Jump&) const = default;
    } jump;
    bool operator==(const TigerShapeMemo&) const = default;
};

// An address look-up a symbol substitution made: the map (global or
// local), the symbol and what it found ("" and false for nothing).
struct TigerSymbolLookup {
    bool global = false;
    std::string symbol;
    bool found = false;
    std::string address;
    bool operator==(const TigerSymbolLookup&) const = default;
};

// The words of a whole line whose instructions were all encoded from their
// pattern memos: no label or jump in it, so the words depend only on the
// text, the label answers (checked again when labels were added) and the
// addresses its symbols were given (looked up again each time).
// Emptied with PatternMemo.
struct TigerLineMemo {
    size_t labelCount = 0;
    int count = 0;
    uint32_t words[4] = {};
    std::vector<TigerSymbolLookup> lookups;
    bool operator==(const TigerLineMemo&) const = default;
};

struct TigerAsmState {
    // Pattern text -> prototype encoder (owned).
    std::unordered_map<std::string, std::unique_ptr<CTIGERBtocken>, TextHash, std::equal_to<>> StatementMap;
    // Label name -> code word address as decimal text ("" until defined).
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> LabelAddressMap;
    // Counts the label maps begun afresh while the pattern memo lives on.
    uint32_t LabelEpoch = 0;
    std::vector<std::unique_ptr<CMarke>> LabelRecords;
    std::vector<std::unique_ptr<CSprung_tiger>> JumpRecords;
    // Encoded symbol -> address in hexadecimal digits.
    std::unordered_map<std::string, std::string> GlobalAddressMap;
    std::unordered_map<std::string, std::string> LocalAddressMap;
    // Instruction text (symbols substituted) -> its pattern. Compiler output
    // repeats most of its instruction texts.
    std::unordered_map<std::string, TigerPatternMemo, TextHash, std::equal_to<>> PatternMemo;
    std::unordered_map<std::string, TigerShapeMemo, TextHash, std::equal_to<>> ShapeMemo;
    std::unordered_map<std::string, TigerLineMemo, TextHash, std::equal_to<>> LineMemo;
    bool operator==(const TigerAsmState&) const = default;
};

extern TigerAsmState g_AsmState_tiger;
