// The list's look-ahead search against the one first written. Every search
// that whole builds make (the samples, generated processes of straight code,
// deep nesting and mixed statements) and that random instruction sequences
// make must choose the same modes, come to the same verdict on waiting and
// leave the same limits on the entries' modes; the builds must write the
// same text.
#include "mibo/tests/stmt/statement_fixture.h"
#include "mibo/tests/support/emit_fixture.h"
#include "mibo/tests/support/reference_mode_search.h"

#include "mibo/emit/mode_search.h"
#include "mibo/target.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "port.h"
#include "test_rounds.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

namespace {

// Runs both searches on every call and answers with the reference's.
struct SearchComparison {
    // The hook takes a plain function pointer, which leaves no room for an object, so the results
    // are kept in static members. They outlive the scope that installs the hook and have to be
    // reset before a new comparison.
    static inline int searches = 0;
    static inline int mismatches = 0;
    static inline std::string first;

    static void Reset() {
        searches = mismatches = 0;
        first.clear();
    }

    // Runs the reference first, then the list's search on the same untouched entries, and compares
    // best mode, reach and mode limits. The reference's answer and limits are what the caller goes
    // on with, so a build under this hook writes the text that the reference search leads to.
    static SearchResult_mibo Both(CAnweisung_mibo& next, const CandidateStates_mibo& starts, int window,
                                  const SearchQuestion_mibo& question) {
        // Collects every entry up to the newest, beyond the window too, so that a limit changed
        // outside the window is also noticed.
        std::vector<CAnweisung_mibo*> entries;
        for (CAnweisung_mibo* e = &next; e; e = e->newer)
            entries.push_back(e);
        // The searches narrow the allowed modes in place. Without this copy the second search
        // would start from the limits left by the first and agree too easily.
        std::vector<std::array<bool, 7>> before;
        for (const CAnweisung_mibo* e : entries)
            before.push_back(e->allowed);
        const SearchResult_mibo reference = ReferenceModeSearch_mibo(next, starts, window, question);
        std::vector<std::array<bool, 7>> afterReference;
        for (size_t i = 0; i < entries.size(); ++i) {
            afterReference.push_back(entries[i]->allowed);
            entries[i]->allowed = before[i];
        }
        bool same = true;
        // Takes one result of the list's search. The flag can only turn from true to false, so a
        // later agreement cannot hide an earlier difference. The limits are put back at the end,
        // ready for the next search.
        auto compare = [&](const SearchResult_mibo& own) {
            // The reach counts only where the entry could wait for it.
            same = same && own.best == reference.best &&
                   (!question.ReachMatters(own.best) || own.reachesEnd == reference.reachesEnd);
            // The limits matter where the entry's mode is the optimiser's to choose.
            for (size_t i = 0; i < entries.size(); ++i) {
                if (!entries[i]->modeGiven && entries[i]->allowed != afterReference[i]) same = false;
                entries[i]->allowed = before[i];
            }
            return own;
        };
        const SearchResult_mibo own = compare(SearchModes_mibo(next, starts, window, question));
        // The list's own search starts from the deciding entry's candidates
        // as they stand (its older neighbour), and must make the same starts
        // of them as the copies.
        if (const CAnweisung_mibo* x = next.older)
            compare(
                SearchCandidateModes_mibo(next, x->candidate, x->DefaultStackMode().first, window, question));
        // The next search of the build must start from what the reference left, or the two
        // searches would no longer be compared along the reference's path.
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i]->allowed = afterReference[i];
        ++searches;
        // The increment is reached only on a mismatch. All mismatches are counted, but only the
        // first is described, as later ones may merely follow from it.
        if (!same && mismatches++ == 0) {
            std::ostringstream text;
            text << "window " << window << ": best " << own.best << " (reference " << reference.best
                 << "), reaches the end " << own.reachesEnd << " (reference " << reference.reachesEnd
                 << ")\n";
            // One line for each start that exists, with the identity and alias of its four stack
            // positions; modes without a start are left out.
            for (size_t i = 0; i < 7; ++i)
                if (starts[i]) {
                    text << "  start " << i << ":";
                    for (int p = 0; p < 4; ++p)
                        text << " [" << starts[i]->Identity(p) << "|" << starts[i]->Alias(p) << "]";
                    text << "\n";
                }
            for (const CAnweisung_mibo* e : entries)
                text << "  " << e->mnemonic << " " << e->operand
                     << (e->hasMode ? " (" + e->modeText + ")" : "") << (e->isHigh ? " high" : "")
                     << " depth " << e->depthBefore << "\n";
            first = text.str();
        }
        return reference;
    }
};

