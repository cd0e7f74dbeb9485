/*
 * Finds out which PAR_n and FPAR_n a BASIC program uses and writes a colour into the caller's
 * arrays for each. A first pass over the main file and its includes builds a table of aliases,
 * SUBs and FUNCTIONs with the parameters they touch. A second pass over the main file alone marks
 * the parameters its lines name directly and those of the table entries they mention. Both passes
 * share the line reader, the normalised line form and the stack of #IF states, and the first must
 * be complete before the second starts.
 */
#include "used_parameters.h"

#include "ide_globals.h"
#include "port.h"
#include "text_utils.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

// A name counts only between two of these or at an end of the line. Tabs are missing because
// NormaliseLine has already turned them into blanks.
constexpr std::string_view kSeparators = "+-*/() :[]=<>^,";
// Counted without the line end; 259 characters still pass.
constexpr size_t kMaxLine = 259;
// Compared with > before counting, so 501 includes are followed. The limit also ends the recursion
// when a file includes itself.
constexpr int kMaxIncludes = 500;

bool IsSeparator(char c) {
    return kSeparators.find(c) != std::string_view::npos;
}

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string TrimLeft(std::string text) {
    size_t n = text.find_first_not_of(' ');
    return n == std::string::npos ? std::string() : text.substr(n);
}

std::string TrimRight(std::string text) {
    return TrimTrailingBlanks(std::move(text));
}

// One routine-table entry: an alias (#DEFINE), a SUB or a FUNCTION.
struct CUsedPars {
    enum Kind { Alias = 1, Sub = 2, Function = 3 };
    CUsedPars(int k, std::string n) : kind(k), name(std::move(n)) {}
    // Numbers from 1 to 100, each once, including those taken over from other entries that the
    // routine uses.
    std::vector<int> par;
    std::vector<int> fpar;
    int kind;
    std::string name;
};

void AddOnce(std::vector<int>& list, int number) {
    if (std::find(list.begin(), list.end(), number) == list.end()) list.push_back(number);
}

// Lines of one file as the scanner reads them: a line longer than the line
// buffer ends the file, as the old stream did.
class LineReader {
public:
    explicit LineReader(const std::string& path) {
        ok_ = port::ReadFileBytes(path, bytes_);
        // The options header stands behind a byte-order mark.
        if (bytes_.starts_with(port::kByteOrderMark)) pos_ = port::kByteOrderMark.size();
    }
    bool ok() const { return ok_; }
    bool Next(std::string& line) {
        if (failed_ || pos_ >= bytes_.size()) return false;
        size_t end = bytes_.find('\n', pos_);
        // A last line without a newline is still delivered; pos_ then lies past the end and the
        // next call returns false.
        if (end == std::string::npos) end = bytes_.size();
        line.assign(bytes_, pos_, end - pos_);
        pos_ = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLine) {
            // The flag stays set, so later calls cannot resume behind the long line.
            failed_ = true;
            return false;
        }
        return true;
    }

private:
    std::string bytes_;
    size_t pos_ = 0;
    bool ok_ = false;
    bool failed_ = false;
};

std::string NormaliseLine(const std::string& raw) {
    // Capitals come first because all keywords and names are compared in capitals, and tabs become
    // blanks before trimming, which removes blanks only.
    std::string line = TrimRight(TrimLeft(ReplaceTabsWithBlanks(port::ToUpperAscii(raw))));
    size_t rem = line.find("REM ");
    if (rem == 0)
        line.clear();
    else if (rem != std::string::npos && (line[rem - 1] == ' ' || line[rem - 1] == ':'))
        line.resize(rem);
    size_t quote = line.find('\'');
    if (quote != std::string::npos) line.resize(quote);
    // Cutting a comment can leave blanks at the end, as in "C = 2 ' PAR_6", so the line is trimmed
    // again.
    return TrimRight(std::move(line));
}

struct Reference {
    bool isFloat = false;
    int number = 0;
    bool counts = false; // a separator (or the start) before it, number 1..100
    bool strict = false; // and a separator (or the end) after its digits
};

