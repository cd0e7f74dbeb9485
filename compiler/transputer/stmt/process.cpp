// Timing, priority and process statements, and the markers for later
// passes.
#include "transputer/stmt/statements.h"

#include "transputer/asm/stack_need.h"
#include "transputer/expr/expression.h"
#include "transputer/program.h"

#include "build_settings.h"
#include "text_utils.h"

namespace transputer {

namespace {

// The last wake-up time and the interval, to be summed: an interval that
// needs every register is computed first.
std::string WakeUpTime(const std::string& interval, int processorCode) {
    const std::string code = CompileIntegerExpression(interval, processorCode);
    if (1 + CodeStackNeed(code).peak > 3) return code + "\nldl ILNNWTIME";
    return "ldl ILNNWTIME\n" + code;
}

class CWaitt : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        return WakeUpTime(m_ArgumentText1, m_ProcessorCode) + "\nsum \ndup \nstl ILNNWTIME\ntin";
    }
};

// WAIT that notes a late wake-up in the error word and its counter and
// re-bases the wake-up time on the timer.
class CSaveWaitt : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        const std::string l = NewInternalJumpLabel();
        std::string code = WakeUpTime(m_ArgumentText1, m_ProcessorCode);
        code += "\nsum\ndup\nstl 0\nldc 4\ndiff\nldtimer\nrev\ndiff\nldc 0\ngt\ncj " + l;
        code += "\nldc 14\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\n";
        code += "ldl ILNGLOBALHEAP\nldnl IGNPROZESS_TIMERFEHLER_COUNT\nldc 1\n";
        code += "sum\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_TIMERFEHLER_COUNT\n";
        code += g_HighPriorityProcess ? "ldc 8\n" : "ldc 1\n";
        code += "ldtimer\nsum\nstl 0\n" + l + "\n";
        return code + "ldl 0\ndup\nstl ILNNWTIME\ntin";
    }
};

// The constants after ldc are the bytes from ldpi to the label, so that
// ldpi yields the label's address.
class CSET_PRI_LOW : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string&) override {
        const std::string l = NewInternalJumpLabel();
        g_HighPriorityProcess = 0;
        return "\nldpri\neqc 0\ncj " + l +
               "\nldc 9\nldpi\nldlp 0\nstnl -1\nldlp 0\nadc 1\nrunp\nldlp 0\nendp\n" + l + "\nPRI_LOW\n";
    }
};

class CSET_PRI_HIGH : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string&) override {
        const std::string l = NewInternalJumpLabel();
        g_HighPriorityProcess = 1;
        return "\nldpri\ncj " + l + "\nldc 8\nldpi\nldlp 0\nstnl -1\nldlp 0\nrunp\nldlp 0\nendp\n" + l +
               "\nPRI_HIGH\n";
    }
};

// The argument, then a run-time routine: `t2` on the T2, `other` elsewhere.
template <int t2, int other> class CRuntimeCall : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        return CompileIntegerExpression(m_ArgumentText1, m_ProcessorCode) + "\nldl ILNLOCALHEAP\ncall " +
               std::to_string(m_ProcessorCode == 200 ? t2 : other) + "\n";
    }
};
using CSTART = CRuntimeCall<1, 13>;
using CSTOP = CRuntimeCall<2, 14>;

class CREDIM : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        // The size first, as this statement has always compiled them: its error is the
        // one named, whichever compiler built us.
        const std::string size = CompileIntegerExpression(m_ArgumentText2, m_ProcessorCode);
        return LoadAbove(CompileIntegerExpression(m_ArgumentText1, m_ProcessorCode), size) +
               "\nldl ILNLOCALHEAP\ncall 9\n";
    }
};

class CFIFOCLEAR : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        return "\nldc 0\nldl ILNGLOBALHEAP\nstnl IGADATAREAD[" + m_ArgumentText1 + "]\n" +
               "\nldc 0\nldl ILNGLOBALHEAP\nstnl IGADATAWRITE[" + m_ArgumentText1 + "]\n";
    }
};

class CPROCESS_2_INTERN : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string&) override {
        if (m_ProcessorCode == 450) g_Process2Internal = 1;
        return {};
    }
};

// A statement whose text is fixed.
template <const char* text> class CFixed : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string&) override { return text; }
};
constexpr char kActivatePc[] = "\nldc 1\nldl ILNGLOBALHEAP\nstnl IGNINTPRIVREADY\n";
constexpr char kOptCalcOff[] = "\nopt_calc_off\n";
constexpr char kOptCalcOn[] = "\nopt_calc_on\n";
constexpr char kNop[] = "\nnop\n";

} // namespace

void InstallProcessGenerators() {
    SetStatementMaker("CWaitt", &MakeStatement<CWaitt>);
    SetStatementMaker("CSaveWaitt", &MakeStatement<CSaveWaitt>);
    SetStatementMaker("CSET_PRI_LOW", &MakeStatement<CSET_PRI_LOW>);
    SetStatementMaker("CSET_PRI_HIGH", &MakeStatement<CSET_PRI_HIGH>);
    SetStatementMaker("CSTART", &MakeStatement<CSTART>);
    SetStatementMaker("CSTOP", &MakeStatement<CSTOP>);
    SetStatementMaker("CREDIM", &MakeStatement<CREDIM>);
    SetStatementMaker("CFIFOCLEAR", &MakeStatement<CFIFOCLEAR>);
    SetStatementMaker("CAktivaetPC", &MakeStatement<CFixed<kActivatePc>>);
    SetStatementMaker("COPT_CALC_OFF", &MakeStatement<CFixed<kOptCalcOff>>);
    SetStatementMaker("COPT_CALC_ON", &MakeStatement<CFixed<kOptCalcOn>>);
    SetStatementMaker("CPROCESS_2_INTERN", &MakeStatement<CPROCESS_2_INTERN>);
    SetStatementMaker("CNOP", &MakeStatement<CFixed<kNop>>);
}

} // namespace transputer