// Right after each search, one fact of one entry of its window changed
// (its depth, a permitted mode, whether it or its older neighbour makes a
// value, its operand, its kept NOP) and the changed window searched by both:
// an answer kept from the window before must not stand in for it.
struct ChangedWindows {
    // The fixed seed makes a failing change come back on the next run. Adding or removing a Pick
    // call shifts all choices after it.
    static inline std::mt19937 random{20261219};
    static inline int searches = 0, changedAnswers = 0, mismatches = 0;
    static inline std::string first;

    // Gives 0 to n - 1, so n must be at least 1.
    static int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // The answer, or "error" where the search raised one.
    static std::string Answer(SearchResult_mibo (*search)(CAnweisung_mibo&, const CandidateStates_mibo&, int,
                                                          const SearchQuestion_mibo&),
                              CAnweisung_mibo& next, const CandidateStates_mibo& starts, int window,
                              const SearchQuestion_mibo& question,
                              const std::vector<CAnweisung_mibo*>& entries) {
        // The searches are asked one after another about the same window, so the limits are saved
        // here and put back below.
        std::vector<std::array<bool, 7>> allowed;
        for (const CAnweisung_mibo* e : entries)
            allowed.push_back(e->allowed);
        std::string answer;
        try {
            const SearchResult_mibo r = search(next, starts, window, question);
            // The reach is part of the text only where the question says it matters. An answer
            // reads "3 reaches" or "3", and comparing two strings then compares the verdicts.
            answer =
                std::to_string(r.best) + (question.ReachMatters(r.best) && r.reachesEnd ? " reaches" : "");
        } catch (const CCompilerexception&) {
            answer = "error";
        }
        // This runs after an error too, because a search that threw may have narrowed some of the
        // limits already.
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i]->allowed = allowed[i];
        return answer;
    }

    // Compares both searches on the real window first and returns that answer, so the trial below
    // has no influence on the code being emitted. It then changes one fact, asks both searches
    // again, undoes the change and asks the reference once more.
    static SearchResult_mibo Run(CAnweisung_mibo& next, const CandidateStates_mibo& starts, int window,
                                 const SearchQuestion_mibo& question) {
        const SearchResult_mibo answer = SearchComparison::Both(next, starts, window, question);
        std::vector<CAnweisung_mibo*> entries;
        // Holds next and at most window entries after it: a window of 25 gives up to 26 entries.
        for (CAnweisung_mibo* e = &next; e && static_cast<int>(entries.size()) <= window; e = e->newer)
            entries.push_back(e);
        // The mode is drawn in every call but used by fact 1 alone.
        const int fact = Pick(8), mode = Pick(7);
        // A kept NOP matters only before a reload of its cell: such an
        // entry where the window has one.
        std::vector<CAnweisung_mibo*> reloaded;
        for (CAnweisung_mibo* w : entries)
            if (w->newer && w->newer->IsTrackableLdi() && w->newer->trackedKey == w->trackedKey)
                reloaded.push_back(w);
        const std::vector<CAnweisung_mibo*>& from = fact == 6 && !reloaded.empty() ? reloaded : entries;
        // The list drawn from cannot be empty: entries holds at least next, and reloaded is taken
        // only when it has an element.
        CAnweisung_mibo& e = *from[static_cast<size_t>(Pick(static_cast<int>(from.size())))];
        CAnweisung_mibo* const older = next.older;
        // Every case flips a value, so a second call restores the first state. A new case must be
        // its own inverse as well, or the entry would go back to the list altered.
        auto change = [&] {
            switch (fact) {
            case 0:
                // Flipping the lowest bit moves the depth by one and back again: 4 becomes 5 and 5
                // becomes 4. A depth of 0 becomes 1, so it cannot turn negative.
                e.depthBefore ^= 1;
                break;
            case 1:
                e.allowed[static_cast<size_t>(mode)] = !e.allowed[static_cast<size_t>(mode)];
                break;
            case 2:
                e.pushesTop = !e.pushesTop;
                break;
            case 3:
                e.pushesSecond = !e.pushesSecond;
                break;
            case 4:
                // The first entry of a list has no older neighbour; then nothing changes and the
                // round is merely a repeat.
                if (older) older->pushesTop = !older->pushesTop;
                break;
            case 5:
                e.hasOperand = !e.hasOperand;
                break;
            case 7:
                // A store through an address forgets every cell.
                e.storesThroughAddress = !e.storesThroughAddress;
                break;
            // Reached by fact 6 alone, as Pick(8) gives 0 to 7 and the other values have cases of
            // their own.
            default:
                e.keepNop = !e.keepNop;
                break;
            }
            // The entry's own note of its modes holds only for facts that
            // never change on a real entry.
            e.searchFacts = ~uint64_t{0};
            e.searchFixedRead = false;
        };
        change();
        const std::string reference =
            Answer(&ReferenceModeSearch_mibo, next, starts, window, question, entries);
        const std::string own = Answer(&SearchModes_mibo, next, starts, window, question, entries);
        // Undoes the change and clears the entry's note once more, so that nothing noted from the
        // changed window is used for the real one.
        change();
        const std::string unchanged =
            Answer(&ReferenceModeSearch_mibo, next, starts, window, question, entries);
        // Counts how often a change mattered at all. Changes that leave the reference's answer
        // alone could not reveal an answer wrongly kept.
        ++searches;
        if (reference != unchanged) ++changedAnswers;
        // A change can make an entry no list holds (a jump without its
        // label): the searches meet its error at different places.
        if (own != reference && own != "error" && reference != "error" && mismatches++ == 0)
            first = "fact " + std::to_string(fact) + " of " + e.mnemonic + " " + e.operand + ": " + own +
                    " (reference " + reference + ", before the change " + unchanged + ")";
        return answer;
    }
};