// Every "PAR_" of the text, in order.
template <class F> void ForEachReference(const std::string& text, F&& visit) {
    size_t from = 0;
    while (true) {
        size_t at = text.find("PAR_", from);
        if (at == std::string::npos) return;
        Reference ref;
        size_t start = at;
        // The search text also occurs inside FPAR_, so the letter before it decides the kind, and
        // the check for a separator moves one place to the left.
        if (at > 0 && text[at - 1] == 'F') {
            ref.isFloat = true;
            start = at - 1;
        }
        bool separated = start == 0 || IsSeparator(text[start - 1]);
        const char* digits = text.c_str() + at + 4;
        // Stops at the first character that is no digit: PAR_3A gives 3, and PAR_ alone gives 0,
        // which the range check refuses.
        long number = std::strtol(digits, nullptr, 10);
        if (separated && number >= 1 && number <= 100) {
            ref.number = int(number);
            ref.counts = true;
            // For PAR_12 at position 0 this is 0 + 4 + 2 = 6, the place right behind the digits.
            size_t after = at + 4 + std::to_string(number).size();
            ref.strict = after >= text.size() || IsSeparator(text[after]);
        }
        // References that do not count are reported too, because UsesParameters has to know which
        // one came first in the line.
        visit(ref);
        from = std::min(text.size(), at + 5);
    }
}

// Tells whether the line mentions the entry as a whole word. A FUNCTION matches only with a
// parenthesis directly behind its name, so F(1) matches but F (2) and F + 1 do not; an alias or
// SUB matches before any separator or at the end of the line.
bool EntryMatches(const CUsedPars& entry, const std::string& line) {
    const std::string& name = entry.name;
    // find() would report an empty name at position 0 of every line.
    if (name.empty()) return false;
    size_t from = 0;
    while (true) {
        size_t at = line.find(name, from);
        if (at == std::string::npos) return false;
        // A hit inside a longer word such as MYSPEED does not end the search; a later one in the
        // same line may still match.
        from = at + 1;
        if (at > 0 && !IsSeparator(line[at - 1])) continue;
        size_t next = at + name.size();
        bool function = entry.kind == CUsedPars::Function;
        if (line.find_first_not_of(' ', next) == std::string::npos) {
            if (!function) return true;
            continue;
        }
        // A character other than a blank exists at or after next, so this index is inside the
        // line.
        if (line[next] == '(') return true;
        if (IsSeparator(line[next]) && !function) return true;
    }
}

// Holds the state of one scan; a new object is made for each call. settings_ is a reference, so
// the settings must outlive the object.
class Scan {
public:
    Scan(const UsedParameterSettings& s, int level) : settings_(s), level_(level) {}

    void Run(const std::string& path, std::span<uint32_t> par, std::span<uint32_t> fpar, uint32_t color,
             int count) {
        // A path without .bas, in any letter case, leaves both arrays untouched.
        if (port::ToUpperAscii(path).find(".BAS") == std::string::npos) return;
        // Must come before the passes, as level_ decides the #IF OPTIMIZE conditions in both of
        // them.
        ReadOptionsHeader(path);
        conditions_ = {1};
        DefinitionsPass(path);
        // With the table empty, a condition on the program's own names is unknown in the second
        // pass and pushes no state. That pass skips #C_DEFINE lines, so the table stays empty.
        definitions_.clear();
        conditions_ = {1};
        UsagePass(path, par, fpar, color, count);
    }

private:
    const UsedParameterSettings& settings_;
    int level_;
    std::vector<std::unique_ptr<CUsedPars>> routines_;
    // The bottom entry is 1, for code outside any #IF.
    std::vector<int> conditions_; // newest last
    // Counts all includes of the scan, not the current depth.
    int includes_ = 0;
    // Values keep their quotation marks, as IfState compares them with the quoted text of the
    // condition.
    std::map<std::string, std::string> definitions_;

    void ReadOptionsHeader(const std::string& path) {
        LineReader in(path);
        std::string line;
        // Reads raw lines, so the tab, the blanks and the capitals must match exactly. The search
        // ends at the first line that does not begin with an asterisk.
        while (in.Next(line) && StartsWith(line, "*"))
            if (StartsWith(line, "*\t OPT_LEVEL = ")) {
                // The prefix has 15 characters; starting at 14 takes its last blank along, which
                // TrimLeft removes. The value replaces the level passed by the caller.
                level_ = port::Atoi32(TrimLeft(line.substr(14)));
                return;
            }
    }

