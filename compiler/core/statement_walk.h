// The skeleton every target's statement walk shares: the lines with their
// origins, growing behind the current line as single-line IFs expand, and
// the recovery from a statement's compile fault.
#pragma once

#include "build_request.h"
#include "build_settings.h"
#include "compile_error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Texts with their source line numbers and file indexes; lines the compiler
// makes itself carry 0 and 0.
struct LineSet {
    std::vector<std::string> texts;
    std::vector<int32_t> numbers;
    std::vector<int32_t> files;

    void Append(std::string text, int32_t number = 0, int32_t file = 0);
    void Prepend(std::string text, int32_t number = 0, int32_t file = 0);
    size_t Size() const { return texts.size(); }
    bool Empty() const { return texts.empty(); }
    void Clear();
};

// A statement walk's view of its three parallel arrays (texts, line
// numbers, file indexes). Expanded IF lines are
// inserted right behind the current line; a gap kept there makes each
// insertion cheap, so a section with many single-line IFs stays linear.
class StatementLines {
public:
    StatementLines(std::vector<std::string>& t, std::vector<int32_t>& n, std::vector<int32_t>& f)
        : m_t(t), m_n(n), m_f(f) {
        // Parallel arrays of the caller may differ in length; walk the texts.
        m_n.resize(m_t.size(), 0);
        m_f.resize(m_t.size(), 0);
    }
    ~StatementLines() { Close(); }

    size_t Size() const { return m_t.size() - m_gap; }
    const std::string& Text(size_t i) const { return m_t[Phys(i)]; }
    void SetText(size_t i, std::string text) { m_t[Phys(i)] = std::move(text); }
    int32_t Number(size_t i) const { return m_n[Phys(i)]; }
    int32_t File(size_t i) const { return m_f[Phys(i)]; }
    auto TextAt() const {
        return [this](size_t i) -> const std::string& { return Text(i); };
    }
    bool TextIs(size_t i, std::string_view text) const { return i < Size() && Text(i) == text; }

    // Inserts at logical position pos.
    void Insert(size_t pos, std::string text, int32_t number, int32_t file) {
        MoveGapTo(pos);
        if (m_gap == 0) {
            const size_t grow = 16 + m_t.size() / 2;
            m_t.insert(m_t.begin() + static_cast<std::ptrdiff_t>(m_start), grow, std::string());
            m_n.insert(m_n.begin() + static_cast<std::ptrdiff_t>(m_start), grow, 0);
            m_f.insert(m_f.begin() + static_cast<std::ptrdiff_t>(m_start), grow, 0);
            m_gap = grow;
        }
        m_t[m_start] = std::move(text);
        m_n[m_start] = number;
        m_f[m_start] = file;
        ++m_start;
        --m_gap;
    }

    void MoveGapTo(size_t pos) {
        if (m_gap == 0) {
            m_start = pos;
            return;
        }
        while (m_start < pos) {
            m_t[m_start] = std::move(m_t[m_start + m_gap]);
            m_n[m_start] = m_n[m_start + m_gap];
            m_f[m_start] = m_f[m_start + m_gap];
            ++m_start;
        }
        // Back over what was just inserted: a one-line IF inside the
        // statement of another inserts in front of the outer ENDIF.
        while (m_start > pos) {
            --m_start;
            m_t[m_start + m_gap] = std::move(m_t[m_start]);
            m_n[m_start + m_gap] = m_n[m_start];
            m_f[m_start + m_gap] = m_f[m_start];
        }
    }

    void Close() {
        if (m_gap == 0) return;
        const size_t size = Size();
        MoveGapTo(size);
        m_t.resize(size);
        m_n.resize(size);
        m_f.resize(size);
        m_gap = 0;
    }

private:
    size_t Phys(size_t i) const { return i < m_start ? i : i + m_gap; }

    std::vector<std::string>& m_t;
    std::vector<int32_t>& m_n;
    std::vector<int32_t>& m_f;
    size_t m_start = 0; // logical position of the gap
    size_t m_gap = 0;   // its length
};

// Reports a statement's compile fault at its line, in the build's language;
// true when the sink answers that the error limit is reached, so the walk
// must end.
bool ReportStatementFault(const BuildContext& context, const CCompilerexception& e,
                          const std::string& lineText, const std::string& fileName, int lineNumber);

// Runs one statement's generator. A compile fault runs `recover`, is reported
// and leaves the line without text, unless the error limit is reached: then
// the fault goes on. `context` is the reporting context, or what makes it:
// most lines have no fault, and need none.
template <class Context, class Generate, class Recover>
std::string GenerateStatement(const Context& context, Generate generate, Recover recover,
                              const std::string& lineText, const std::string& fileName, int lineNumber) {
    try {
        return generate();
    } catch (CCompilerexception& e) {
        recover();
        bool limit = false;
        if constexpr (std::is_invocable_v<const Context&>)
            limit = ReportStatementFault(context(), e, lineText, fileName, lineNumber);
        else
            limit = ReportStatementFault(context, e, lineText, fileName, lineNumber);
        if (limit) throw;
        return {};
    }
}
