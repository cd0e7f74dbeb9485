// The language's reserved words: one table, class 1 for REM, class 2 for
// every statement and function keyword and directive.
#pragma once

#include <string>
#include <unordered_set>

struct ReservedWord {
    const char* word;
    int wordClass;
};

// The table and its length.
const ReservedWord* ReservedWordTable(int& count);
// Class of a word (exact text), 0 when it is not reserved.
int ReservedWordClass(const std::string& word);
// Fills a set with every word (the IDE's g_ReservedWords at start-up).
void FillReservedWords(std::unordered_set<std::string>& words);
void FillReservedWords(); // into g_ReservedWords
