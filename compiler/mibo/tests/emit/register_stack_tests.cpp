#include "mibo/emit/register_stack.h"

#include "mibo/emit/mnemonics.h"

#include <gtest/gtest.h>

namespace {

using Ids = std::array<std::string, 4>;

CRegisterstack_mibo State(const Ids& ids, const Ids& aliases = {}) {
    CRegisterstack_mibo s;
    // Built through the edits, so that counts and signature follow.
    for (int i = 3; i >= 0; --i) {
        s.Move(kModeUp);
        s.SetTop(aliases[i]);
        if (!ids[i].empty() || !aliases[i].empty()) s.SetTopAlias(ids[i]);
    }
    return s;
}

} // namespace

TEST(RegisterStack, MovesTheRingByEachMode) {
    struct Row {
        int mode;
        Ids after;
    };
    const Ids start = {"a", "b", "c", "d"};
    const std::vector<Row> rows = {
        {kModeNop, {"a", "b", "c", "d"}},  {kModeDup, {"a", "a", "b", "c"}},
        {kModeDup2, {"a", "a", "b", "b"}}, {kModeUp, {"d", "a", "b", "c"}},
        {kModeRev, {"b", "a", "c", "d"}},  {kModeDown, {"b", "c", "d", "a"}},
        {kModeUp2, {"c", "d", "a", "b"}},  {kModeDown2, {"c", "d", "a", "b"}},
    };
    for (const Row& row : rows) {
        CRegisterstack_mibo s = State(start);
        s.Move(row.mode);
        EXPECT_EQ(s.Identities(), row.after) << row.mode;
        EXPECT_TRUE(s.Equals(State(row.after))) << row.mode;
    }
    CRegisterstack_mibo s = State(start);
    s.Move(kModeDown);
    s.Move(kModeUp);
    EXPECT_EQ(s.Identities(), start);
}

TEST(RegisterStack, KeepsCountsAndSignature) {
    CRegisterstack_mibo s = State({"[x]", "05", "", ""});
    s.Move(kModeDup);
    EXPECT_EQ(s.Identities(), (Ids{"[x]", "[x]", "05", ""}));
    EXPECT_EQ(s.IdentityCount(), 3);
    EXPECT_EQ(s.AliasCount(), 0);
    EXPECT_EQ(s.Signature(), "[<[<5<<<");

    struct Sig {
        const char* text;
        char c;
    };
    for (const Sig& sig : {Sig{"@ILN@2_0@TempInt1", '_'}, Sig{"0ff", 'f'}, Sig{"*CALC*", '*'},
                           Sig{"[x]", '['}, Sig{"", '<'}, Sig{"0", '0'}, Sig{"@ABCDE", '@'}})
        EXPECT_EQ(CRegisterstack_mibo::SignatureChar(sig.text), sig.c) << sig.text;
}

TEST(RegisterStack, ComparesByCountsSignatureAndText) {
    struct Row {
        const char* name;
        CRegisterstack_mibo a, b;
        bool equal;
    };
    const std::vector<Row> rows = {
        {"empty", State({}), State({}), true},
        {"same text, other register", State({"", "", "05", ""}), State({"", "", "", "05"}), false},
        {"only an alias differs", State({"05", "", "", ""}, {"[x]", "", "", ""}), State({"05", "", "", ""}),
         false},
        {"same signature, other text", State({"[x]", "", "", ""}), State({"[y]", "", "", ""}), false},
        {"same", State({"[x]", "05", "", ""}, {"05", "", "", ""}),
         State({"[x]", "05", "", ""}, {"05", "", "", ""}), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.a.Equals(row.b), row.equal) << row.name;
}

TEST(RegisterStack, InvalidatesAStoredCell) {
    struct Row {
        std::string id, alias;
        bool keepAlias;
        std::string idAfter, aliasAfter;
    };
    const std::vector<Row> rows = {
        {"[x]", "05", true, "05", "05"}, {"[x]", "05", false, "", "05"}, {"05", "[x]", true, "05", ""},
        {"05", "[x]", false, "05", ""},  {"[x]", "[x]", true, "", ""},
    };
    for (const Row& row : rows) {
        CRegisterstack_mibo s = State({row.id, "", "", ""}, {row.alias, "", "", ""});
        s.InvalidateKey("[x]", row.keepAlias);
        EXPECT_EQ(s.Identity(0), row.idAfter) << row.id << "/" << row.alias << " " << row.keepAlias;
        EXPECT_EQ(s.Alias(0), row.aliasAfter) << row.id << "/" << row.alias << " " << row.keepAlias;
        EXPECT_TRUE(s.Equals(State({row.idAfter, "", "", ""}, {row.aliasAfter, "", "", ""})));
    }
}

TEST(RegisterStack, KnowsWhatItHolds) {
    CRegisterstack_mibo s = State({"*CALC*", "[y]", "", ""});
    s.SetTopAlias("[x]");
    EXPECT_TRUE(s.TopHolds("[x]"));
    EXPECT_TRUE(s.TopHolds("*CALC*"));
    EXPECT_TRUE(s.HoldsAt("[y]", 1));
    std::set<std::string> keys;
    s.CollectKeys(keys);
    EXPECT_EQ(keys, (std::set<std::string>{"[x]", "[y]"}));
    s.ClearComputed();
    EXPECT_EQ(s.Alias(0), "");
    EXPECT_TRUE(s.HasKnownValue());
    EXPECT_FALSE(State({"*CALC*", "*CALC*", "", ""}).HasKnownValue());
    EXPECT_FALSE(State({}).HasKnownValue());
}
