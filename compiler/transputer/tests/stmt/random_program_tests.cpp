// Random processes with array and DATA elements at every operand position:
// built-in arguments, nested groups, conditions, indices of indices, FOR
// ends and steps, element stores, LONG chains on the T2, FLOAT
// expressions on the T5 and T8, and the two-argument statements and those
// that join a value to a board register's word. No run may read a value the evaluation
// stack lost, and every optimisation level leaves the same variables.
#include "transputer/tests/stmt/build_fixture.h"

#include <map>
#include <random>
#include <set>

using namespace transputer_test;

namespace {

class RandomProgramTest : public BuildFixture {
protected:
    // Words of the named variables and of the global block after one run.
    std::map<std::string, uint32_t> Left(const std::string& body, int code, int level) {
        context.request.optimize = level;
        Compile(body, Args(code, 2));
        Evaluator e = RunCompiled(code, level != 0, 0, {});
        std::map<std::string, uint32_t> left;
        for (const auto& [name, slot] : g_LocalAddressMap) {
            static const std::set<std::string> kDeclared = {"A",  "B",  "C",  "R", "I", "LA",
                                                            "AR", "SR", "LR", "F", "FR"};
            if (name.size() < 4 || name[1] != 'L' || !kDeclared.count(name.substr(3))) continue;
            const int words = (name[2] == 'A' ? 9 : 1) * (name[0] == 'L' ? 2 : 1);
            for (int k = 0; k < words; ++k)
                left[name + "+" + std::to_string(k)] = e.Local(std::stoi(slot) + k);
        }
        for (const auto& [address, word] : e.Memory())
            if (address >= globals) left["G" + std::to_string(address)] = word;
        return left;
    }
    // No level reads a lost value, and O1 and O2 leave what O0 leaves.
    void LevelsAgree(const std::string& body, int code) {
        std::map<std::string, uint32_t> left[3];
        for (int level = 0; level < 3; ++level) {
            try {
                left[level] = Left(body, code, level);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "O" << level << ": " << e.what();
            } catch (const CCompilerexception& e) {
                ADD_FAILURE() << "O" << level << ": error " << e.m_ErrorNumber;
            }
        }
        for (int level : {1, 2})
            for (const auto& [name, word] : left[0])
                EXPECT_EQ(word, left[level][name]) << name << " at O" << level;
    }
};

// A random process for one chip: INTEGER, LONG (T2) and FLOAT (T5/T8).
class ProgramMaker {
public:
    ProgramMaker(int code, unsigned seed) : code_(code), random_(seed) {}

