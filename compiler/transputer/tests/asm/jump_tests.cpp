#include "transputer/tests/transputer_fixture.h"

using namespace transputer;
using namespace transputer_test;

namespace {

class JumpTest : public TransputerTest {
protected:
    // Lines with filler: a number n stands for n one-byte instructions.
    Bytes Build(std::initializer_list<std::string> items) {
        std::vector<std::string> lines;
        for (const std::string& item : items) {
            if (!item.empty() && isdigit(static_cast<unsigned char>(item[0]))) {
                const auto filler = Filler(std::stoi(item));
                lines.insert(lines.end(), filler.begin(), filler.end());
            } else {
                lines.push_back(item);
            }
        }
        return Listing(lines);
    }
    static std::string At(const Bytes& body, size_t from, size_t count) {
        return Hex(Bytes(body.begin() + static_cast<std::ptrdiff_t>(from),
                         body.begin() + static_cast<std::ptrdiff_t>(from + count)));
    }
};

TEST_F(JumpTest, BackwardJumpsAreEncodedAtOnce) {
    Bytes body = Build({"30", "MA1", "10", "j MA1"});
    EXPECT_EQ(At(body, 40, 2), "60 04");
    EXPECT_EQ(body.size(), 42u);
    body = Build({"MA2", "254", "cj MA2"});
    EXPECT_EQ(At(body, 254, 3), "61 2F AF");
    body = Build({"MA2", "253", "cj MA2"});
    EXPECT_EQ(At(body, 253, 2), "6F A1");
    // A label directly followed by a jump to it: an endless loop, not nothing.
    body = Build({"MA1", "j MA1"});
    EXPECT_EQ(Hex(body), "60 0E");
}

TEST_F(JumpTest, ForwardJumpsAreInsertedInnermostFirst) {
    EXPECT_EQ(Hex(Build({"j MA1", "MA1"})), "00");
    EXPECT_EQ(Hex(Build({"cj MA1", "MA1"})), "A0");
    Bytes body = Build({"MA1", "10", "j MA2", "10", "MA2", "10", "cj MA1"});
    EXPECT_EQ(At(body, 10, 1), "0A");
    EXPECT_EQ(At(body, 31, 2), "62 AF");
    EXPECT_EQ(body.size(), 33u);
}

TEST_F(JumpTest, JumpsContainingEachOtherShareOneLength) {
    const Bytes body = Build({"MA1", "10", "j MA2", "20", "cj MA1", "5", "MA2", "ldc 1"});
    EXPECT_EQ(At(body, 10, 3), "20 21 0C");
    EXPECT_EQ(At(body, 33, 3), "60 2D AC");
    EXPECT_EQ(At(body, 41, 1), "41"); // MA2 moved to 41
}

TEST_F(JumpTest, InsertionsMoveWhatFollowsInLineOrder) {
    // Two zero-byte jumps at one offset keep their order; the call and the
    // FINISH entry behind them move by both.
    const Bytes body = Build({"cj MA1", "j MA2", "call 3", "@FINISHPOINTER", "MA1", "20", "MA2", "ldc 1"});
    EXPECT_EQ(At(body, 0, 3), "A8 21 0A"); // cj first, then the j
    ASSERT_EQ(g_RuntimeCallFixups.size(), 1u);
    EXPECT_EQ(g_RuntimeCallFixups[0]->m_Position, 3);
    EXPECT_EQ(g_FinishCodeOffset, 9);
}

TEST_F(JumpTest, LabelsByName) {
    // A label defined twice: a later backward jump goes to the latest
    // definition, a recorded jump to the first.
    EXPECT_EQ(At(Build({"MA1", "10", "MA1", "5", "j MA1"}), 15, 2), "60 09");
    EXPECT_EQ(At(Build({"j MA1", "MA1", "10", "MA1", "ldc 1"}), 0, 1), "00");
    // Thousands of names, far more than the table first holds, each jump
    // over one byte to its own label.
    std::vector<std::string> lines;
    for (int k = 0; k < 3000; ++k)
        for (const std::string& line :
             {"cj MA" + std::to_string(k), std::string("ldc 1"), "MA" + std::to_string(k)})
            lines.push_back(line);
    const Bytes body = Listing(lines);
    ASSERT_EQ(body.size(), 6000u);
    for (size_t p = 0; p < body.size(); p += 2)
        ASSERT_EQ(At(body, p, 2), "A1 41") << p;
}

TEST_F(JumpTest, MissingLabelAndFarJumps) {
    EXPECT_EQ(ErrorOf([&] { Build({"j MA9", "ldc 1"}); }), 44);
    EXPECT_EQ(BackwardJumpLength(-1048570), 5);
    EXPECT_EQ(ErrorOf([] { BackwardJumpLength(-1048576); }), 7);
}

TEST_F(JumpTest, LongNestedChainsResolveInOnePass) {
    // Many jumps to one far label: each contains all later ones.
    std::vector<std::string> lines;
    for (int k = 0; k < 2000; ++k) {
        lines.push_back("j MAEND");
        lines.push_back("ldc 1");
    }
    lines.push_back("MAEND");
    const Bytes body = Listing(lines);
    // Every jump, decoded as the processor reads it, lands on the end.
    size_t p = 0, jumps = 0;
    while (p < body.size()) {
        if (body[p] == 0x41) {
            ++p;
            continue;
        }
        uint32_t operand = 0;
        for (;; ++p) {
            const uint8_t b = body[p];
            operand |= b & 0xF;
            if ((b & 0xF0) == 0x20)
                operand <<= 4;
            else if ((b & 0xF0) == 0x60)
                operand = ~operand << 4;
            else
                break;
        }
        ASSERT_EQ(body[p] & 0xF0, 0x00);
        ++p;
        EXPECT_EQ(p + operand, body.size()) << "jump " << jumps;
        ++jumps;
    }
    EXPECT_EQ(jumps, 2000u);
}

} // namespace
