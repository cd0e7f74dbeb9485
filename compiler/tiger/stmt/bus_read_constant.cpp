// READ_FAST_BUS for a constant count of five words and more: straight-line
// reads of eight, a twelve-word loop from twenty words on, and a tail of up
// to eleven words.
#include "tiger/stmt/bus.h"

#include "tiger/regs/regs_state.h"

#include "compile_error.h"
#include "text_utils.h"

namespace {

class ConstantRead {
public:
    ConstantRead(const std::string& destination, const std::string& element,
                 const std::string& countExpression, int processorCode, const std::string& bus)
        : m_Dst(destination), m_Element(element), m_CountExpression(countExpression),
          m_ProcessorCode(processorCode), m_Bus(bus) {}

    std::string Emit(int wordCount) {
        const std::string loop = NewInternalJumpLabel();
        int rest = wordCount;
        if (wordCount >= 8) rest = Block(wordCount, loop);
        if (rest >= 1 && rest <= 7)
            ShortTail(rest);
        else if (rest >= 8 && rest <= 11)
            LongTail(rest);
        else if (rest != 0)
            RaiseCompileError(1);
        ReleaseRegisters_tiger(
            {&m_Quad[0].quad, &m_Quad[1].quad, &m_Quad[2].quad, &m_Strobe, &m_StrobeAddress, &m_Count});
        return m_Text;
    }

private:
    void TakeQuad(int i) {
        if (m_Quad[i].quad.empty()) m_Quad[i] = SplitQuad_tiger(AllocComputeRegister_tiger(100));
    }
    void TakeStrobe() {
        if (m_Strobe.empty()) m_Strobe = AllocComputeRegister_tiger(3);
    }
    void Read(const std::string& reg, const char* op) {
        m_Text += reg + " = " + op + "j31 + " + m_Bus + "];;\n";
    }
    void Strobe() { m_Text += "[j31 + 10000010] = " + m_Strobe + ";;\n"; }
    void Address() {
        if (m_AddressEmitted) return;
        m_Text +=
            ElementAddressOrError_tiger(m_Element, m_Dst, m_ProcessorCode, &m_Known, &m_Alignment, nullptr);
        m_AddressEmitted = true;
    }
    void Store(const char* op, const char* step, const std::string& reg) {
        m_Text += std::string(op) + m_Dst + " += " + step + "] = " + reg + ";;\n";
    }
    bool QuadForm() const { return m_Known && m_Alignment == 0; }
    bool LongForm() const { return m_Known && m_Alignment == 2; }
    // The pass line of the quad's low pair and its stores.
    void QuadStores(const RegisterQuad_tiger& q) {
        m_Text += PassLine_tiger(q.low);
        if (QuadForm()) {
            Store("Q[", "4", q.quad);
        } else if (LongForm()) {
            Store("L[", "2", q.low);
            Store("L[", "2", q.high);
        } else {
            for (const std::string& w : q.word)
                Store("[", "1", w);
        }
    }
    // Words 4-5 or 8-9 lie at an even distance from the quad-aligned start.
    void EvenPairStores(const RegisterQuad_tiger& q) {
        m_Text += PassLine_tiger(q.low);
        if (QuadForm() || LongForm()) {
            Store("L[", "2", q.low);
        } else {
            Store("[", "1", q.word[0]);
            Store("[", "1", q.word[1]);
        }
    }
    void SingleStore(const std::string& reg) {
        m_Text += PassLine_tiger(reg);
        Store("[", "1", reg);
    }

