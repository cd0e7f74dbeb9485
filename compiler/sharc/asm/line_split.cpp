#include "asm/line_split.h"

#include "asm/compute_pattern.h"
#include "compile_error.h"
#include "text_utils.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

std::string LeftTrim(const std::string& s) {
    size_t p = s.find_first_not_of(" \t\r\n\v\f");
    return p == std::string::npos ? std::string() : s.substr(p);
}

// The text after the first occurrence of `what`, trimmed on the left ("" when absent).
std::string AfterFirst(const std::string& s, const char* what) {
    size_t p = s.find(what);
    return p == std::string::npos ? std::string() : LeftTrim(s.substr(p + std::strlen(what)));
}

bool BeginsWithDigit(const std::string& s) {
    return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0]));
}

// Pieces between the commas outside parentheses, leading blanks removed.
std::vector<std::string> SplitPieces(const std::string& line) {
    std::vector<std::string> pieces;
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
    return pieces;
}

// Takes "IF [NOT ]cond " off the front of `text` and appends the condition.
void StripCondition(std::string& text, std::string& condition) {
    if (!StartsWith(text, "IF ")) return;
    text = LeftTrim(text.substr(3));
    if (StartsWith(text, "NOT ")) {
        condition += "NOT ";
        text = LeftTrim(text.substr(4));
    }
    size_t blank = text.find(' ');
    if (blank == std::string::npos) {
        condition += text;
        text.clear();
    } else {
        condition += text.substr(0, blank);
        text = LeftTrim(text.substr(blank + 1));
    }
}

// Pieces first..last (inclusive), each followed by a comma.
std::string JoinPieces(const std::vector<std::string>& pieces, size_t first, size_t last) {
    std::string out;
    for (size_t i = first; i <= last && i < pieces.size(); ++i) {
        out += pieces[i];
        out += ',';
    }
    return out;
}

const char* const kSystemRegisters[] = {"ASTAT", "CURLCNTR", "DADDR",   "FADDR",  "IRPTL",  "IMASK", "LADDR",
                                        "LCNTR", "MODE1",    "MODE2",   "MRF0",   "MRB0",   "MR0",   "PC",
                                        "PX",    "STKY",     "TPERIOD", "TCOUNT", "USTAT1", "USTAT2"};
const char* const kSystemRegisters21160[] = {"EMUCLK", "FLAGS", "LRPTL", "MMASK", "USTAT3", "USTAT4"};

