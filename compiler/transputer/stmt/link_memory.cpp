// LINKIN, LINKOUT, LINKOUTDBL, the channel resets, the SCSI transfers over
// link 1, MOVE, INC and DEC.
#include "transputer/stmt/statements.h"

#include "transputer/expr/expression.h"
#include "transputer/program.h"

#include "compile_error.h"
#include "text_utils.h"

#include <cstdint>
#include <cstdio>

namespace transputer {

namespace {

// The channel words: link n output at n, input at 4 + n, the event channel
// at 8 (words of 2 bytes on the T2, 4 elsewhere, from 8000 or 80000000).
constexpr int kInput = 4, kEvent = 8;

// "ldc -" and the digits that load channel `index` (the word negated, as the
// assembler reads it back).
std::string ChannelLoad(int index, int processorCode) {
    const bool t2 = processorCode == 200;
    const uint32_t word =
        t2 ? 0x8000u + 2u * static_cast<uint32_t>(index) : 0x80000000u + 4u * static_cast<uint32_t>(index);
    char digits[12];
    std::snprintf(digits, sizeof digits, "%x", 0u - word);
    std::string text = digits;
    if (t2 && text.size() > 4) text.erase(0, text.size() - 4);
    return "\nldc -" + text;
}

// SYNC1 to SYNC4: the soft channel's address, or error 6.
std::string SoftChannel(const std::string& channel) {
    if (channel.size() < 5 || channel[4] < '1' || channel[4] > '4') RaiseCompileError(6);
    return std::string("\nldl ILNGLOBALHEAP\nldnlp IGNSYNC") + channel[4];
}

// The link number of `channel`'s first character, 0 to `highest`, or error 6.
int LinkNumber(const std::string& channel, int highest) {
    if (channel.empty() || channel[0] < '0' || channel[0] > '0' + highest) RaiseCompileError(6);
    return channel[0] - '0';
}

class LinkStatement : public Ctocken {
public:
    using Ctocken::Ctocken;

protected:
    // The encoded operand of a variable argument (its index kept as text);
    // error 5 when the name is not declared.
    static std::string Operand(const std::string& argument) {
        const size_t open = argument.find('[');
        const bool split = open != std::string::npos && open > 0;
        const auto symbol = g_VariableMap.find(split ? argument.substr(0, open) : argument);
        if (symbol == g_VariableMap.end()) RaiseCompileError(5);
        return symbol->second + (split ? argument.substr(open) : std::string());
    }
    static bool IsLocal(const std::string& operand) { return operand.size() > 1 && operand[1] == 'L'; }
    // The variable's address; a T2 LONG by its low word.
    static std::string Address(std::string operand) {
        if (operand[0] == 'L') operand += "U";
        return IsLocal(operand) ? "ldlp " + operand : "ldl ILNGLOBALHEAP\nldnlp " + operand;
    }
};

// LINKIN (channels 0 to 3 and the event channel 4) and LINKOUT (0 to 3),
// both also over the soft channels SYNC1 to SYNC4.
template <bool input> class CLink : public LinkStatement {
public:
    using LinkStatement::LinkStatement;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        std::string code = CompileIntegerExpression(m_ArgumentText3, m_ProcessorCode) + "\nstl ILN@MATEMP7\n";
        code += Address(Operand(m_ArgumentText2));
        if (m_ArgumentText1.compare(0, 4, "SYNC") == 0) {
            code += SoftChannel(m_ArgumentText1);
        } else {
            const int link = LinkNumber(m_ArgumentText1, input ? 4 : 3);
            code += ChannelLoad(input ? (link == 4 ? kEvent : kInput + link) : link, m_ProcessorCode);
        }
        return code + (input ? "\nldl ILN@MATEMP7\nin\n" : "\nldl ILN@MATEMP7\nout\n");
    }
};

// The FLOAT value widened to a double in two adjacent temporaries, sent as
// 8 bytes.
class Clinkoutdbl : public LinkStatement {
public:
    using LinkStatement::LinkStatement;
    std::string Generate(const std::string& statement) override {
        if (m_ProcessorCode != 800) RaiseCompileError(17);
        ParseArguments(statement);
        const int link = LinkNumber(m_ArgumentText1, 3);
        const std::string t1 = NewTempIntVariable(g_VariableMap);
        const std::string t2 = NewTempIntVariable(g_VariableMap);
        std::string code = t1 + "\n" + t2 + "\nldl " + t1 + "\nldl " + t2 + "\nstl " + t1 + "\n";
        code += CompileFloatExpression(m_ArgumentText2, m_ProcessorCode);
        code += "\nfpur32tor64\nldlp " + t1 + "\nfpstnldb\nldlp " + t1 + ChannelLoad(link, m_ProcessorCode);
        return code + "\nldc 8\n\nout\n";
    }
};

class CRESET_EVENTT : public LinkStatement {
public:
    using LinkStatement::LinkStatement;
    std::string Generate(const std::string&) override {
        return ChannelLoad(kEvent, m_ProcessorCode) + "\nresetch\n";
    }
};

class CRESET_SYNCT : public LinkStatement {
public:
    using LinkStatement::LinkStatement;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        if (m_ArgumentText1.compare(0, 4, "SYNC") != 0) RaiseCompileError(6);
        return SoftChannel(m_ArgumentText1) + "\nresetch\n";
    }
};