// Installs the comparing search for as long as the object lives. A failed ASSERT returns from the
// function early, and the destructor still takes the hook out. The counters can be read until the
// next scope resets them.
class CompareScope {
public:
    CompareScope() {
        SearchComparison::Reset();
        CAnweisungStack_mibo::SetModeSearchForTests(&SearchComparison::Both);
    }
    ~CompareScope() { CAnweisungStack_mibo::SetModeSearchForTests(nullptr); }
};

// ---- generated processes ----

// The statement tests' globals; FOR counts with the local K.
const char* const kNames[] = {"A", "B", "C", "D", "X", "Y", "E", "V"};

// Writes random source text from a seed. All eight names are read, but assignments go to the last
// four, apart from elements of T and EXT. The choices form one sequence, so a new Pick anywhere
// changes the programs that come after it.
class ProcessGenerator {
public:
    explicit ProcessGenerator(uint32_t seed) : m_Random(seed) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Random); }

    // X = A + 1, Y = B + 2, ...: every value could stay in the ring.
    std::vector<std::string> Straight(int lines) {
        std::vector<std::string> body;
        const int offset = Pick(4);
        // The offset rotates the pairs of names: with offset 1 the first line is Y = B + 1 and the
        // fourth X = A + 4. The constants stay within 1 to 97.
        for (int i = 0; i < lines; ++i)
            body.push_back(std::string(kNames[4 + (i + offset) % 4]) + " = " + kNames[(i + offset) % 4] +
                           " + " + std::to_string(i % 97 + 1));
        return body;
    }

    // X = ((((A+B)+B)...+B)*C
    std::vector<std::string> Nested(int lines, int depth) {
        std::vector<std::string> body;
        for (int i = 0; i < lines; ++i) {
            std::string e = kNames[Pick(4)];
            const std::string b = kNames[Pick(8)];
            // Each round wraps the text once more and adds the same operand: A and D at depth 2
            // give ((A+D)+D).
            for (int d = 0; d < depth; ++d)
                e = "(" + e + "+" + b + ")";
            body.push_back(std::string(kNames[4 + Pick(4)]) + " = " + e + "*" + kNames[Pick(8)]);
        }
        return body;
    }

    std::string Constant() {
        // The values lie on both sides of the 16-bit limit, where constants start to be split:
        // 32767 stays whole and 32768 does not. 100000 is listed twice and so comes up twice as
        // often. The number in Pick below must match the length of this list.
        static const char* const kConstants[] = {"0",      "1",          "7",      "300",    "32767",
                                                 "32768",  "100000",     "-5",     "-40000", "0FFFFH",
                                                 "12345H", "2147483647", "100000", "-1",     "080000000H"};
        return kConstants[Pick(15)];
    }

    std::string Operand(int depth) {
        // At depth 0 only cases 0 to 4 can come up, none of which calls Expression. The cases that
        // do recurse pass depth - 1, so the nesting ends. Cases 3 and 4 fall to the default, a
        // plain name.
        switch (Pick(depth > 0 ? 9 : 5)) {
        case 0:
        case 1:
            return Constant();
        case 2:
            return "T[" + std::to_string(Pick(8)) + "]";
        case 5:
            // The mask keeps the index within 0 to 7 whatever the expression yields, the same
            // range as the constant indices.
            return "T[(" + Expression(depth - 1) + ") & 7]";
        case 6: {
            static const char* const kCalls[] = {"ABSI(", "NOT(", "SHIFT_LEFT(", "SHIFT_RIGHT("};
            const int c = Pick(4);
            // ABSI and NOT take one argument; the shifts, at index 2 and 3, get a count as well.
            std::string call = std::string(kCalls[c]) + Expression(depth - 1);
            // A constant count must fit the shift's five bits.
            if (c >= 2) call += ", " + (Pick(2) ? std::to_string(Pick(32)) : std::string(kNames[Pick(8)]));
            return call + ")";
        }
        case 7:
            return "(" + Expression(depth - 1) + ")";
        case 8:
            return std::string(kNames[Pick(8)]) + " ^ " + (Pick(2) ? Constant() : kNames[Pick(8)]);
        default:
            return kNames[Pick(8)];
        }
    }

    std::string Expression(int depth) {
        static const char* const kOperators[] = {" + ", " - ", " * ", " & ", " | ", " % ", " / "};
        std::string e = Operand(depth);
        // Adds up to three more operands, none of them in about one case out of four.
        for (int n = Pick(4); n > 0; --n) {
            const int op = Pick(7);
            // A " / " is followed by the constant 7, so no generated division can have a divisor
            // of zero.
            e += kOperators[op] + (op == 6 ? std::string("7") : Operand(depth));
        }
        return e;
    }

    // A side of a comparison: nothing that would read as a compound condition.
    std::string Side() {
        switch (Pick(5)) {
        case 0:
            return Constant();
        case 1:
            return "T[" + std::to_string(Pick(8)) + "]";
        case 2:
            // The whole expression sits inside the call's brackets, so its operators do not appear
            // at the level of the comparison.
            return "ABSI(" + Expression(1) + ")";
        case 3:
            return std::string(kNames[Pick(8)]) + " + " + Constant();
        default:
            return kNames[Pick(8)];
        }
    }

    // Relations as the preprocessor leaves them ("<>", "<=", ">=" in one character).
    std::string Condition() {
        // The space after \xA7 also ends the escape; a hexadecimal digit in its place would be
        // read as part of the character.
        static const char* const kRelations[] = {" = ", " < ", " > ", " $ ", " # ", " \xA7 "};
        return "(" + Side() + kRelations[Pick(6)] + Side() + ")";
    }

    void Statement(std::vector<std::string>& body, int depth) {
        // Drawn before the case is chosen, and so also for statements without a target; moving it
        // would change the generated programs.
        const std::string target = kNames[4 + Pick(4)];
        // At depth 0 only cases 0 to 8 come up, which are single statements. Cases 9 to 13 open
        // blocks and pass depth - 1 to them. Plain assignment has three cases and IF two, so they
        // are drawn more often.
        switch (Pick(depth > 0 ? 14 : 9)) {
        case 0:
        case 1:
        case 2:
            body.push_back(target + " = " + Expression(2));
            break;
        case 3:
            body.push_back("T[" + (Pick(2) ? std::to_string(Pick(8)) : "(" + Expression(1) + ") & 7") +
                           "] = " + Expression(1));
            break;
        case 4:
            body.push_back(Pick(2) ? "INC " + target : "DEC " + target);
            break;
        case 5:
            // A NOP of its own, then perhaps a wide constant whose high half it carries.
            body.push_back(Pick(2) ? "NOP" : "NOPS 1");
            body.push_back(target + " = " + Constant());
            break;
        case 6:
            body.push_back("EXT[" + (Pick(2) ? std::to_string(Pick(8)) : "(" + Expression(1) + ") & 7") +
                           "] = " + Expression(1));
            break;
        case 7:
            body.push_back("OUT 100, " + Expression(1));
            break;
        case 8:
            body.push_back(target + " = " + Constant() + " + " + kNames[Pick(8)]);
            break;
        case 9:
        case 10:
            body.push_back("IF " + Condition() + " THEN");
            Block(body, depth - 1);
            if (Pick(2)) {
                body.push_back("ELSE");
                Block(body, depth - 1);
            }
            body.push_back("ENDIF");
            break;
        case 11:
            // The start is 0 to 2 and a step, where given, 1 to 3. Operand(0) keeps the limit free
            // of nested expressions. Nested loops all count with K, which does no harm because the
            // programs are compiled and not run.
            body.push_back("FOR K = " + std::to_string(Pick(3)) + " TO " + Operand(0) +
                           (Pick(2) ? " STEP " + std::to_string(1 + Pick(3)) : ""));
            Block(body, depth - 1);
            body.push_back("NEXT K");
            break;
        case 12:
            body.push_back("DO");
            Block(body, depth - 1);
            body.push_back("UNTIL " + Condition());
            break;
        default:
            body.push_back("SELECTCASE " + std::string(kNames[Pick(8)]));
            for (int c = 0, n = 1 + Pick(3); c < n; ++c) {
                // Each pass has a pair of values of its own, 0 or 1, then 2 or 3, then 4 or 5, so
                // no CASE value can occur twice.
                body.push_back("CASE " + std::to_string(c * 2 + Pick(2)));
                Block(body, depth - 1);
            }
            if (Pick(2)) {
                body.push_back("CASEELSE");
                Block(body, depth - 1);
            }
            body.push_back("ENDSELECT");
            break;
        }
    }

    // Gives one to three statements, so a block is not empty. Block and Statement call each other,
    // and that ends because Statement opens blocks only while depth is above 0.
    void Block(std::vector<std::string>& body, int depth) {
        for (int n = 1 + Pick(3); n > 0; --n)
            Statement(body, depth);
    }

    std::vector<std::string> Mixed(int statements) {
        std::vector<std::string> body;
        // The count is compared with lines, not statements, and checked between whole statements.
        // A block is therefore closed even if the body grows past the number asked for.
        while (static_cast<int>(body.size()) < statements)
            Statement(body, 2);
        return body;
    }

