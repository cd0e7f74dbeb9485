#include "sharc/asm/line_split.h"

#include "compile_error.h"
#include "sharc/asm/compute_pattern.h"
#include "text_utils.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

using View = std::string_view;

View LeftTrim(View s) {
    size_t p = 0;
    while (p < s.size() && IsWhiteSpace(s[p]))
        ++p;
    return s.substr(p);
}

// The text after the first occurrence of `what`, trimmed on the left ("" when absent).
View AfterFirst(View s, View what) {
    size_t p = s.find(what);
    return p == View::npos ? View() : LeftTrim(s.substr(p + what.size()));
}

bool BeginsWithDigit(View s) {
    return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0]));
}

// Pieces between the commas outside parentheses, leading blanks removed.
void SplitPieces(View line, std::vector<View>& pieces) {
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            pieces.push_back(LeftTrim(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    pieces.push_back(LeftTrim(line.substr(start)));
}

// Takes "IF [NOT ]cond " off the front of `text` and appends the condition.
void StripCondition(View& text, std::string& condition) {
    if (!StartsWith(text, "IF ")) return;
    text = LeftTrim(text.substr(3));
    if (StartsWith(text, "NOT ")) {
        condition += "NOT ";
        text = LeftTrim(text.substr(4));
    }
    size_t blank = text.find(' ');
    if (blank == View::npos) {
        condition += text;
        text = View();
    } else {
        condition += text.substr(0, blank);
        text = LeftTrim(text.substr(blank + 1));
    }
}

// Appends pieces first..last (inclusive), each followed by a comma.
void JoinPieces(std::string& out, const std::vector<View>& pieces, size_t first, size_t last) {
    for (size_t i = first; i <= last && i < pieces.size(); ++i) {
        out += pieces[i];
        out += ',';
    }
}

// text + "," + pieces first..last.
void JoinWithText(std::string& out, View text, const std::vector<View>& pieces, size_t first, size_t last) {
    out += text;
    out += ',';
    JoinPieces(out, pieces, first, last);
}

// The text begins with the name of a system register (those of the 21160
// only on it), picked by the first letter.
bool BeginsWithSystemRegister(View t, bool is21160) {
    switch (t.empty() ? '\0' : t[0]) {
    case 'A':
        return StartsWith(t, "ASTAT");
    case 'C':
        return StartsWith(t, "CURLCNTR");
    case 'D':
        return StartsWith(t, "DADDR");
    case 'E':
        return is21160 && StartsWith(t, "EMUCLK");
    case 'F':
        return StartsWith(t, "FADDR") || (is21160 && StartsWith(t, "FLAGS"));
    case 'I':
        return StartsWith(t, "IRPTL") || StartsWith(t, "IMASK");
    case 'L':
        return StartsWith(t, "LADDR") || StartsWith(t, "LCNTR") || (is21160 && StartsWith(t, "LRPTL"));
    case 'M':
        return StartsWith(t, "MODE1") || StartsWith(t, "MODE2") || StartsWith(t, "MRF0") ||
               StartsWith(t, "MRB0") || StartsWith(t, "MR0") || (is21160 && StartsWith(t, "MMASK"));
    case 'P':
        return StartsWith(t, "PC") || StartsWith(t, "PX");
    case 'S':
        return StartsWith(t, "STKY");
    case 'T':
        return StartsWith(t, "TPERIOD") || StartsWith(t, "TCOUNT");
    case 'U':
        return StartsWith(t, "USTAT1") || StartsWith(t, "USTAT2") ||
               (is21160 && (StartsWith(t, "USTAT3") || StartsWith(t, "USTAT4")));
    default:
        return false;
    }
}

// IsUniversalRegister_adsp of the text without its blanks.
int IsUniversalRegisterWithoutBlanks(View text, int processorCode) {
    std::string bare;
    RemoveBlanksInto(text, bare);
    return IsUniversalRegister_adsp(bare, processorCode);
}

// Steps 6 to 12 of the analysis, for lines that are no shift, stack, branch or return.
void SplitMoveOrCompute(const TextChars& chars, const std::vector<View>& pieces, View text,
                        std::string& compute, std::string& condition, std::string& transfer, int& type,
                        int processorCode) {
    const size_t n = pieces.size();
    const View last = pieces[n - 1];

    if (n == 1) {
        if (StartsWith(text, "NOP")) {
            type = 104;
            return;
        }
        if (StartsWith(text, "BITREV")) {
            type = 102;
            transfer = text;
            return;
        }
        if (StartsWith(text, "BIT ")) {
            type = 100;
            transfer = text;
            return;
        }
        // Memory forms that are no DM/PM immediate form go on to the DO forms.
        const bool dm = chars.Holds(text, "DM(");
        if (dm || chars.Holds(text, "PM(")) {
            if (!chars.Holds(text, ",")) {
                type = 50;
                transfer = text;
                return;
            }
            View address = dm ? AfterFirst(text, "DM(") : AfterFirst(text, "PM(");
            View second = AfterFirst(address, ",");
            bool pair = (StartsWith(address, "I") && StartsWith(second, "M")) ||
                        (StartsWith(address, "M") && StartsWith(second, "I"));
            if (pair) {
                if (BeginsWithDigit(AfterFirst(text, "="))) {
                    type = 52;
                    return;
                }
            } else if (!StartsWith(text, "IF ")) {
                transfer = text;
                if (BeginsWithDigit(AfterFirst(text, "="))) {
                    type = 52;
                } else {
                    type = BeginsWithDigit(AfterFirst(text, ",")) ? 14 : 51;
                }
                return;
            }
        }
        size_t until = chars.Find(text, " UNTIL ");
        if (StartsWith(text, "DO ") && until != View::npos && until > 0) {
            type = 4;
            transfer = text.substr(0, until + 6);
            condition += text.substr(until + 7);
            return;
        }
        if (StartsWith(text, "MODIFY")) {
            transfer = text;
            type = BeginsWithDigit(AfterFirst(text, ",")) ? 101 : 16;
            return;
        }
        size_t eq = text.find('=');
        if (eq != View::npos && eq > 0 &&
            IsUniversalRegisterWithoutBlanks(text.substr(0, eq), processorCode)) {
            View right = LeftTrim(text.substr(eq + 1));
            if (!right.empty() && (std::isdigit(static_cast<unsigned char>(right[0])) || right[0] == '-')) {
                // A negated register (also "-F1" and "- R1") is a compute, not a load.
                const size_t second = NonBlankAt(right, 1);
                if (second != View::npos && right[0] == '-' &&
                    (right[second] == 'R' || right[second] == 'F')) {
                    type = 12;
                    compute = text;
                    transfer = text;
                } else {
                    type = 53;
                    transfer = text;
                }
                return;
            }
        }
        if (StartsWith(text, "IDLE")) {
            type = 105;
            return;
        }
    }

    if (n == 2 && StartsWith(pieces[0], "LCNTR") && StartsWith(pieces[1], "DO ")) {
        size_t until = chars.Find(pieces[1], " UNTIL ");
        if (until != View::npos && until > 0) {
            type = 3;
            transfer = pieces[0];
            transfer += " , ";
            transfer += pieces[1];
            return;
        }
    }

    if (chars.Holds(last, "MODIFY")) {
        type = 16;
        StripCondition(text, condition);
        if (n > 1) {
            transfer = last;
            JoinWithText(compute, text, pieces, 1, n - 2);
        } else {
            transfer = text;
        }
        return;
    }

    if (n > 1 && chars.Holds(last, "PM(") && chars.Holds(pieces[n - 2], "DM(")) {
        type = 11;
        if (n >= 3) JoinPieces(compute, pieces, 0, n - 3);
        transfer = pieces[n - 2];
        transfer += ',';
        transfer += last;
        return;
    }

    size_t eq = last.find('=');
    if (eq != View::npos) {
        View left = last.substr(0, eq);
        std::string skipped;
        StripCondition(left, skipped);
        left = TrimTrailingBlanksView(LeftTrim(left));
        View right = LeftTrim(last.substr(eq + 1));
        if (IsUniversalRegister_adsp(left, processorCode) && IsUniversalRegister_adsp(right, processorCode)) {
            type = 15;
            StripCondition(text, condition);
            transfer = last;
            if (n > 1) JoinWithText(compute, text, pieces, 1, n - 2);
            return;
        }
    }

    if (!chars.Holds(last, "DM(") && !chars.Holds(last, "PM(")) {
        type = 12;
        StripCondition(text, condition);
        JoinWithText(compute, text, pieces, 1, n - 1);
        return;
    }

    size_t open = last.find('(');
    if (open == 0) return; // no form: the type stays unset and the encoder refuses it
    type = 13;
    if (BeginsWithDigit(LeftTrim(last.substr(open + 1))) || BeginsWithDigit(AfterFirst(last, ","))) type = 14;
    StripCondition(text, condition);
    transfer = ',';
    transfer += last;
    if (n > 1) JoinWithText(compute, text, pieces, 1, n - 2);
}

// The shifter and bit keywords, with the first place of each in a text found
// in one pass.
constexpr View kShiftKeywords[] = {"LSHIFT", "ASHIFT", "ROT", "BCLR", "BSET", "BTGL", "BTST", "FDEP", "FEXT"};
constexpr size_t kShiftKeywordCount = sizeof kShiftKeywords / sizeof kShiftKeywords[0];

void FindShiftKeywords(View text, size_t (&at)[kShiftKeywordCount]) {
    for (size_t& p : at)
        p = View::npos;
    // The first letter matched already; the rest compared by hand.
    auto note = [&](size_t k, size_t i) {
        const View keyword = kShiftKeywords[k];
        if (at[k] != View::npos || text.size() - i < keyword.size()) return;
        for (size_t j = 1; j < keyword.size(); ++j)
            if (text[i + j] != keyword[j]) return;
        at[k] = i;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case 'L':
            note(0, i);
            break;
        case 'A':
            note(1, i);
            break;
        case 'R':
            note(2, i);
            break;
        case 'B':
            for (size_t k = 3; k <= 6; ++k)
                note(k, i);
            break;
        case 'F':
            note(7, i);
            note(8, i);
            break;
        default:
            break;
        }
    }
}

} // namespace