class CRESET_LINKT : public LinkStatement {
public:
    using LinkStatement::LinkStatement;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        return ChannelLoad(kInput + LinkNumber(m_ArgumentText1, 3), m_ProcessorCode) + "\nresetch\n";
    }
};

// Command word 2 (write) or 3 (read), then the count, each as a 4-byte
// message on link 1, then the data. On the T2 the LONG's high word is 0.
template <bool write> class CScsi : public LinkStatement {
public:
    using LinkStatement::LinkStatement;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        const bool t2 = m_ProcessorCode == 200;
        const std::string word = t2 ? "LLN@LSTARTWERTU" : "ILN@LSTARTWERT";
        const std::string send = "ldlp " + word + "\nldl ILN@LINK1OUT\nldc 4\nout\n";
        std::string code = t2 ? "ldc 0\nstl LLN@LSTARTWERTO\n" : "";
        code += std::string(write ? "ldc 2" : "ldc 3") + "\nstl " + word + "\n" + send;
        code += CompileIntegerExpression(m_ArgumentText2, m_ProcessorCode) + "\nstl " + word + "\n" + send;
        code += Address(Operand(m_ArgumentText1));
        code += write ? "\nldl ILN@LINK1OUT\n" : "\nldl ILN@LINK1IN\n";
        return code + "ldl " + word + "\n" + (write ? "out\n" : "in\n");
    }
};

// The count is assembly text (hexadecimal), placed as it stands.
class CMOVET : public LinkStatement {
public:
    using LinkStatement::LinkStatement;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        const std::string destination = Address(Operand(m_ArgumentText2));
        const std::string source = Operand(m_ArgumentText1);
        if (!IsLocal(source)) RaiseCompileError(27);
        return destination + "\n" + Address(source) + "\nrev\nldc " + m_ArgumentText3 + "\nmove\n";
    }
};

// INC and DEC: a SHORT off the T2 by value, everything else through its
// address.
template <bool increment> class CStep : public LinkStatement {
public:
    using LinkStatement::LinkStatement;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        const std::string& argument = m_ArgumentText1;
        const size_t open = argument.find('[');
        const bool split = open != std::string::npos && open > 0;
        const std::string name = split ? argument.substr(0, open) : argument;
        const std::string index = split ? argument.substr(open) : std::string();
        auto symbol = g_VariableMap.find(name);
        const bool named = symbol != g_VariableMap.end();
        const std::string encoded = named ? symbol->second : name;
        std::string type = encoded;
        bool found = named;
        if (type.compare(0, 3, "JGD") == 0) {
            std::string key = type + index;
            const size_t close = key.find(']');
            if (close != std::string::npos) key.erase(close + 1);
            const auto own = g_VariableMap.find(key.substr(3));
            found = own != g_VariableMap.end();
            if (found) type = own->second;
        }
        if (index.find_first_of("+-*/()") != std::string::npos) RaiseCompileError(22);
        if (!found) RaiseCompileError(5);
        if (type[0] == 'L') RaiseCompileError(30);
        const std::string v = encoded + index;
        const char* op = increment ? "sum" : "diff";
        const bool local = type.size() > 1 && type[1] == 'L';
        if (m_ProcessorCode != 200 && type[0] == 'J') {
            if (local) return "ldl " + v + "\nldc 1\n" + op + "\nstl " + v + "\n";
            return "ldl ILNGLOBALHEAP\nldnl " + v + "\nldc 1\n" + op + "\nldl ILNGLOBALHEAP\nstnl " + v +
                   "\n";
        }
        const std::string address = local ? "ldlp " + v : "ldl ILNGLOBALHEAP\nldnlp " + v;
        return address + "\ndup\nldnl 0\nldc 1\n" + op + "\nrev\nstnl 0\n";
    }
};

} // namespace

void InstallLinkGenerators() {
    SetStatementMaker("CLinkInt", &MakeStatement<CLink<true>>);
    SetStatementMaker("CLinkOutt", &MakeStatement<CLink<false>>);
    SetStatementMaker("Clinkoutdbl", &MakeStatement<Clinkoutdbl>);
    SetStatementMaker("CRESET_EVENTT", &MakeStatement<CRESET_EVENTT>);
    SetStatementMaker("CRESET_SYNCT", &MakeStatement<CRESET_SYNCT>);
    SetStatementMaker("CRESET_LINKT", &MakeStatement<CRESET_LINKT>);
    SetStatementMaker("CSCSI_WRITET", &MakeStatement<CScsi<true>>);
    SetStatementMaker("CSCSI_READT", &MakeStatement<CScsi<false>>);
    SetStatementMaker("CMOVET", &MakeStatement<CMOVET>);
    SetStatementMaker("CINCT", &MakeStatement<CStep<true>>);
    SetStatementMaker("CDECT", &MakeStatement<CStep<false>>);
}

} // namespace transputer