private:
    std::mt19937 m_Random;
};

// Runs complete builds through the registered target, with source and results in a scratch folder,
// and compares the files written with and without the reference search.
class MiboModeSearchEquivalence : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration has to come before the lookup, which finds the target by its processor
        // code.
        RegisterMiboCompiler();
        target = FindTargetByProcessor(0x9001);
        ASSERT_NE(target, nullptr);
        SetMainFrame(&frame);
        settings.extendedOutput = 1;
        // The current folder belongs to the whole process, so it is remembered here and put back
        // in TearDown for the tests that follow.
        savedFolder = std::filesystem::current_path();
        std::filesystem::current_path(scratch.Dir());
    }
    void TearDown() override {
        std::filesystem::current_path(savedFolder);
        target->reset();
        // The frame is a member of this fixture; the global pointer must be cleared before the
        // fixture is destroyed.
        SetMainFrame(nullptr);
    }
    // Builds the source at the level; what it wrote (the assembly text and
    // the image), or the error that ended it.
    std::string Build(const std::string& source, int level, bool library = false) {
        BuildRequest request;
        request.kind = library ? BuildKind::MakeLibFile : BuildKind::MakeBinFile;
        request.processorCode = 0x9001;
        request.process.optLevel = level;
        request.sourcePath = scratch.Write("P.BAS", source);
        request.basePath = scratch.Path("P");
        frame.BeginBuild();
        // Files of an earlier build are removed first. A build that stops early would otherwise
        // have the old text read as its own result.
        for (const char* written : {"P.ASM", "P.TTI", "P.LIT"})
            std::filesystem::remove(scratch.Path(written));
        std::string outcome;
        try {
            if (library)
                target->buildLibrary(With(request));
            else
                target->build(With(request));
        } catch (const CCompilerexception& e) {
            // The error becomes part of the outcome, so two builds must also fail alike. Files
            // written before the error are still added below.
            outcome = "error " + std::to_string(e.m_ErrorNumber) + " " + e.m_LineText + "\n";
        }
        target->reset();
        for (const char* written : {"P.ASM", "P.TTI", "P.LIT"}) {
            std::string bytes;
            if (port::ReadFileBytes(scratch.Path(written), bytes))
                outcome += std::string(written) + "\n" + bytes;
        }
        return outcome;
    }
    // Every search of the builds at every level agrees, and so do the texts.
    void ExpectSame(const std::string& name, const std::string& source, bool library = false,
                    bool wholeText = true) {
        // Builds with the list's own search first, then with the hook in place. As the hook
        // answers with the reference's choice, equal outcomes mean that both searches lead to the
        // same files.
        for (int level = 0; level <= 2; ++level) {
            std::string own;
            if (wholeText) own = Build(source, level, library);
            std::string compared;
            {
                // The inner braces limit the hook to this one build; the plain build of the next
                // level must run without it.
                CompareScope compare;
                compared = Build(source, level, library);
                ASSERT_EQ(SearchComparison::mismatches, 0)
                    << name << " at OPT_LEVEL " << level << ", of " << SearchComparison::searches
                    << " searches; the first:\n"
                    << SearchComparison::first << source;
                searches += SearchComparison::searches;
            }
            // The plain build was skipped without wholeText, so own would be empty here.
            if (wholeText) {
                ASSERT_EQ(own, compared) << name << " at OPT_LEVEL " << level;
            }
        }
    }

    const CompilerTarget* target = nullptr;
    CDiagnostics frame;
    ScratchDir scratch;
    // The program's settings the builds of this test run under.
    BuildContext settings;
    // Works on a copy of the settings, so a request does not stay behind for the next build.
    BuildContext With(const BuildRequest& buildRequest) const {
        BuildContext context = settings;
        context.request = buildRequest;
        return context;
    }
    std::filesystem::path savedFolder;
    int searches = 0;
};