    // The next normalised, non-empty line; `header` skips the leading "*" lines.
    static bool NextLine(LineReader& in, std::string& line, bool& header) {
        std::string raw;
        while (in.Next(raw)) {
            // Only asterisk lines at the top of the file are skipped. Any other line, even a blank
            // one, ends the header, and the caller's flag remembers this between calls.
            if (header && StartsWith(raw, "*")) continue;
            header = false;
            line = NormaliseLine(raw);
            if (!line.empty()) return true;
        }
        return false;
    }

    bool UsesParameters(const std::string& line) const {
        for (const auto& entry : routines_)
            if (EntryMatches(*entry, line)) return true;
        bool first = true, uses = false;
        ForEachReference(line, [&](const Reference& ref) {
            // The first PAR_ in the line must be strict, while later ones need only count: "PAR_3A
            // = 1" gives false, "PAR_3 = PAR_4A" gives true.
            if (ref.counts && (first ? ref.strict : true)) uses = true;
            first = false;
        });
        return uses;
    }

    static void AddReferences(CUsedPars& entry, const std::string& text) {
        ForEachReference(text, [&](const Reference& ref) {
            // Takes references that count without being strict, so "#DEFINE SPEED PAR_3A" stores
            // 3. The caller's own test decides whether a line gets this far.
            if (ref.counts) AddOnce(ref.isFloat ? entry.fpar : entry.par, ref.number);
        });
    }

    bool Active() {
        if (conditions_.empty()) conditions_.push_back(1);
        return conditions_.back() == 1;
    }

    // Returns true when the line was a conditional directive and needs no further handling, even
    // if its condition was unknown.
    bool Condition(const std::string& line) {
        if (StartsWith(line, "#ENDIF")) {
            if (!conditions_.empty()) conditions_.pop_back();
            // Restores the bottom entry after an #ENDIF that has no state of its own.
            if (conditions_.empty()) conditions_.push_back(1);
        } else if (StartsWith(line, "#ELSE")) {
            if (conditions_.empty()) {
                conditions_.push_back(1);
            } else {
                int state = conditions_.back();
                conditions_.pop_back();
                // Turns the newest state around, so {1, 0} becomes {1, 1}. If the entry was the
                // bottom one, as after an unknown #IF, it stays 1 and the #ELSE part is scanned
                // too.
                conditions_.push_back(conditions_.empty() ? 1 : !state);
            }
        } else if (StartsWith(line, "#IF ")) {
            int state = IfState(TrimLeft(line.substr(3)));
            // An unknown condition pushes nothing, so the state around it goes on.
            if (state >= 0) conditions_.push_back(state);
        } else {
            return false;
        }
        return true;
    }

    // 1 or 0, or -1 for a condition the scan does not know.
    int IfState(const std::string& condition) const {
        size_t eq = condition.find('=');
        // Text is needed on both sides of the equals sign.
        if (eq == std::string::npos || eq == 0 || eq + 1 == condition.size()) return -1;
        std::string name = TrimRight(condition.substr(0, eq));
        std::string value = TrimLeft(condition.substr(eq + 1));
        if (value.empty()) return -1;
        // Comparing only the beginning lets a trailing THEN pass: "T9 THEN" still selects T9.
        auto is = [&](std::string_view v) { return StartsWith(value, v); };
        int code = settings_.processorCode;
        if (StartsWith(name, "PROZESSOR")) {
            static const std::pair<std::string_view, int> codes[] = {
                {"T2", 200}, {"T4", 400}, {"T8", 800}, {"T5", 450}, {"T9", 21062}, {"T10", 21160}};
            for (const auto& [v, c] : codes)
                if (is(v)) return code == c;
            if (is("TRANSPUTER")) return code == 200 || code == 400 || code == 450 || code == 800;
            if (is("ADSP")) return code == 21062 || code == 21160;
            return -1;
        }
        if (StartsWith(name, "MEMORY")) {
            static const std::pair<std::string_view, int> sizes[] = {
                {"1MB", 100000}, {"4MB", 400000}, {"8MB", 800000}, {"64KB", 0}};
            // The size must be equal to the table value, not merely at least as large.
            for (const auto& [v, s] : sizes)
                if (is(v)) return settings_.boardMemorySize == s;
            return -1;
        }
        if (StartsWith(name, "DEBUG")) {
            if (is("ON")) return settings_.debugMode == 1;
            if (is("OFF")) return settings_.debugMode == 0;
            return -1;
        }
        if (StartsWith(name, "OPTIMIZE")) {
            // The level comes from the options header if that names one, otherwise from the
            // caller.
            if (is("ON")) return level_ > 0;
            if (is("OFF")) return level_ < 1;
            return -1;
        }
        auto def = definitions_.find(name);
        // For the program's own names only quoted values are compared.
        if (def == definitions_.end() || value[0] != '"') return -1;
        size_t then = value.find(" THEN");
        // '"Y" THEN' is cut to '"Y"' and then compared with the stored value, for example '"X"',
        // which gives 0.
        if (then != std::string::npos && then > 0) value.resize(then);
        return TrimRight(value) == def->second;
    }