int IsUniversalRegister_adsp(std::string_view text, int processorCode) {
    if (text.size() < 2) return 0; // every name has two letters at least
    if (StartsWith(text, "MR") && text.size() >= 4) {
        View code = text.substr(2, 2);
        if (code == "0F" || code == "1F" || code == "2F" || code == "0B" || code == "1B" || code == "2B")
            return 0;
    }
    if (BeginsWithSystemRegister(text, processorCode == 21160)) return 1;
    switch (text[0]) {
    case 'B':
    case 'I':
    case 'M':
    case 'R':
    case 'L':
    case 'F':
    case 'S':
    case '\0': // as the letter search has always taken it
        if (text.size() == 2 && text[1] >= '0' && text[1] <= '9') return 1;
        if (text.size() == 3 && text[1] == '1' && text[2] >= '0' && text[2] <= '5') return 1;
        break;
    default:
        break;
    }
    return 0;
}

namespace {

int IsImmediateShift(View text, const TextChars& chars) {
    static constexpr TextChars::Part kParts[] = {"LSHIFT", "ASHIFT", "ROT",  "BCLR", "BSET",
                                                 "BTGL",   "BTST",   "FDEP", "FEXT"};
    bool any = false;
    for (const TextChars::Part& part : kParts)
        any = any || chars.MayHold(part);
    if (!any) return 0;
    size_t at[kShiftKeywordCount];
    FindShiftKeywords(text, at);
    for (size_t k = 0; k < kShiftKeywordCount; ++k) {
        const size_t p = at[k];
        if (p == View::npos) continue;
        if (p == 0 && k != 6) continue; // only BTST counts at the start
        View after = text.substr(p + kShiftKeywords[k].size());
        size_t by = after.find(" BY ");
        if (by == View::npos) RaiseCompileError(1);
        View operand = after.substr(by + 4);
        const size_t first = NonBlankAt(operand, 0);
        return first != View::npos && std::strchr("-0123456789", operand[first]) != nullptr;
    }
    return 0;
}

} // namespace