std::string ReadExample(const std::string& path) {
    std::string text;
    // ASSERT cannot be used in a function that returns a value. After a failed read the test is
    // marked as failed and goes on with the text as it is.
    EXPECT_TRUE(port::ReadFileBytes(path, text)) << path;
    return text;
}

TEST_F(MiboModeSearchEquivalence, TheSamples) {
    const std::filesystem::path folder(TARVO_MIBO_EXAMPLES);
    for (const auto& file : std::filesystem::directory_iterator(folder))
        if (file.path().extension() == ".bas")
            ExpectSame(file.path().string(), ReadExample(file.path().string()));
    const std::string library = (folder.parent_path() / "mibo_lib.bas").string();
    // The library source lies one folder above the samples and is built as a library file.
    ExpectSame(library, ReadExample(library), true);
    // A hook that was never called would report no mismatch either, so at least one search must
    // have been compared.
    EXPECT_GT(searches, 0);
}

class MiboModeSearchEquivalenceOfStatements : public StmtFixture_mibo {
protected:
    Lines_mibo CompileAt(const Lines_mibo& program, int level) {
        // Compilations follow one another within one test, so each starts from a fresh state at
        // its own level.
        Fresh(level);
        return Compile(program);
    }
    // Every search agrees at every level; now and then the texts are
    // compared too.
    void ExpectSame(const char* name, const Lines_mibo& program, bool wholeText) {
        for (int level = 0; level <= 2; ++level) {
            Lines_mibo compared;
            {
                // Here the compared compilation comes first, and the plain one is added below only
                // where the text is to be checked, which saves time on most programs.
                CompareScope compare;
                compared = CompileAt(program, level);
                ASSERT_EQ(SearchComparison::mismatches, 0)
                    << name << " at OPT_LEVEL " << level << ", of " << SearchComparison::searches
                    << " searches; the first:\n"
                    << SearchComparison::first << ::testing::PrintToString(program);
                searches += SearchComparison::searches;
            }
            // A program that does not compile would give the same error twice and pass as equal,
            // so the generators must write valid source.
            ASSERT_FALSE(compared.size() == 1 && StartsWith(compared[0], "error"))
                << compared[0] << " in " << ::testing::PrintToString(program);
            if (wholeText) {
                ASSERT_EQ(CompileAt(program, level), compared) << name << " at OPT_LEVEL " << level;
            }
        }
        ++programs;
    }

