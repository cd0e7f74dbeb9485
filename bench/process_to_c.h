// The C translation of a generated process (process_gen.h), statement for
// statement, for the builds' yardstick: a C compiler's time on the same
// program. It knows only the lines the generator writes.
#pragma once

#include <cctype>
#include <sstream>
#include <string>

namespace bench {

namespace detail {

inline std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// An Orvel condition or expression in C: "=" compares, "<>" differs, AND/OR
// are the logical ones.
inline std::string CondToC(const std::string& e) {
    std::string c;
    for (size_t i = 0; i < e.size(); ++i) {
        const char ch = e[i];
        const char prev = i ? e[i - 1] : ' ';
        const char next = i + 1 < e.size() ? e[i + 1] : ' ';
        if (ch == '=' && prev != '<' && prev != '>' && prev != '!') {
            c += "==";
        } else if (ch == '<' && next == '>') {
            c += "!=";
            ++i;
        } else if (e.compare(i, 5, " AND ") == 0) {
            c += " && ";
            i += 4;
        } else if (e.compare(i, 4, " OR ") == 0) {
            c += " || ";
            i += 3;
        } else {
            c += ch;
        }
    }
    return c;
}

inline std::string StatementToC(const std::string& s) {
    if (s.rfind("GOTO ", 0) == 0) return "goto " + s.substr(5) + ";";
    if (s.rfind("LABEL ", 0) == 0) return s.substr(6) + ":;";
    return s + ";";
}

} // namespace detail

// The parts INIT, EVENT and FINISH become functions that main calls once.
inline std::string TranslateToC(const std::string& process) {
    using namespace detail;
    std::string c = "int PAR_1, PAR_2, PAR_3;\n";
    std::istringstream in(process);
    std::string raw;
    bool inPart = false;
    while (std::getline(in, raw)) {
        const std::string l = Trim(raw);
        if (l.empty() || l[0] == '*') continue;
        if (l.rfind("DIM ", 0) == 0) {
            const size_t as = l.find(" AS ");
            c += (l.compare(as + 4, 5, "FLOAT") == 0 ? "float " : "int ") + l.substr(4, as - 4) + ";\n";
        } else if (l == "INIT:" || l == "EVENT:" || l == "FINISH:") {
            if (inPart) c += "}\n";
            std::string name = l.substr(0, l.size() - 1);
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            c += "void part_" + name + "(void) {\n";
            inPart = true;
        } else if (l.rfind("IF ", 0) == 0) {
            const size_t then = l.rfind(" THEN");
            const std::string cond = CondToC(l.substr(3, then - 3));
            const std::string rest = Trim(l.substr(then + 5));
            c += rest.empty() ? "if " + cond + " {\n" : "if " + cond + " " + StatementToC(rest) + "\n";
        } else if (l == "ELSE") {
            c += "} else {\n";
        } else if (l == "ENDIF" || l.rfind("NEXT", 0) == 0) {
            c += "}\n";
        } else if (l.rfind("FOR ", 0) == 0) {
            // FOR V = A TO B
            const size_t eq = l.find(" = ");
            const size_t to = l.find(" TO ");
            const std::string v = l.substr(4, eq - 4);
            c += "for (" + v + " = " + l.substr(eq + 3, to - eq - 3) + "; " + v + " <= " + l.substr(to + 4) +
                 "; ++" + v + ") {\n";
        } else {
            c += StatementToC(l) + "\n";
        }
    }
    if (inPart) c += "}\n";
    c += "int main(void) {\n    part_init();\n    part_event();\n    part_finish();\n    return 0;\n}\n";
    return c;
}

} // namespace bench