int IsImmediateShift_adsp(std::string_view text) {
    return IsImmediateShift(text, TextChars(text));
}

void SplitInstruction_adsp(std::string_view line, std::string& compute, std::string& condition,
                           std::string& transfer, int& type, int processorCode) {
    const TextChars chars(line);
    static thread_local std::vector<View> pieces;
    pieces.clear();
    if (chars.Holds(line, ",")) {
        type = 0;
        SplitPieces(line, pieces);
    } else {
        pieces.push_back(line);
    }
    const size_t n = pieces.size();
    View text = pieces[0];

    if (IsImmediateShift(text, chars)) {
        type = 10;
        StripCondition(text, condition);
        size_t comma = text.find(',');
        if (comma != View::npos) {
            compute = text.substr(0, comma);
            transfer = text.substr(comma + 1);
        } else {
            compute = text;
        }
        return;
    }

    if (StartsWith(text, "PUSH ") || StartsWith(text, "POP ") || StartsWith(text, "FLUSH ")) {
        type = 103;
        transfer = line;
        return;
    }

    // The pieces behind the first are changed in place below: nothing reads
    // them afterwards.
    const bool call = chars.Holds(text, "CALL");
    if (call || chars.Holds(text, "JUMP")) {
        const bool callWord = call && chars.Holds(text, "CALL ");
        if (callWord || chars.Holds(text, "JUMP ")) {
            type = callWord ? 2 : 1;
            StripCondition(text, condition);
            transfer = text;
            if (n > 1) RaiseCompileError(1);
            return;
        }
        if (chars.Holds(text, "CALLR(")) {
            type = 18;
            StripCondition(text, condition);
            transfer = text;
            if (n > 1) {
                if (StartsWith(pieces[1], "ELSE ")) {
                    pieces[1] = pieces[1].substr(5);
                    transfer += ",ELSE";
                }
                JoinPieces(compute, pieces, 1, n - 1);
            }
            return;
        }
        if (chars.Holds(text, "JUMPR(")) {
            type = 17;
            StripCondition(text, condition);
            transfer = text;
            if (n > 1) {
                size_t lastCompute = n - 1;
                if (chars.Holds(pieces[n - 1], "DM(")) {
                    if (StartsWith(pieces[1], "ELSE ")) {
                        pieces[1] = pieces[1].substr(5);
                        transfer += ", ELSE ";
                    }
                    transfer += ",";
                    transfer += pieces[n - 1];
                    lastCompute = n - 2;
                    type = 19;
                }
                if (StartsWith(pieces[1], "ELSE")) {
                    pieces[1] = pieces[1].substr(4);
                    transfer += ", ELSE ";
                }
                JoinPieces(compute, pieces, 1, lastCompute);
            } else {
                std::string bare;
                RemoveBlanksInto(text, bare);
                if (chars.Holds(bare, "JUMPR(PC,")) type = 1;
            }
            return;
        }
    }

    size_t rts = chars.Find(text, "RTS");
    bool quadRoot = rts != View::npos && rts > 0 && text.find("QRTS") == rts - 1;
    if (chars.Holds(text, "RT") && (rts != View::npos || chars.Holds(text, "RTI")) && !quadRoot) {
        StripCondition(text, condition);
        transfer = text;
        if (n > 1) {
            if (chars.Holds(pieces[1], "ELSE ")) {
                pieces[1] = pieces[1].substr(5);
                transfer += " ELSE";
            }
            JoinPieces(compute, pieces, 1, n - 1);
        }
        type = chars.Holds(text, "RTI") ? 21 : 20;
        return;
    }

    SplitMoveOrCompute(chars, pieces, text, compute, condition, transfer, type, processorCode);
}