    int Block(int wordCount, const std::string& loop) {
        TakeQuad(0);
        TakeQuad(1);
        TakeQuad(2);
        TakeStrobe();
        Read(m_Quad[0].quad, "Q[");
        Strobe();
        Read(m_Quad[1].quad, "Q[");
        Strobe();
        Address();
        int rest = wordCount - 8;
        if (wordCount >= 20) {
            m_StrobeAddress = AllocRegisterIn_tiger(0, 1, 3);
            std::string code =
                CompileChangeableRegister_tiger(m_CountExpression, m_Count, m_ProcessorCode, 0);
            const std::string strobeLine = "[j31 + " + m_StrobeAddress + "] = " + m_Strobe;
            m_Text += m_StrobeAddress + " = 10000010;;\n" + code;
            m_Text += m_Count + " = " + m_Count + "-8;;\n" + loop + ":\n";
            Read(m_Quad[2].quad, "Q[");
            QuadStores(m_Quad[0]);
            m_Text += strobeLine + ";;\n";
            QuadStores(m_Quad[1]);
            Read(m_Quad[0].quad, "Q[");
            m_Text += strobeLine + ";;\n";
            Read(m_Quad[1].quad, "Q[");
            QuadStores(m_Quad[2]);
            m_Text += strobeLine + ";" + m_Count + " = " + m_Count + " + -0C;;\n";
            m_Text += "comp(" + m_Count + ", 0C);;\nIF NKLT, jump " + loop + ";;\n";
            rest = rest % 12;
        }
        QuadStores(m_Quad[0]);
        QuadStores(m_Quad[1]);
        return rest;
    }

    // 1 to 7 words: one quad, one long and one single read at most.
    void ShortTail(int n) {
        TakeQuad(0);
        if (n >= 5) TakeQuad(1);
        if (n == 3 || n >= 5) TakeStrobe();
        const RegisterQuad_tiger &a = m_Quad[0], &b = m_Quad[1];
        const bool four = n >= 4, two = (n & 2) != 0, one = (n & 1) != 0;
        const std::string& pair = four ? b.low : a.low;
        const std::string& single = (n - 1) < 4 ? a.word[n - 1] : b.word[n - 5];
        int reads = 0;
        auto next = [&] {
            if (reads++) Strobe();
        };
        if (four) next(), Read(a.quad, "Q[");
        if (two) next(), Read(pair, "L[");
        if (one) next(), Read(single, "[");
        Address();
        if (four) {
            QuadStores(a);
            if (two) EvenPairStores(b);
        } else if (two) {
            // Words 0-1 at the start: one long store only two words past a quad boundary.
            m_Text += PassLine_tiger(a.low);
            if (m_Alignment == 2) {
                Store("L[", "2", a.low);
            } else {
                Store("[", "1", a.word[0]);
                Store("[", "1", a.word[1]);
            }
        }
        if (one) SingleStore(single);
    }

    // 8 to 11 words after the block: every register is taken and the address is out.
    void LongTail(int n) {
        const RegisterQuad_tiger &a = m_Quad[0], &b = m_Quad[1], &c = m_Quad[2];
        Read(a.quad, "Q[");
        Strobe();
        Read(b.quad, "Q[");
        if (n >= 10) Strobe(), Read(c.low, "L[");
        if (n == 9) Strobe(), Read(c.word[0], "[");
        QuadStores(a);
        if (n == 11) Strobe(), Read(c.word[2], "[");
        QuadStores(b);
        if (n >= 10) EvenPairStores(c);
        if (n == 9) SingleStore(c.word[0]);
        if (n == 11) SingleStore(c.word[2]);
    }

    std::string m_Dst, m_Element, m_CountExpression;
    int m_ProcessorCode;
    std::string m_Bus;
    std::string m_Text;
    RegisterQuad_tiger m_Quad[3];
    std::string m_Strobe, m_StrobeAddress, m_Count;
    bool m_AddressEmitted = false;
    int m_Known = 0, m_Alignment = 0;
};

} // namespace

std::string EmitFastBusReadConstant_tiger(const std::string& destination, const std::string& element,
                                          const std::string& countExpression, int wordCount,
                                          int processorCode, const std::string& bus) {
    return ConstantRead(destination, element, countExpression, processorCode, bus).Emit(wordCount);
}