// Steps 6 to 12 of the analysis, for lines that are no shift, stack, branch or return.
void SplitMoveOrCompute(const std::vector<std::string>& pieces, std::string text, std::string& compute,
                        std::string& condition, std::string& transfer, int& type, int processorCode) {
    const size_t n = pieces.size();
    const std::string& last = pieces[n - 1];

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
        if (Contains(text, "DM(") || Contains(text, "PM(")) {
            if (!Contains(text, ",")) {
                type = 50;
                transfer = text;
                return;
            }
            std::string address = Contains(text, "DM(") ? AfterFirst(text, "DM(") : AfterFirst(text, "PM(");
            std::string second = AfterFirst(address, ",");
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
        size_t until = text.find(" UNTIL ");
        if (StartsWith(text, "DO ") && until != std::string::npos && until > 0) {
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
        if (eq != std::string::npos && eq > 0 &&
            IsUniversalRegister_adsp(RemoveBlanks(text.substr(0, eq)), processorCode)) {
            std::string right = LeftTrim(text.substr(eq + 1));
            if (!right.empty() && (std::isdigit(static_cast<unsigned char>(right[0])) || right[0] == '-')) {
                // A negated register (also "-F1" and "- R1") is a compute, not a load.
                std::string bare = RemoveBlanks(right);
                if (bare.size() > 1 && bare[0] == '-' && (bare[1] == 'R' || bare[1] == 'F')) {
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
        size_t until = pieces[1].find(" UNTIL ");
        if (until != std::string::npos && until > 0) {
            type = 3;
            transfer = pieces[0] + " , " + pieces[1];
            return;
        }
    }

    if (Contains(last, "MODIFY")) {
        type = 16;
        StripCondition(text, condition);
        if (n > 1) {
            transfer = last;
            compute = text + "," + JoinPieces(pieces, 1, n - 2);
        } else {
            transfer = text;
        }
        return;
    }

    if (n > 1 && Contains(last, "PM(") && Contains(pieces[n - 2], "DM(")) {
        type = 11;
        compute = n >= 3 ? JoinPieces(pieces, 0, n - 3) : std::string();
        transfer = pieces[n - 2] + "," + last;
        return;
    }

    size_t eq = last.find('=');
    if (eq != std::string::npos) {
        std::string left = last.substr(0, eq);
        std::string skipped;
        StripCondition(left, skipped);
        left = TrimTrailingBlanks(LeftTrim(left));
        std::string right = LeftTrim(last.substr(eq + 1));
        if (IsUniversalRegister_adsp(left, processorCode) && IsUniversalRegister_adsp(right, processorCode)) {
            type = 15;
            StripCondition(text, condition);
            transfer = last;
            if (n > 1) compute = text + "," + JoinPieces(pieces, 1, n - 2);
            return;
        }
    }

    if (!Contains(last, "DM(") && !Contains(last, "PM(")) {
        type = 12;
        StripCondition(text, condition);
        compute = text + "," + JoinPieces(pieces, 1, n - 1);
        return;
    }

    size_t open = last.find('(');
    if (open == 0) return; // no form: the type stays unset and the encoder refuses it
    type = 13;
    if (BeginsWithDigit(LeftTrim(last.substr(open + 1))) || BeginsWithDigit(AfterFirst(last, ","))) type = 14;
    StripCondition(text, condition);
    transfer = "," + last;
    if (n > 1) compute = text + "," + JoinPieces(pieces, 1, n - 2);
}

} // namespace

int IsUniversalRegister_adsp(const std::string& text, int processorCode) {
    if (StartsWith(text, "MR") && text.size() >= 4) {
        std::string code = text.substr(2, 2);
        if (code == "0F" || code == "1F" || code == "2F" || code == "0B" || code == "1B" || code == "2B")
            return 0;
    }
    for (const char* name : kSystemRegisters)
        if (StartsWith(text, name)) return 1;
    if (processorCode == 21160)
        for (const char* name : kSystemRegisters21160)
            if (StartsWith(text, name)) return 1;
    if (text.size() >= 2 && std::strchr("BIMRLFS", text[0])) {
        std::string rest = text.substr(1);
        if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return 1;
        if (rest.size() == 2 && rest[0] == '1' && rest[1] >= '0' && rest[1] <= '5') return 1;
    }
    return 0;
}

int IsImmediateShift_adsp(const std::string& text) {
    static const char* const kKeywords[] = {"LSHIFT", "ASHIFT", "ROT",  "BCLR", "BSET",
                                            "BTGL",   "BTST",   "FDEP", "FEXT"};
    for (const char* keyword : kKeywords) {
        size_t p = text.find(keyword);
        if (p == std::string::npos) continue;
        if (p == 0 && std::strcmp(keyword, "BTST") != 0) continue;
        std::string after = text.substr(p + std::strlen(keyword));
        size_t by = after.find(" BY ");
        if (by == std::string::npos) RaiseCompileError(1);
        std::string operand = RemoveBlanks(after.substr(by + 4));
        return !operand.empty() && std::strchr("-0123456789", operand[0]) != nullptr;
    }
    return 0;
}

void SplitInstruction_adsp(const std::string& line, std::string& compute, std::string& condition,
                           std::string& transfer, int& type, int processorCode) {
    std::vector<std::string> pieces;
    if (Contains(line, ",")) {
        type = 0;
        pieces = SplitPieces(line);
    } else {
        pieces.push_back(line);
    }
    const size_t n = pieces.size();
    std::string text = pieces[0];

    if (IsImmediateShift_adsp(text)) {
        type = 10;
        StripCondition(text, condition);
        size_t comma = text.find(',');
        if (comma != std::string::npos) {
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

    if (Contains(text, "CALL") || Contains(text, "JUMP")) {
        if (Contains(text, "CALL ") || Contains(text, "JUMP ")) {
            type = Contains(text, "CALL ") ? 2 : 1;
            StripCondition(text, condition);
            transfer = text;
            if (n > 1) RaiseCompileError(1);
            return;
        }
        if (Contains(text, "CALLR(")) {
            type = 18;
            StripCondition(text, condition);
            transfer = text;
            if (n > 1) {
                std::vector<std::string> rest(pieces);
                if (StartsWith(rest[1], "ELSE ")) {
                    rest[1] = rest[1].substr(5);
                    transfer += ",ELSE";
                }
                compute = JoinPieces(rest, 1, n - 1);
            }
            return;
        }
        if (Contains(text, "JUMPR(")) {
            type = 17;
            StripCondition(text, condition);
            transfer = text;
            if (n > 1) {
                std::vector<std::string> rest(pieces);
                size_t lastCompute = n - 1;
                if (Contains(rest[n - 1], "DM(")) {
                    if (StartsWith(rest[1], "ELSE ")) {
                        rest[1] = rest[1].substr(5);
                        transfer += ", ELSE ";
                    }
                    transfer += ",";
                    transfer += rest[n - 1];
                    lastCompute = n - 2;
                    type = 19;
                }
                if (StartsWith(rest[1], "ELSE")) {
                    rest[1] = rest[1].substr(4);
                    transfer += ", ELSE ";
                }
                compute = JoinPieces(rest, 1, lastCompute);
            } else if (Contains(RemoveBlanks(text), "JUMPR(PC,")) {
                type = 1;
            }
            return;
        }
    }

    size_t rts = text.find("RTS");
    bool quadRoot = rts != std::string::npos && rts > 0 && text.find("QRTS") == rts - 1;
    if (Contains(text, "RT") && (rts != std::string::npos || Contains(text, "RTI")) && !quadRoot) {
        StripCondition(text, condition);
        transfer = text;
        if (n > 1) {
            std::vector<std::string> rest(pieces);
            if (Contains(rest[1], "ELSE ")) {
                rest[1] = rest[1].substr(5);
                transfer += " ELSE";
            }
            compute = JoinPieces(rest, 1, n - 1);
        }
        type = Contains(text, "RTI") ? 21 : 20;
        return;
    }

    SplitMoveOrCompute(pieces, text, compute, condition, transfer, type, processorCode);
}

void CADSPBtocken::Parse(const std::string& line) {
    m_Line = line;
    std::string compute, condition, transfer;
    int type = 0;
    SplitInstruction_adsp(line, compute, condition, transfer, type, m_ProcessorCode);

    auto tidy = [](std::string& part) {
        if (part.empty()) return;
        part = TrimTrailingBlanks(TrimLeadingBlanks(part));
        if (!part.empty() && part.front() == ',') part.erase(0, 1);
        if (!part.empty() && part.back() == ',') part.pop_back();
        part = TrimTrailingBlanks(TrimLeadingBlanks(part));
    };
    tidy(transfer);
    tidy(compute);

    m_ComputePart = compute;
    m_Condition = condition;
    m_TransferPart = transfer;
    m_InstructionType = type;
    if (!m_ComputePart.empty()) m_Pattern = RemoveBlanks(BuildComputePattern_adsp(m_ComputePart));
}
