// String literals in the process's constant area: the table names, their
// definition lines and the load of the constant area's base address.
#pragma once

#include <string>

// "Konst_Tab_Nam_" and the next number of the build.
std::string MakeConstTableLabel_tiger();
// The definition lines of a new table holding `text`; its symbol goes to `symbol`.
std::string EmitConstTableDefinition_tiger(const std::string& text, std::string& symbol);
// An IALU register holding the constant area's base (the caller releases it)
// and its file (1 J, 0 K); the returned code is empty when it already does.
std::string EmitConstTableElementLoad_tiger(std::string& registerOut, int& fileOut);
