// One line of Mibo assembly while it is assembled: rewritten, keyed, encoded,
// and given a fix-up record when its target is a label placed later.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CMIBOBtocken;

class CSource_Btocken_mibo {
public:
    CSource_Btocken_mibo() = default;
    CSource_Btocken_mibo(std::string text, CSource_Btocken_mibo* previous)
        : previous(previous), text(std::move(text)) {}

    // stackStart: what "@@STACK_POINTER" stands for.
    void NormalizeText(int stackStart);
    void BuildPattern();
    const std::string& GetText() const { return text; }
    const std::string& GetPattern() const { return pattern; }
    // 0 without a prototype; else 1 with the words and their number (1 or 2).
    int Encode(uint32_t* words, int* count, int position, std::vector<uint32_t>* code);

    CMIBOBtocken* token = nullptr;            // a prototype of the registry, not owned
    CSource_Btocken_mibo* previous = nullptr; // not owned
    int wordPosition = 0;
    std::vector<uint32_t>* codeWords = nullptr; // not owned
    int hadHighConstant = 0;                    // what the next line's encoding reads
    std::string text;
    std::string pattern;
};

// What a line's text alone decides: its rewritten text, key and prototype.
// A program repeats its lines, so one assembly works each out once; the
// symbol and label tables it reads stay as they are while it runs.
struct AsmLinePrepared_mibo {
    std::string text;
    std::string pattern;
    CMIBOBtocken* token = nullptr;
};
using AsmLineCache_mibo = std::unordered_map<std::string, AsmLinePrepared_mibo>;
// The lines a program repeats are few and come early; a line naming a label
// is mostly unlike every other. Past this many lines the cache keeps no more,
// so that it stays small and its look-ups cheap however long the program.
constexpr size_t kMostPreparedLines_mibo = 4096;

// The calling order of the assembler for one instruction line: appends its
// words to code. previous is the record of the line before (or null); the new
// record is returned so that it serves the next line.
CSource_Btocken_mibo AssembleLine_mibo(std::string_view line, CSource_Btocken_mibo* previous, int stackStart,
                                       std::vector<uint32_t>& code, AsmLineCache_mibo* cache = nullptr);
