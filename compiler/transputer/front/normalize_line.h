// The canonical spelling of a transputer program line: blanks around
// parentheses, none inside brackets, one-character operator codes.
#pragma once

#include <string>

namespace transputer {

// The one-character codes every later stage reads.
constexpr char kNotEqualCode = '\xA7'; // "<>", the section sign of Windows-1252

// Takes an upper-cased line; ")[" is error 8.
std::string NormalizeTransputerSourceLine(std::string line);

} // namespace transputer
