// A GOTO to a label that no LABEL defines: error 44 at the GOTO's line.
#include "tiger/state.h"
#include "tiger/tests/front/front_fixture.h"

#include <filesystem>

namespace {

using TigerLabelErrors = TigerFront;

TEST_F(TigerLabelErrors, AnUndefinedLabelIsReportedAtTheGoto) {
    const struct {
        const char* source;
        int line; // of the first GOTO to an undefined label, 0 for none
    } cases[] = {
        {"DIM I AS INTEGER\nINIT:\n  I = 0\nEVENT:\n  GOTO 99\n  I = 2\nFINISH:\n  I = 1\n", 5},
        {"DIM I AS INTEGER\nINIT:\n  I = 0\nEVENT:\n  GOTO 7\n  LABEL 7\n  I = 2\n  GOTO 8\nFINISH:\n  I = "
         "1\n",
         8},
        {"DIM I AS INTEGER\nINIT:\n  GOTO 5\n  I = 0\nEVENT:\n  I = 2\nFINISH:\n  LABEL 5\n  I = 1\n", 0},
    };
    for (const auto& c : cases) {
        // As the build command does after every build.
        ResetCompilerState_tiger();
        const std::filesystem::path base = dir / "p";
        ASSERT_TRUE(port::WriteFileBytes(base.string() + ".BAS", c.source));
        settings.baseName = base.string();
        settings.processNumber = 1;
        try {
            CompileSource_tiger(context, settings);
            EXPECT_EQ(c.line, 0) << c.source;
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, 44) << c.source;
            EXPECT_EQ(e.m_LineNumber, c.line) << c.source;
            EXPECT_NE(e.m_LineText.find("GOTO"), std::string::npos) << c.source;
        }
        ResetCompilerState_tiger();
    }
}

} // namespace
