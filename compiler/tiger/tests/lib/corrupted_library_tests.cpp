// A TigerSHARC library damaged anywhere, imported by a program that calls
// its routines: the build is refused as a damaged file, never an internal
// error.
#include "tiger/tests/front/front_fixture.h"

#include "build_request.h"
#include "tiger/lib/builder.h"
#include "tiger/lib/library.h"
#include "tiger/target.h"

#include <functional>

namespace {

// Every kind of parameter the builder hands a register or a slot, a pair
// result, and a callee.
const char kCorruptedLibrary[] =
    "LIB_FUNCTION SCALE(BYVAL A AS LONG, BYVAL F AS FLOAT) AS FLOAT\n"
    "  SCALE = A * F\n"
    "LIB_ENDFUNCTION\n"
    "LIB_SUB ADD(BYREF T AS FLOAT, BYVAL N AS LONG, BYREF V[] AS LONG, BYVAL W AS INT64)\n"
    "  T = T + SCALE(N, 2.0)\n"
    "LIB_ENDSUB\n";

const char kProgram[] = "IMPORT L.LIB\n"
                        "DIM X AS FLOAT\n"
                        "DIM D[4] AS LONG\n"
                        "DIM H AS INT64\n"
                        "EVENT:\n"
                        "  X = SCALE(2, X)\n"
                        "  ADD(X, 1, D, H)\n";

class TigerCorruptedLibrary : public TigerFront {
protected:
    void TearDown() override {
        TigerTarget().reset();
        TigerFront::TearDown();
    }
    // The library file Make Lib File writes for kCorruptedLibrary.
    std::string MakeLibrary() { return LibraryBytes("L", kCorruptedLibrary); }
    struct Error {
        int number;
        std::string text;
    };
    // The errors of a Make Bin File of kProgram importing `library` as L.LIB.
    std::vector<Error> Build(const std::string& library) {
        EXPECT_TRUE(port::WriteFileBytes(dir / "L.LIB", library));
        BuildContext context{program};
        context.libraryDirectory = dir.string() + "/";
        messages.BeginBuild();
        std::vector<Error> errors;
        try {
            BuildTigerProcess(context);
        } catch (const CCompilerexception& e) {
            errors.push_back(
                {e.m_ErrorNumber, e.m_Detail + " @" + std::to_string(e.m_LineNumber) + " " + e.m_LineText});
        }
        TigerTarget().reset();
        for (const BuildMessage& m : messages.Messages())
            if (m.kind == BuildMessage::Error) errors.push_back({m.errorNumber, m.text});
        return errors;
    }
    BuildRequest program;
};

// Each four bytes set to 0 and to -1 in turn. Besides 103 only what a whole
// library of another kind gives: 71 for another version or format word, 100
// for another processor's code.
TEST_F(TigerCorruptedLibrary, EveryDamagedWordIsError103NeverAnInternalError) {
    const std::string bytes = MakeLibrary();
    program = WholeBuild("P", kProgram, 1);
    ASSERT_TRUE(Build(bytes).empty());
    int refused = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); ++at)
        for (const char fill : {'\0', '\xFF'}) {
            std::string damaged = bytes;
            damaged.replace(at, 4, 4, fill);
            if (damaged == bytes) continue;
            for (const Error& e : Build(damaged)) {
                EXPECT_TRUE(e.number == 103 || (at < 8 && e.number == 71) || (at < 12 && e.number == 100))
                    << "bytes " << at << " set to " << int(fill) << ": error " << e.number << " " << e.text;
                if (e.number == 103) {
                    EXPECT_NE(e.text.find("L.LIB"), std::string::npos) << e.text;
                }
                ++refused;
            }
        }
    EXPECT_GT(refused, 2000);
}

// The fields a call takes from the library as no builder writes them: a
// parameter's register, a used register outside its pass's window, a call
// that leaves for no callee, code that stops inside an instruction line.
// Each is error 103 naming the routine and the field; a BYVAL INT64 pair as
// earlier builds named it ("X15:14") still builds.
TEST_F(TigerCorruptedLibrary, EachFieldACallIsCompiledFromIsChecked) {
    const std::string bytes = MakeLibrary();
    program = WholeBuild("P", kProgram, 1);
    using Damage = std::function<void(CLibObject_tiger & scale, CLibObject_tiger & add)>;
    const struct {
        Damage damage;
        std::string field;
    } cases[] = {
        {[](auto&, auto& add) { add.low.parameters[3]->registerName = "XR13:12"; },
         "routine ADD: LOW register of parameter 4 length 7"},
        {[](auto& scale, auto&) { scale.high.parameters[0]->registerName = "YR28"; },
         "routine SCALE: HIGH register of parameter 1 length 4"},
        {[](auto&, auto& add) { add.low.parameters[1]->inRegister = 0; },
         "routine ADD: register flag of parameter 2 0"},
        {[](auto&, auto& add) {
             add.low.usedRegisters = {"XR1", "XR20"};
         },
         "routine ADD: LOW used register 2 of length 4"},
        {[](auto& scale, auto&) { scale.high.usedRegisters = {"J31"}; },
         "routine SCALE: HIGH used register 1 of length 3"},
        {[](auto&, auto& add) { add.low.callTargets[0] = "@CALL@LIB@SCALXLOW_"; },
         "routine ADD: LOW call target 1 of length 19"},
        {[](auto& scale, auto&) { scale.low.machineCode.back() &= ~0x80000000u; },
         "routine SCALE: LOW last code word"},
        {[](auto&, auto& add) { add.low.parameters[3]->registerName = "X15:14"; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        CLibrary_tiger library;
        std::vector<uint8_t> image(bytes.begin(), bytes.end());
        library.Read(image);
        ASSERT_EQ(library.functions.size(), 1u);
        ASSERT_EQ(library.procedures.size(), 1u);
        c.damage(*library.functions[0], *library.procedures[0]);
        const std::vector<uint8_t> damaged = library.Serialize();
        const std::vector<Error> errors = Build(std::string(damaged.begin(), damaged.end()));
        if (c.field.empty()) {
            EXPECT_TRUE(errors.empty()) << errors[0].number << " " << errors[0].text;
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].number, 103);
        for (const std::string& part : {std::string("L.LIB"), c.field})
            EXPECT_NE(errors[0].text.find(part), std::string::npos) << part << " in " << errors[0].text;
    }
}

} // namespace
