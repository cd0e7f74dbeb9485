// Cuts a DATA reference such as X[5][I+1][J] into its three bracketed texts.
#pragma once

#include <string>

// first = DATA number, second = first index, third = second index (all three
// cleared first). An index may itself hold brackets. Raises compile error 8
// when the brackets of the second group do not close.
void SplitArrayIndices(const std::string& text, std::string& first, std::string& second, std::string& third);
