/*
 * Checks the registry that maps processor codes and families to compiler targets. A lookup finds a
 * target by a listed code or else through the family the code belongs to. The registry outlives a
 * single test, so each test unregisters the families it registered.
 */
#include "target.h"

#include <gtest/gtest.h>

namespace {

// Stands in for a compiler: it ignores its context and reports success.
BuildResult Built(const BuildContext&) {
    BuildResult r;
    r.ok = true;
    return r;
}

// Sets build but not buildLibrary, so a library build found later must come from
// RegisterLibraryBuild.
CompilerTarget Target(const char* name, CompilerFamily family, int code) {
    CompilerTarget target;
    target.name = name;
    target.family = family;
    target.processorCodes = {code};
    target.build = Built;
    return target;
}

TEST(TargetTable, FindsATargetByItsCodesOrItsFamily) {
    RegisterTarget(Target("TigerSHARC", CompilerFamily::Tiger, 0x6000));
    RegisterTarget(Target("SHARC", CompilerFamily::Sharc, 21062));

    struct Case {
        int code;
        const char* target; // nullptr: none
    } cases[] = {
        {0x6000, "TigerSHARC"}, {21062, "SHARC"}, {21160, "SHARC"}, // not listed: the family's target
        {21065, nullptr}, // a family of its own, without a target here
        {800, nullptr},         {12345, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const CompilerTarget* found = FindTargetByProcessor(c.code);
        // A code without a target must give nullptr, and the case ends here before found is
        // dereferenced.
        if (!c.target) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->name, c.target);
    }
    UnregisterTarget(CompilerFamily::Tiger);
    UnregisterTarget(CompilerFamily::Sharc);
    EXPECT_EQ(FindTargetByProcessor(0x6000), nullptr);
}

TEST(TargetTable, ALibraryBuildOutlivesALaterRegistration) {
    // The library module may register before or after the target itself.
    RegisterLibraryBuild(CompilerFamily::Sharc, Built);
    // Registering the target must keep the library build stored for its family before; the entry
    // found then has both functions.
    RegisterTarget(Target("SHARC", CompilerFamily::Sharc, 21062));
    const CompilerTarget* found = FindTargetByProcessor(21062);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->build);
    EXPECT_TRUE(found->buildLibrary);
    UnregisterTarget(CompilerFamily::Sharc);
    EXPECT_EQ(FindTarget(CompilerFamily::Sharc), nullptr);
}

} // namespace