    int searches = 0;
    int programs = 0;
};

// Instruction sequences as no generator writes them: explicit modes, NOPs
// of their own that carry a wide constant's high half, reloads, kept
// stores, element loads and stores, jumps, calls and labels.
class SequenceGenerator {
public:
    // As with the programs, the seed fixes all sequences that one generator gives.
    explicit SequenceGenerator(uint32_t seed) : m_Random(seed) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Random); }

    std::vector<Ins_mibo> Sequence() {
        static const char* const kCells[] = {"@IGN@2@A", "@IGN@2@B", "@IGN@2@C", "@ILN@2_1_@@TempInt1"};
        static const char* const kConstants[] = {"05", "07fff", "0ffff8000", "012345", "-03", "012345", "0"};
        static const char* const kModes[] = {"NOP", "DUP", "DUP2", "UP", "REV", "DOWN", "UP2"};
        std::vector<Ins_mibo> out;
        // Counts the values the sequence has put on the stack, and keeps the count within 0 to 4.
        // A draw that does not fit is skipped, so fewer instructions than length may come out.
        // What an explicit mode does to the stack is not counted, and a sequence may therefore end
        // in an error, which EmitAt turns into text.
        int depth = 0, labels = 0;
        auto cell = [&] { return std::string(kCells[Pick(4)]); };
        auto constant = [&] { return std::string(kConstants[Pick(7)]); };
        for (int i = 0, length = 5 + Pick(50); i < length; ++i) {
            switch (Pick(16)) {
            case 0:
            case 1:
                // The comma joins both steps into one statement, so the count rises only if the
                // load was added.
                if (depth < 4) out.push_back({"LDI", cell()}), ++depth;
                break;
            case 2:
                if (depth < 4) out.push_back({"LDC", constant()}), ++depth;
                break;
            // The test of the first letter keeps the label of a jump from being loaded as if it
            // were a cell.
            case 3:
                // A reload of what was just loaded or stored.
                if (depth < 4 && !out.empty() && !out.back().operand.empty() && out.back().mnemonic[0] != 'J')
                    out.push_back({Pick(2) ? "LDI" : "LDC", out.back().operand}), ++depth;
                break;
            case 4:
                if (depth >= 1) out.push_back({"STI", cell(), 0, 0, "", Pick(3) == 0}), --depth;
                break;
            case 5:
                if (depth >= 2) {
                    static const char* const kOps[] = {"ADD", "SUB", "PROD", "XOR", "AND"};
                    // Takes two values and leaves one, so the count falls by one. With a constant
                    // operand, as in case 6, it stays the same.
                    out.push_back({kOps[Pick(5)]});
                    --depth;
                }
                break;
            case 6:
                if (depth >= 1) out.push_back({Pick(2) ? "ADD" : "SUB", constant()});
                break;
            case 7:
                if (depth >= 1) out.push_back({Pick(2) ? "NEG" : "NOT"});
                break;
            case 8:
                // A NOP of its own: the next wide constant's high half goes on it.
                out.push_back({"NOP", "", 0, 0, Pick(3) == 0 ? kModes[Pick(7)] : ""});
                if (depth < 4 && Pick(2)) out.push_back({"LDC", Pick(2) ? "012345" : "0ffff8000"}), ++depth;
                break;
            case 9:
                if (depth < 4) out.push_back({"LDI", cell(), 0, 0, kModes[Pick(7)]}), ++depth;
                break;
            case 10:
                // The address lies on the stack for a moment on top of the value, which needs one
                // free place. STI without operand then takes both, so the net change is one value
                // less.
                if (depth >= 1 && depth < 4) {
                    out.push_back({"LDC", "@IGA@2@T + 0" + std::to_string(Pick(4))});
                    out.push_back({"STI"});
                    --depth;
                }
                break;
            case 11:
                // Both forms leave one more value: the operand-less LDI replaces the address by
                // the element.
                if (depth < 4) {
                    // An element loaded through its address, or by name.
                    const std::string element = "@IGA@2@T + 0" + std::to_string(Pick(4));
                    if (Pick(2)) {
                        out.push_back({"LDC", element});
                        out.push_back({"LDI"});
                    } else {
                        out.push_back({"LDI", element});
                    }
                    ++depth;
                }
                break;
            case 12:
                // A label is placed only at a count of 0, so that by this count no value has to be
                // carried across it.
                if (depth == 0) out.push_back(Label_mibo("MA" + std::to_string(++labels), Pick(2)));
                break;
            case 13:
                // Jumps forward to the label that would be made next: with two labels so far it
                // names MA3. The comparison uses up two values.
                if (depth >= 2) out.push_back({"JE", "MA" + std::to_string(labels + 1)}), depth -= 2;
                break;
            case 14:
                if (depth == 0 && Pick(4) == 0) out.push_back({"CALL", "MA_LIB"});
                break;
            default:
                // This cell's stores set the same sixth field that case 4 sets for about one store
                // in three. The reload that may follow leaves the count as it was before the
                // store.
                if (depth >= 1) out.push_back({"STI", "@ILN@2_1_@@TempInt2", 0, 0, "", 1}), --depth;
                if (depth < 4 && Pick(2)) out.push_back({"LDI", "@ILN@2_1_@@TempInt2"}), ++depth;
                break;
            }
        }
        // Stores what is left, so the sequence ends with a count of 0.
        for (; depth > 0; --depth)
            out.push_back({"STI", cell()});
        return out;
    }