    // directiveLength is the length of the keyword without the blank behind it. "#DEFINE SPEED
    // PAR_7" splits into SPEED and PAR_7 and adds an alias with parameter 7, so a later line
    // "SPEED = 10" marks 7.
    void Definition(const std::string& line, size_t directiveLength, bool cDefine) {
        std::string rest = TrimLeft(line.substr(directiveLength));
        size_t blank = rest.find(' ');
        // A name without a value defines nothing that the scan could use.
        if (blank == std::string::npos || blank == 0) return;
        std::string name = rest.substr(0, blank);
        std::string value = TrimLeft(rest.substr(blank));
        bool refers = false;
        ForEachReference(value, [&](const Reference& ref) { refers = refers || ref.counts; });
        // Aliases that name no parameter stay out of the table, where they could never mark
        // anything.
        if (refers) {
            routines_.push_back(std::make_unique<CUsedPars>(CUsedPars::Alias, name));
            AddReferences(*routines_.back(), value);
        }
        // Kept for IfState, whether or not the value names a parameter.
        if (cDefine) definitions_[name] = value;
    }

    static std::string RoutineName(const std::string& line, size_t skip) {
        // The limit keeps substr from throwing on a short line. "FUNCTION F(N)" with skip 8 gives
        // F.
        std::string name = TrimLeft(line.substr(std::min(skip, line.size())));
        size_t paren = name.find('(');
        if (paren != std::string::npos && paren > 0) name.resize(paren);
        return TrimRight(std::move(name));
    }

    // Reads a routine body to its end; with `collect` its references and
    // calls go into a new entry.
    void RoutineBody(LineReader& in, int kind, const std::string& name, bool collect) {
        // The entry is made at the first line that uses a parameter, so routines without any do
        // not enter the table.
        CUsedPars* self = nullptr;
        std::string line;
        bool header = false;
        while (NextLine(in, line, header)) {
            // Either keyword ends the body, whatever kind was opened; so does the end of the file.
            if (StartsWith(line, "ENDSUB") || StartsWith(line, "ENDFUNCTION")) return;
            // Without collect the loop only moves the reader past the body, which the usage pass
            // needs.
            if (!collect || !UsesParameters(line)) continue;
            if (!self) {
                routines_.push_back(std::make_unique<CUsedPars>(kind, name));
                // The table holds pointers, so the entry stays in place when the vector grows.
                self = routines_.back().get();
            }
            for (const auto& entry : routines_) {
                // Skipping the own entry keeps a recursive routine from extending the lists being
                // walked.
                if (entry.get() == self || !EntryMatches(*entry, line)) continue;
                // Copies what the other entry holds now, so calls carry parameters upward: if
                // OUTER calls S5, which uses PAR_5, OUTER gets 5. Only entries already in the
                // table take part.
                for (int k : entry->par)
                    AddOnce(self->par, k);
                for (int k : entry->fpar)
                    AddOnce(self->fpar, k);
            }
            AddReferences(*self, line);
        }
    }

    std::string IncludePath(const std::string& line) const {
        std::string name = TrimLeft(line.substr(8));
        size_t quote = name.find('\'');
        if (quote != std::string::npos) name = TrimRight(name.substr(0, quote));
        std::string dir = settings_.includeDirectory;
        // Adds the slash a user may have left out, or the folder and file names would run
        // together.
        if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
        size_t slash = name.rfind('\\');
        std::vector<std::string> candidates;
        if (slash == std::string::npos) {
            candidates = {dir + name};
        } else {
            // A path with a backslash is tried as written first, then by its bare name in the
            // include folder: C:\SOMEWHERE\HELPERS.INC is also looked for as HELPERS.INC there.
            candidates = {name, dir + name.substr(slash + 1)};
        }
        // Sources name includes in any letter case: match each element without case.
        for (const std::string& candidate : candidates)
            if (auto found = port::ResolvePathNoCase(candidate); found && FileExists(found->string()))
                return found->string();
        // The caller takes an empty path as not found and goes on with the next line.
        return {};
    }