namespace {

// Blanks off both ends, then one comma off each end, then blanks again.
void Tidy(std::string& part) {
    if (part.empty()) return;
    View v = TrimBlanksView(part);
    if (!v.empty() && v.front() == ',') v.remove_prefix(1);
    if (!v.empty() && v.back() == ',') v.remove_suffix(1);
    v = TrimBlanksView(v);
    if (v.size() == part.size()) return;
    const size_t from = static_cast<size_t>(v.data() - part.data());
    part.erase(0, from);
    part.resize(v.size());
}

// The end of the parenthesised group that opens at `open`, npos when it
// does not close.
size_t GroupEnd(View text, size_t open) {
    int depth = 0;
    for (size_t k = open; k < text.size(); ++k) {
        if (text[k] == '(') ++depth;
        if (text[k] == ')' && --depth == 0) return k;
    }
    return View::npos;
}

// One register or one number: a name or digits, a "-" before a number.
bool IsSingleOperand(View text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
    return true;
}

// A memory access ("DM(...)" or "PM(...)") with nothing behind it.
bool IsWholeAccess(View text) {
    if (!StartsWith(text, "DM(") && !StartsWith(text, "PM(")) return false;
    const size_t close = GroupEnd(text, 2);
    return close != View::npos && TrimBlanksView(text.substr(close + 1)).empty();
}

// Each move of the transfer part is complete: a register loaded from memory,
// a memory word from a register or a number, a register from a number. A
// line with text behind what the encoder reads ("R0 = DM(I0,M0) + R1")
// would lose it silently.
bool TransferComplete(int type, View transfer) {
    const bool memory = type == 11 || type == 13 || type == 14 || (type >= 50 && type <= 52);
    if (!memory && type != 53) return true;
    std::vector<View> moves;
    SplitPieces(transfer, moves);
    for (View move : moves) {
        move = TrimBlanksView(move);
        if (!move.empty() && move.back() == ';') move = TrimBlanksView(move.substr(0, move.size() - 1));
        std::string condition;
        StripCondition(move, condition);
        const size_t eq = move.find('=');
        if (eq == View::npos) continue;
        const View left = TrimBlanksView(move.substr(0, eq)), right = TrimBlanksView(move.substr(eq + 1));
        if (type == 53) {
            if (!IsSingleOperand(right)) return false;
        } else if (StartsWith(right, "DM(") || StartsWith(right, "PM(")) {
            if (!IsWholeAccess(right)) return false;
        } else if (StartsWith(left, "DM(") || StartsWith(left, "PM(")) {
            if (!IsWholeAccess(left) || !IsSingleOperand(right)) return false;
        }
    }
    return true;
}

} // namespace

void CADSPBtocken::Parse(std::string_view line) {
    m_ComputePart.clear();
    m_Condition.clear();
    m_TransferPart.clear();
    m_Pattern.clear();
    int type = 0;
    SplitInstruction_adsp(line, m_ComputePart, m_Condition, m_TransferPart, type, m_ProcessorCode);
    Tidy(m_TransferPart);
    Tidy(m_ComputePart);
    if (!TransferComplete(type, m_TransferPart)) RaiseCompileError(1);
    m_InstructionType = type;
    if (!m_ComputePart.empty()) {
        BuildComputePattern_adsp(m_ComputePart, m_Pattern);
        std::erase(m_Pattern, ' ');
    }
}