private:
    std::mt19937 m_Random;
};

class MiboModeSearchEquivalenceOfSequences : public EmitFixture_mibo {
protected:
    // Turns an error into a single line of output, so that a sequence that fails can be compared
    // like any other. Start gives the next call a new beginning after such an error.
    std::vector<std::string> EmitAt(const std::vector<Ins_mibo>& in, int level) {
        Start(level);
        try {
            return Emit(in);
        } catch (const CCompilerexception& e) {
            return {"error " + std::to_string(e.m_ErrorNumber)};
        }
    }
};

// The first search is slow where many values stay in the ring (the reason
// for the new one): the suite runs some thousand programs in a few seconds;
// TARVO_MIBO_SEARCH_ROUNDS asks for more rounds; fewer than the suite's own
// would only leave a suite below the searches it expects.
int Rounds(int suite) {
    const char* rounds = std::getenv("TARVO_MIBO_SEARCH_ROUNDS");
    // The larger number wins: for a suite of 40, "100" gives 100 and "10" gives 40. Text that is
    // not a number reads as 0 and also leaves 40.
    return rounds ? std::max(suite, std::atoi(rounds)) : suite;
}

TEST_F(MiboModeSearchEquivalenceOfStatements, GeneratedPrograms) {
    ProcessGenerator generator(20261218);
    for (int round = 0, rounds = Rounds(tarvo_test::TestRounds(40)); round < rounds; ++round) {
        // One round in four also compares the texts, which costs a second compilation at each
        // level.
        const bool whole = round % 4 == 0;
        ExpectSame("straight code", generator.Straight(4 + generator.Pick(6)), whole);
        ExpectSame("deep nesting", generator.Nested(1 + generator.Pick(2), 1 + generator.Pick(16)), whole);
        // Of the five mixed programs of a round, the first alone has its text compared. A round
        // makes seven programs in all, each compiled at three levels.
        for (int n = 0; n < 5; ++n)
            ExpectSame("mixed statements", generator.Mixed(8 + generator.Pick(20)), whole && n == 0);
    }
    EXPECT_GT(searches, tarvo_test::TestRounds(1000));
}