    // Calls itself for each include at the place where it stands, so what the included file
    // defines is known to the lines after it. Table, definitions and #IF states are shared by all
    // files of the pass.
    void DefinitionsPass(const std::string& path) {
        LineReader in(path);
        if (!in.ok()) return;
        std::string line;
        bool header = true;
        while (NextLine(in, line, header)) {
            if (StartsWith(line, "#INCLUDE")) {
                // Beyond the limit the include is skipped, but the rest of this file is still
                // read.
                if (includes_ > kMaxIncludes) continue;
                ++includes_;
                if (std::string file = IncludePath(line); !file.empty()) DefinitionsPass(file);
            } else if (StartsWith(line, "#C_DEFINE ")) {
                // Handled before the test for active code, like #INCLUDE above, so the current #IF
                // state does not affect it.
                Definition(line, 9, true);
            } else if (Condition(line)) {
            } else if (Active()) {
                if (StartsWith(line, "#DEFINE ")) {
                    // Without PAR_ in the line no alias could result.
                    if (line.find("PAR_") != std::string::npos) Definition(line, 7, false);
                } else if (StartsWith(line, "SUB ")) {
                    // Moves the shared reader past the end of the routine, so its lines are not
                    // seen here again.
                    RoutineBody(in, CUsedPars::Sub, RoutineName(line, 3), true);
                } else if (StartsWith(line, "FUNCTION ")) {
                    RoutineBody(in, CUsedPars::Function, RoutineName(line, 8), true);
                }
            }
        }
    }

    void UsagePass(const std::string& path, std::span<uint32_t> par, std::span<uint32_t> fpar, uint32_t color,
                   int count) {
        LineReader in(path);
        if (!in.ok()) return;
        auto mark = [&](std::span<uint32_t> colors, int k) {
            // Numbers start at 1 and elements at 0. count is one past the highest number allowed,
            // and the size check protects arrays shorter than that.
            if (k > 0 && k < count && size_t(k) <= colors.size()) colors[k - 1] = color;
        };
        std::string line;
        bool header = true;
        while (NextLine(in, line, header)) {
            // Condition must run before Active, since it updates the state that Active reads.
            // Includes are not opened here; their routines and aliases act through the table.
            if (StartsWith(line, "#INCLUDE") || StartsWith(line, "#C_DEFINE ") || Condition(line) ||
                !Active() || StartsWith(line, "#DEFINE "))
                continue;
            if (StartsWith(line, "SUB ") || StartsWith(line, "FUNCTION ")) {
                // A body marks nothing by itself; its parameters are marked when an active line
                // calls the routine.
                RoutineBody(in, 0, {}, false);
                continue;
            }
            if (!UsesParameters(line)) continue;
            for (const auto& entry : routines_) {
                if (!EntryMatches(*entry, line)) continue;
                for (int k : entry->par)
                    mark(par, k);
                for (int k : entry->fpar)
                    mark(fpar, k);
            }
            ForEachReference(line, [&](const Reference& ref) {
                // Stricter than AddReferences: in a program line PAR_3A marks nothing, even if
                // another reference let the line through.
                if (ref.counts && ref.strict) mark(ref.isFloat ? fpar : par, ref.number);
            });
        }
    }
};

} // namespace

// Writes only the elements of parameters found in use. The others keep their colour, so the caller
// resets the arrays before a new scan if old marks should go.
void ScanUsedParameters(const std::string& path, std::span<uint32_t> parColors,
                        std::span<uint32_t> fparColors, uint32_t color, int count, int optimisationLevel,
                        const UsedParameterSettings& settings) {
    Scan(settings, optimisationLevel).Run(path, parColors, fparColors, color, count);
}

void ScanUsedParameters(const std::string& path, std::span<uint32_t> parColors,
                        std::span<uint32_t> fparColors, uint32_t color, int count, int optimisationLevel) {
    // Takes the settings from the IDE's globals at the time of the call; the values must stand in
    // the member order of UsedParameterSettings.
    UsedParameterSettings settings{g_IncludeDirectory, g_ProcessorCode, g_BoardMemorySize, g_DebugMode};
    ScanUsedParameters(path, parColors, fparColors, color, count, optimisationLevel, settings);
}