    // The declarations and the values the statements start from.
    std::string Make() {
        const bool t2 = code_ == 200, fpu = code_ == 450 || code_ == 800;
        std::string t = "DIM A, B, C, R, I AS INTEGER\nDIM AR[9] AS INTEGER\nDIM SR[9] AS SHORT\n";
        t += "DIM LA AS LONG\nDIM LR[9] AS LONG\n";
        t += t2 ? "GLOBAL DATA_1[9] AS SHORT\nGLOBAL DATA_3[9] AS LONG\n"
                : "GLOBAL DATA_1[9] AS SHORT\nGLOBAL DATA_2[9] AS INTEGER\n";
        if (fpu) t += "DIM F AS FLOAT\nDIM FR[9] AS FLOAT\nGLOBAL DATA_4[9] AS FLOAT\n";
        t += "A = " + std::to_string(Pick(1, 5)) + "\nB = " + std::to_string(Pick(1, 7)) + "\nC = 3\n";
        for (int k = 1; k <= 8; ++k) {
            const std::string i = std::to_string(k), v = std::to_string(Pick(-20, 20));
            t += "AR[" + i + "] = " + v + "\nSR[" + i + "] = " + i + "\nLR[" + i + "] = " + v + "\nDATA_1[" +
                 i + "] = " + i + "\nPAR[" + i + "] = " + v + "\n";
            t += t2 ? "DATA_3[" + i + "] = " + v + "\n" : "DATA_2[" + i + "] = " + v + "\n";
            if (fpu)
                t += "FR[" + i + "] = " + v + ".5\nDATA_4[" + i + "] = " + i + ".25\nFPAR[" + i + "] = 1.5\n";
        }
        return t;
    }
    // A statement of at most one line of text.
    std::string Next() {
        const bool t2 = code_ == 200, fpu = code_ == 450 || code_ == 800;
        std::string s = Statement(t2, fpu);
        while (s.size() > 200)
            s = Statement(t2, fpu);
        return s;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // An index from 1 to 8, often computed, of a local array or PAR
    // sometimes from an element; a DATA index holds no element.
    std::string Index(int depth, bool plain = false) {
        if (depth <= 0 || Pick(0, 3) == 0) return std::to_string(Pick(1, 8));
        if (plain)
            return "((" + std::string(1, "ABC"[Pick(0, 2)]) + " * " + std::to_string(Pick(1, 9)) +
                   ") AND 7) + 1";
        return "((" + Integer(depth - 1) + ") AND 7) + 1";
    }
    std::string Element(int depth) {
        static const char* kWords[] = {"AR", "SR", "DATA_1", "PAR"};
        std::string name = kWords[Pick(0, 3)];
        if (name == "PAR" && code_ == 200) name = "DATA_1"; // the T2's PAR is LONG
        if (Pick(0, 2) == 0 && code_ != 200) name = "DATA_2";
        return name + "[" + Index(depth, name.starts_with("DATA")) + "]";
    }
    std::string Operand(int depth) {
        switch (Pick(0, 5)) {
        case 0:
            return std::to_string(Pick(0, 9));
        case 1:
            return std::string(1, "ABC"[Pick(0, 2)]);
        case 2:
            return "(" + Integer(depth - 1) + ")";
        case 3:
            return std::string(Pick(0, 1) ? "SHIFT_LEFT(" : "SHIFT_RIGHT(") + Integer(depth - 1) + ", (" +
                   Integer(depth - 1) + ") AND 3)";
        default:
            return Element(depth - 1);
        }
    }
    std::string Integer(int depth) {
        if (depth <= 0) return Pick(0, 1) ? Element(0) : std::to_string(Pick(0, 9));
        static const char* kOps[] = {" + ", " - ", " * ", " AND ", " OR "};
        std::string e = Operand(depth);
        for (int k = Pick(0, 2); k > 0; --k)
            e += kOps[Pick(0, 4)] + Operand(depth);
        return e;
    }
    std::string LongTerm() {
        switch (Pick(0, 3)) {
        case 0:
            return std::to_string(Pick(0, 9));
        case 1:
            return "LR[" + Index(1) + "]";
        case 2:
            return "DATA_3[" + Index(1, true) + "]";
        default:
            return "PAR[" + Index(1) + "]"; // the T2's PAR is LONG
        }
    }
    std::string Float(int depth) {
        std::string e;
        for (int k = Pick(1, 3); k > 0; --k) {
            if (!e.empty()) e += Pick(0, 1) ? " + " : (Pick(0, 1) ? " - " : " * ");
            switch (Pick(0, 4)) {
            case 0:
                e += "1.5";
                break;
            case 1:
                e += "FR[" + Index(1) + "]";
                break;
            case 2:
                e += "DATA_4[" + Index(1, true) + "]";
                break;
            case 3:
                e += depth > 0 ? "(" + Float(depth - 1) + ")" : "FPAR[" + Index(1) + "]";
                break;
            default:
                e += Element(1);
            }
        }
        return e;
    }
    // A statement of two arguments, or one joined to a register's word.
    std::string BoardStatement(int depth) {
        const std::string x = Integer(depth), y = Integer(depth);
        switch (Pick(0, 6)) {
        case 0:
            return "POKE(20480 + ((" + x + ") AND 3) * 4, " + y + ")\n";
        case 1:
            return std::string(Pick(0, 1) ? "SET_DIGOUT((" : "CLEAR_DIGOUT((") + x + ") AND 15)\n";
        case 2:
            return "DAC(((" + x + ") AND 3) + 1, " + y + ")\n";
        case 3:
            return "R = DAC(((" + x + ") AND 3) + 1, " + y + ")\n";
        case 4:
            return std::string(Pick(0, 1) ? "WAIT(" : "SAVE_WAIT(") + x + ")\n";
        case 5:
            return "WAIT_EOCX(((" + x + ") AND 7) + 1)\n";
        default:
            return "R = SHIFT_RIGHT(" + x + ", (" + y + ") AND 3)\n";
        }
    }
    std::string Statement(bool t2, bool fpu) {
        const int depth = Pick(1, 3);
        if (Pick(0, 3) == 0) return BoardStatement(depth);
        switch (Pick(t2 ? 0 : 0, t2 || fpu ? 5 : 4)) {
        case 0:
            return "R = " + Integer(depth) + "\n";
        case 1:
            return Element(1) + " = " + Integer(depth) + "\n";
        case 2:
            return "IF (" + Integer(depth) + " < " + Integer(depth) + ") THEN\nR = R + 1\nENDIF\n";
        case 3:
            return "FOR I = (" + Integer(1) + ") AND 3 TO ((" + Integer(1) + ") AND 3) + 2 STEP ((" +
                   Integer(1) + ") AND 1) + 1\nR = R + " + Element(1) + "\nNEXT I\n";
        case 4:
            if (!t2) return "LA = " + Integer(depth) + "\n";
            [[fallthrough]];
        default:
            if (fpu) return (Pick(0, 1) ? "F = " : "FR[" + Index(1) + "] = ") + Float(depth) + "\n";
            std::string e = LongTerm();
            for (int k = Pick(1, 3); k > 0; --k)
                e += (Pick(0, 1) ? " + " : " - ") + LongTerm();
            return "LA = " + e + "\n";
        }
    }

    int code_;
    std::mt19937 random_;
};

TEST_F(RandomProgramTest, ElementsAtEveryOperandPositionLoseNoValue) {
    for (int code : {200, 400, 450, 800}) {
        for (unsigned seed = 1; seed <= 150; ++seed) {
            ProgramMaker maker(code, seed);
            const std::string start = maker.Make();
            // Each statement alone after the values, then all of them.
            std::vector<std::string> bodies;
            for (int k = 0; k < 5; ++k)
                bodies.push_back(start + maker.Next());
            std::string all = start;
            for (const std::string& body : bodies)
                all += body.substr(start.size());
            bodies.push_back(all);
            for (const std::string& body : bodies) {
                SCOPED_TRACE(std::to_string(code) + " seed " + std::to_string(seed) + ": " +
                             body.substr(start.size()));
                LevelsAgree(body, code);
            }
        }
    }
}

// Programs the random ones found, each the smallest of its kind.
TEST_F(RandomProgramTest, FoundProgramsLoseNoValue) {
    const std::string start = "DIM A, R, I AS INTEGER\nDIM SR[9] AS SHORT\nA = 3\nSR[4] = 5\nI = 1\n";
    // A product moved behind an element load, above the loop variable the
    // step is added to or the value a built-in's second argument joins.
    const char* const kBodies[] = {
        "FOR I = 1 TO 9 STEP SR[4] + A * 4\nNEXT I\n",
        "R = SHIFT_LEFT(I, SR[4] + A * 4)\n",
    };
    for (int code : {200, 400, 450, 800})
        for (const char* body : kBodies) {
            SCOPED_TRACE(std::to_string(code) + ": " + body);
            LevelsAgree(start + body, code);
        }
}

} // namespace