TEST_F(MiboModeSearchEquivalenceOfSequences, AKeptAnswerTellsWindowsApartByEveryFact) {
    SequenceGenerator generator(4711);
    // These counters are static and no scope resets them, so the test clears them itself.
    ChangedWindows::searches = ChangedWindows::changedAnswers = ChangedWindows::mismatches = 0;
    CAnweisungStack_mibo::SetModeSearchForTests(&ChangedWindows::Run);
    // The emitted lines are of no interest here, as the hook does the counting. EmitAt catches the
    // compiler's errors, so the loop runs to its end and the hook is taken out below.
    for (int round = 0, rounds = Rounds(700); round < rounds; ++round)
        EmitAt(generator.Sequence(), 2);
    // Must come before the test ends, since the hook is static and would stay in place for the
    // tests after this one.
    CAnweisungStack_mibo::SetModeSearchForTests(nullptr);
    EXPECT_EQ(ChangedWindows::mismatches, 0)
        << "of " << ChangedWindows::searches << "; the first: " << ChangedWindows::first;
    EXPECT_EQ(SearchComparison::mismatches, 0) << SearchComparison::first;
    // The changes reach the answers often enough to tell.
    EXPECT_GT(ChangedWindows::changedAnswers, 100) << "of " << ChangedWindows::searches;
}

TEST_F(MiboModeSearchEquivalenceOfSequences, RandomSequences) {
    SequenceGenerator generator(777);
    int searches = 0;
    for (int round = 0, rounds = Rounds(tarvo_test::TestRounds(3000)); round < rounds; ++round) {
        // The sequence is drawn once for all three levels, so a difference between levels comes
        // from the search and not from the input.
        const std::vector<Ins_mibo> in = generator.Sequence();
        for (int level = 0; level <= 2; ++level) {
            std::vector<std::string> compared;
            {
                CompareScope compare;
                compared = EmitAt(in, level);
                ASSERT_EQ(SearchComparison::mismatches, 0)
                    << "round " << round << " at OPT_LEVEL " << level << "; the first:\n"
                    << SearchComparison::first;
                searches += SearchComparison::searches;
            }
            // The hook's scope has ended, so this run uses the list's own search; one round in ten
            // is checked in this way.
            if (round % 10 == 0) {
                ASSERT_EQ(EmitAt(in, level), compared) << "round " << round << " at OPT_LEVEL " << level;
            }
        }
    }
    // Guards against a run in which the sequences lead to too few searches for the agreement to
    // mean much.
    EXPECT_GT(searches, tarvo_test::TestRounds(1000));
}

} // namespace
