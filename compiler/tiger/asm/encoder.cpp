/*
 * Gives encoders their default answers and reads registers, numbers and operands out of
 * instruction text. ParseOperands splits a text at the six delimiters set by SetDelimiters and
 * leaves the operand texts and register numbers in the object, to be read before its next call.
 * The number readers report no errors: they stop at the first character that does not fit and give
 * 0 when there is no digit to read. GetRegisterWordCount_tiger, in contrast, raises a compile
 * error for a name or range it cannot place.
 */
#include "tiger/asm/encoder.h"

#include "compile_error.h"
#include "text_utils.h"

#include <cctype>
#include <set>
#include <string_view>

void CTIGERBtocken::Encode(std::string, uint32_t*, int*, CSource_Btocken_tiger*) {}
int CTIGERBtocken::PatchImmediate(int, uint32_t*, int) {
    return 0;
}
int CTIGERBtocken::NeedsLongForm(const std::string&) {
    return 0;
}
int CTIGERBtocken::CreatesJumpRecord(const std::string&) {
    return 0;
}
int CTIGERBtocken::HasLabelTarget(const std::string&) {
    return 0;
}
int CTIGERBtocken::UsesJIalu(const std::string&) {
    return 0;
}
int CTIGERBtocken::UsesKIalu(const std::string&) {
    return 0;
}
std::string CTIGERBtocken::OpenTargetText(const std::string&) {
    return {};
}
int CTIGERBtocken::MaxShortImmediate() {
    return -1;
}

std::string CutAfter(const std::string& text, char mark) {
    size_t p = text.find(mark);
    return p == std::string::npos ? text : text.substr(p + 1);
}

// The row must hold at least six characters; ParseOperands takes a zero as no delimiter at that
// place.
void SetDelimiters(CTIGERBtocken& encoder, const char* row) {
    for (int i = 0; i < 6; ++i)
        encoder.Delimiters[i] = row[i] == '_' ? '\0' : row[i];
}

// The extension word must have its base value before this runs, or a later assignment would wipe
// out the moved bit.
void MoveLineEndToExtension(uint32_t* words) {
    if (words[0] & 0x80000000) {
        words[0] &= 0x7FFFFFFF;
        words[1] |= 0x80000000;
    }
}

// With the delimiters _==++_ and three operands, R1=R2+R3 gives R1, R2 and R3: the first pair of
// delimiters bounds operand one, the second pair operand two, the third pair operand three. A
// missing end mark leaves that operand empty with register number 0.
void CTIGERBtocken::ParseOperands(const std::string& text) {
    for (auto& t : OperandTexts)
        t.clear();
    std::string w = text;
    const char* d = Delimiters;
    if (d[0]) w = CutAfter(w, d[0]);
    size_t p = d[1] ? w.find(d[1]) : w.size(); // no mark: up to the end
    if (p != std::string::npos) {
        OperandTexts[0] = RemoveBlanks(w.substr(0, p));
        // The end mark stays in the rest, as the next operand may start at the same character.
        w = w.substr(p);
    }
    OperandRegisters[0] = ParseRegisterNumber_tiger(OperandTexts[0]);
    if (OperandCount == 1) return;
    w = CutAfter(w, d[2]);
    if (d[3]) {
        p = w.find(d[3]);
        OperandTexts[1] = RemoveBlanks(p == std::string::npos ? std::string() : w.substr(0, p));
        OperandRegisters[1] = ParseRegisterNumber_tiger(DropFirst(OperandTexts[1]));
        if (OperandCount == 3) {
            w = p == std::string::npos ? std::string() : w.substr(p);
            w = CutAfter(w, d[4]);
            size_t e = d[5] ? w.find(d[5]) : std::string::npos;
            OperandTexts[2] = RemoveBlanks(d[5] && e != std::string::npos ? w.substr(0, e) : (d[5] ? "" : w));
            OperandRegisters[2] = ParseRegisterNumber_tiger(DropFirst(OperandTexts[2]));
        }
        return;
    }
    OperandTexts[1] = RemoveBlanks(w);
    std::string r = DropFirst(OperandTexts[1]);
    // If the start mark comes again, the register after it counts: with a comma, R2,R3 yields 3,
    // while the operand text keeps both.
    size_t again = r.find(d[2]);
    if (again != std::string::npos && again > 0) r = DropFirst(RemoveBlanks(r.substr(again + 1)));
    OperandRegisters[1] = ParseRegisterNumber_tiger(r);
}

