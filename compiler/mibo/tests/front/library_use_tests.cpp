// Which library routines a program needs, and their copies for the back end.
#include "mibo/tests/front/mibo_front_fixture.h"

namespace {

class MiboLibraryUse : public MiboFront {
protected:
    // A library of functions and procedures: "name:high calls:low calls".
    CLibrary_mibo& Library(std::vector<std::string> functions, std::vector<std::string> procedures) {
        auto library = std::make_unique<CLibrary_mibo>();
        auto calls = [](const std::string& list) {
            std::vector<std::string> names;
            for (size_t p = 0; p < list.size();) {
                size_t comma = list.find(',', p);
                if (comma == std::string::npos) comma = list.size();
                names.push_back(list.substr(p, comma - p));
                p = comma + 1;
            }
            return names;
        };
        auto fill = [&](LibRoutineUse_mibo& use, const std::string& spec) {
            const size_t a = spec.find(':'), b = spec.find(':', a + 1);
            use.highCalls = calls(spec.substr(a + 1, b - a - 1));
            use.lowCalls = calls(spec.substr(b + 1));
        };
        for (const std::string& f : functions) {
            library->functions.push_back(std::make_unique<CLibFunction_mibo>(f.substr(0, f.find(':'))));
            fill(library->functions.back()->use, f);
        }
        for (const std::string& p : procedures) {
            library->procedures.push_back(std::make_unique<CLibProcedure_mibo>(p.substr(0, p.find(':'))));
            fill(library->procedures.back()->use, p);
        }
        g_ImportedLibraries_mibo.push_back(std::move(library));
        return *g_ImportedLibraries_mibo.back();
    }
    static std::string Copies() {
        std::string s;
        for (const auto& f : g_UsedLibFunctions_mibo)
            s += "F" + f->m_Keyword + std::to_string(f->use.usedInHigh) + std::to_string(f->use.usedInLow) +
                 " ";
        for (const auto& p : g_UsedLibProcedures_mibo)
            s += "P" + p->m_Keyword + std::to_string(p->use.usedInHigh) + std::to_string(p->use.usedInLow) +
                 " ";
        return s;
    }
};

TEST_F(MiboLibraryUse, UseSpreadsOverTheCallLists) {
    Library({"FA::", "SHARED:C:"}, {"A:B:", "LOWONLY::", "SHARED::"});
    Library({}, {"B:C:", "C::", "UNUSED::D", "D::"});
    EXPECT_EQ(MarkLibraryRoutineUsed_mibo("A", 1), 1);
    EXPECT_EQ(MarkLibraryRoutineUsed_mibo("A", 1), 0);
    MarkLibraryRoutineUsed_mibo("SHARED", 0);
    MarkLibraryRoutineUsed_mibo("FA", 1);
    MarkLibraryRoutineUsed_mibo("FA", 0);
    EXPECT_EQ(MarkLibraryRoutineUsed_mibo("NOSUCH", 1), 0);
    CreateImportedLibraryObjects_mibo();
    // By library, functions first, in file order; a name in two maps is copied twice.
    EXPECT_EQ(Copies(), "FFA11 FSHARED01 PA10 PSHARED01 PB10 PC10 ");
    // The entries are left clear: a second run without new calls copies nothing.
    CreateImportedLibraryObjects_mibo();
    EXPECT_EQ(Copies(), "");
}

TEST_F(MiboLibraryUse, LowCodeReachesItsOwnCalls) {
    Library({}, {"MAIN::HELPER", "HELPER::", "OTHER:HELPER:"});
    MarkLibraryRoutineUsed_mibo("MAIN", 0);
    CreateImportedLibraryObjects_mibo();
    EXPECT_EQ(Copies(), "PMAIN01 PHELPER01 ");
    CreateImportedLibraryObjects_mibo();
    EXPECT_TRUE(g_UsedLibProcedures_mibo.empty());
}

} // namespace