static int LeadingDecimal(const std::string& s, size_t from = 0) {
    int v = 0;
    for (size_t i = from; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        v = (v * 10 + (s[i] - '0')) & 0xFFFF;
    return v;
}

int LeadingDecimal_tiger(const std::string& text) {
    return LeadingDecimal(text);
}

// A range is known by its lower end: R3:2 gives 2. Letters before the digits are skipped, so XR10
// gives 10.
uint8_t ParseRegisterNumber_tiger(const std::string& text) {
    std::string t = text;
    size_t c = t.find(':');
    if (c != std::string::npos) t = t.substr(c + 1);
    size_t i = 0;
    while (i < t.size() && !std::isdigit(static_cast<unsigned char>(t[i])))
        ++i;
    return static_cast<uint8_t>(LeadingDecimal(t, i));
}

uint8_t ParseTRRegisterNumber_tiger(const std::string& text) {
    std::string t = CutAfter(text, 'R');
    t = CutAfter(t, ':');
    return static_cast<uint8_t>(LeadingDecimal(t));
}

// Blanks are skipped where they stand, as if removed first.
int ParseImmediateValue_tiger(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    bool negative = i != std::string::npos && text[i] == '-';
    if (negative) ++i;
    uint32_t v = 0;
    for (; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(ch))) break;
        int d = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (std::toupper(ch) - 'A' + 10);
        v = v * 16 + static_cast<uint32_t>(d);
    }
    // Negated as unsigned, so 80000000 does not overflow; -1F gives -31.
    return static_cast<int>(negative ? 0u - v : v);
}

int IsNumericConstant_tiger(const std::string& text) {
    static constexpr std::string_view kNotInNumber = "IJKLMNOPQRSTUVWXYZ+-*/()&|^%";
    size_t i = text.find_first_not_of(' ');
    if (i != std::string::npos && text[i] == '-') i = text.find_first_not_of(' ', i + 1);
    // A name made of hexadecimal letters is not a number: FF is refused, 0FF accepted.
    if (i == std::string::npos || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    for (; i < text.size(); ++i)
        if (text[i] != ' ' && kNotInNumber.find(text[i]) != std::string_view::npos) return 0;
    return 1;
}

int GetRegisterWordCount_tiger(const std::string& text) {
    if (text.size() <= 1) return -1;
    std::string t = text;
    while (!t.empty() && t[0] == 'F')
        t.erase(0, 1);
    while (!t.empty() && t[0] == 'L')
        t.erase(0, 1);
    if (StartsWith(t, "SXR") || StartsWith(t, "SYR")) t.erase(0, 1);
    if (!t.empty() && (t[0] == 'R' || t[0] == 'X' || t[0] == 'Y' || t[0] == 'J' || t[0] == 'K')) {
        // A name starting with R counts double what the X or Y name gives: R2 is 2 and XR2 is 1,
        // R3:2 is 4 and XR3:2 is 2. Ranges of four are refused for the R form, and a range must
        // start at a multiple of its length.
        bool rForm = t[0] == 'R';
        size_t c = t.find(':');
        if (c == std::string::npos) return rForm ? 2 : 1;
        size_t i = 0;
        while (i < t.size() && !std::isdigit(static_cast<unsigned char>(t[i])))
            ++i;
        int high = LeadingDecimal(t, i);
        int low = LeadingDecimal(t, c + 1);
        int span = high - low + 1;
        if (span == 2 && low % 2 == 0) return rForm ? 4 : 2;
        if (span == 4 && low % 4 == 0 && !rForm) return 4;
        RaiseCompileError(1);
    }
    // Compared with the untouched text, since the leading L is gone from t by now.
    if (text == "LC0" || text == "LC1") return 1;
    static const std::set<std::string> one = {
        "BUSLK",   "CJMP",    "CCNT0",  "CCNT1",      "CTL2",      "DCNTCL",     "DCNTST",     "DCNT",
        "EMUSTAT", "EMUCTL",  "IMASKH", "IMASKL",     "ILATH",     "ILATL",      "IDCODE",     "IVIRQ0",
        "IVIRQ1",  "IVIRQ2",  "IVIRQ3", "IVTIMER0HP", "IVTIMER1P", "IVTIMER0LP", "IVTIMER1LP", "PRFM",
        "SYSCON",  "SDRCON",  "SQCTL",  "SQCTLCL",    "SQCTLST",   "SYSTAT",     "SQSTAT",     "STAT1",
        "STATC1",  "STAT2",   "STATC2", "TMRIN0L",    "TMRIN0H",   "TMRIN1L",    "TMRIN1H",    "TIMER0L",
        "TIMER0H", "TIMER1L", "TIMER1H"};
    static const std::set<std::string> four = {"DCS0", "DCD0", "DCS1", "DCD1", "DCS2",
                                               "DCD2", "DCS3", "DCD3", "DC12", "DC13"};
    if (one.count(t)) return 1;
    if (t == "DSTAT" || t == "DSTATC") return 2;
    if (four.count(t)) return 4;
    RaiseCompileError(1);
}
