// The Mibo .LIT file: its bytes, the read-back of whole libraries and every
// fault of a damaged file.
#include "mibo/lib/library_file.h"

#include "compile_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Stores v at byte offset at, lowest byte first: 3000000 (0x2DC6C0) becomes c0 c6 2d 00. The value
// is made unsigned before the shift, so -1 gives four ff bytes. It overwrites in place and never
// grows b, so at + 4 must not exceed b.size(). The damage tests rely on this to patch one word and
// leave the rest of the file as it was.
void PutWord(Bytes& b, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
}

Bytes Words(std::initializer_list<int32_t> words) {
    Bytes b(words.size() * 4);
    size_t at = 0;
    for (int32_t w : words) {
        PutWord(b, at, w);
        at += 4;
    }
    return b;
}

// A text is a length word, the characters and a zero byte, and the length counts that zero byte.
// "F" gives 02 00 00 00 46 00, and the empty text still takes five bytes: 01 00 00 00 00.
Bytes Text(const std::string& s) {
    Bytes b = Words({static_cast<int32_t>(s.size() + 1)});
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Turns a throw into its number, with 0 for a run that threw nothing. Only CCompilerexception is
// caught, so an exception of another type, such as a failed allocation, leaves this helper and
// fails the test instead of passing as an error number.
int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CCompilerexception& e) {
        return e.m_ErrorNumber;
    }
    return 0;
}

// Both variants get the same parameter and stack figures and differ only in their first code word,
// 0x11 for high and 0x22 for low, so code lists written or read in swapped order show up. The -1
// checks that a code word with the top bit set survives the trip.
std::unique_ptr<CLibFunction_mibo> Function(const std::string& name, int resultType) {
    auto f = std::make_unique<CLibFunction_mibo>(name);
    f->m_ResultType = resultType;
    for (bool high : {true, false}) {
        auto& v = f->record.Variant(high);
        v.parameters.push_back(std::make_unique<CLibParameter_mibo>("A", 1, 3, 1, 0, 0, 0, 2));
        v.code = {high ? 0x11 : 0x22, -1};
        v.ownStackWords = 3;
        v.totalStackWords = 14;
        v.callTreeMax = 1;
    }
    return f;
}

// Unlike Function, this fills the two variants unevenly: the low one has no parameters and no
// code, the high one no stack figures. Empty lists next to full ones are covered that way. Other
// tests depend on the details: parameters[1] must be D, and the three high code words set the
// limit for call positions.
std::unique_ptr<CLibProcedure_mibo> Procedure(const std::string& name, std::vector<std::string> calls) {
    auto p = std::make_unique<CLibProcedure_mibo>(name);
    p->record.inlineFlag = 1;
    auto& high = p->record.highVariant;
    high.parameters.push_back(std::make_unique<CLibParameter_mibo>("S", 1, 10, 0, 0, 0, 0, 1));
    high.parameters.push_back(std::make_unique<CLibParameter_mibo>("D", 2, 7, 0, 1, 1, 10, 2));
    high.code = {7, 8, 9};
    p->record.lowVariant.ownStackWords = 12;
    p->use.highCalls = std::move(calls);
    return p;
}

// Every field a record holds, in one line, for comparing read-backs.
std::string Describe(const CLibrary_mibo& lib) {
    std::string s = std::to_string(lib.version) + "," + std::to_string(lib.format) + "," +
                    std::to_string(lib.processorCode) + "," + std::to_string(lib.systemLibrary) + ";";
    // The figures come first, then parameters marked with P, then the bare code words, all inside
    // brackets. The marks and brackets keep a value that moved from one list or variant to the
    // other from giving the same line.
    auto variant = [&](const LibRoutineVariant_mibo& v) {
        s += "[" + std::to_string(v.ownStackWords) + "," + std::to_string(v.totalStackWords) + "," +
             std::to_string(v.callTreeMax);
        for (const auto& p : v.parameters)
            s += " P" + std::to_string(p->position) + p->name + "/" + std::to_string(p->dataType) + "/" +
                 std::to_string(p->byValue) + std::to_string(p->isArray) + "/" +
                 std::to_string(p->memoryClassGiven) + ":" + std::to_string(p->memoryClass) + "/" +
                 std::to_string(p->wordCount);
        for (int32_t w : v.code)
            s += " " + std::to_string(w);
        s += "]";
    };
    // Takes only the name, record and use that functions and procedures have in common. What only
    // a function has, its result type, is put into the name by the caller, as in "MEAN:7". The H>
    // and L> marks keep a call that changed lists visible.
    auto routine = [&](const std::string& name, const LibRoutineRecord_mibo& r,
                       const LibRoutineUse_mibo& use) {
        s += name + " i" + std::to_string(r.inlineFlag);
        variant(r.highVariant);
        variant(r.lowVariant);
        for (const auto& c : use.highCalls)
            s += " H>" + c;
        for (const auto& c : use.lowCalls)
            s += " L>" + c;
        s += ";";
    };
    for (const auto& f : lib.functions)
        routine(f->m_Keyword + ":" + std::to_string(f->m_ResultType), f->record, f->use);
    for (const auto& p : lib.procedures)
        routine(p->m_Keyword, p->record, p->use);
    return s;
}

TEST(MiboLibraryFile, AnEmptyLibraryHasTheHeaderAndTheEmptyText) {
    // Six words and a text, 29 bytes: version 3000000, format 1, processor code 0x9001, the system
    // library flag, the function count and the procedure count, the last three being 0. The
    // closing 01 00 00 00 00 is the empty library text.
    const Bytes expected = {0xc0, 0xc6, 0x2d, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x90,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(CLibrary_mibo().Serialize(), expected);
}

TEST(MiboLibraryFile, RoutineAndParameterRecordsAreWrittenFieldByField) {
    CLibrary_mibo lib;
    lib.systemLibrary = 1;
    lib.functions.push_back(Function("F", 3));
    lib.procedures.push_back(Procedure("P", {}));
    // Word by word: position 1, a fixed word, data type 3, a zero, byValue 1 and isArray 0. Two
    // texts follow, the empty second name before the parameter's own name, and then
    // memoryClassGiven, memoryClass and the word count 2.
    const Bytes parameterA = Join(
        {Words({1, static_cast<int32_t>(0x80000001u), 3, 0, 1, 0}), Text(""), Text("A"), Words({0, 0, 2})});
    // Stack figures stand in pairs, high before low: own 3 and 3, total 14 and 14, call tree 1 and
    // 1. The thirteenth word is the result type. After the name come the high parameters, the low
    // parameters, the high code and the low code, each list led by its count; then two empty call
    // lists and an empty text.
    const Bytes function =
        Join({Words({0, 0, 0, 3, 3, 14, 14, 1, 1, 0, 1, 1, 3}), Text("F"), Words({1}), parameterA, Words({1}),
              parameterA, Words({2, 0x11, -1, 2, 0x22, -1}), Words({0, 0}), Text("")});
    // A procedure has twelve leading words, one fewer than a function, as it has no result type.
    // Word one is the inline flag, and the pair 0, 12 is the own stack size of high and low. The
    // low variant's empty parameter and code lists each still write a count of 0.
    const Bytes procedure =
        Join({Words({1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 1, 1}), Text("P"), Words({2}),
              Words({1, static_cast<int32_t>(0x80000001u), 10, 0, 0, 0}), Text(""), Text("S"),
              Words({0, 0, 1}), Words({2, static_cast<int32_t>(0x80000001u), 7, 0, 0, 1}), Text(""),
              Text("D"), Words({1, 10, 2}), Words({0}), Words({3, 7, 8, 9}), Words({0}),
              // Empty call lists are one count word each.
              Words({0, 0}), Text("")});
    // The function count ends the first five words, but the procedure count comes only after the
    // last function record. A reader therefore can't find it without walking through the
    // functions.
    const Bytes expected = Join({Words({3000000, 1, 0x9001, 1, 1}), function, Words({1}), procedure,
                                 Bytes{0x01, 0x00, 0x00, 0x00, 0x00}});
    EXPECT_EQ(lib.Serialize(), expected);
}

TEST(MiboLibraryFile, LibrariesReadBackEqual) {
    struct Case {
        const char* what;
        std::function<void(CLibrary_mibo&)> fill;
    };
    const Case cases[] = {
        {"functions only",
         [](CLibrary_mibo& l) {
             l.functions.push_back(Function("MEAN", 7));
             l.functions.push_back(Function("SUM", 8));
         }},
        {"procedures only", [](CLibrary_mibo& l) { l.procedures.push_back(Procedure("CLEAR", {})); }},
        {"both, calling each other and an imported routine",
         [](CLibrary_mibo& l) {
             l.systemLibrary = 1;
             l.functions.push_back(Function("MEAN", 3));
             // OTHERLIB_SUB is the name of no routine in this library. Call names must come back
             // as plain text even when nothing here matches them.
             l.functions.back()->use.lowCalls = {"OTHERLIB_SUB"};
             l.procedures.push_back(Procedure("FILTER", {"MEAN", "OTHERLIB_SUB"}));
             l.procedures.push_back(Procedure("RESET", {}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLibrary_mibo lib;
        c.fill(lib);
        const Bytes saved = lib.Serialize();
        CLibrary_mibo back;
        back.Read(saved);
        EXPECT_EQ(Describe(back), Describe(lib));
        // Writing the read-back again must give the same bytes, which also covers what Describe
        // does not print.
        EXPECT_EQ(back.Serialize(), saved);
        for (const auto& f : back.functions) {
            // Neither value is part of a routine's record: the back pointer must name the library
            // object that was read into, and the registry value follows the processor code in the
            // header.
            EXPECT_EQ(f->library, &back);
            EXPECT_EQ(f->m_RegistryValue, 0x9001);
        }
        for (const auto& p : back.procedures)
            EXPECT_EQ(p->library, &back);
    }
}

TEST(MiboLibraryFile, HeaderWordsAreChecked) {
    struct Case {
        int32_t version, format, processor;
        int error;
        int32_t processorRead;
    };
    // The version has a lower bound only: 2999999 gives 71, while 3000001 passes. A format below 1
    // also gives 71. A processor word of 0 is accepted and read as 0x9001. In rows with an error
    // the last column is not looked at.
    const Case cases[] = {
        {3000000, 1, 0x9001, 0, 0x9001}, {2999999, 1, 0x9001, 71, 0},     {3000000, 0, 0x9001, 71, 0},
        {3000000, -1, 0x9001, 71, 0},    {3000001, 2, 0x9001, 0, 0x9001}, {3000000, 1, 0, 0, 0x9001},
    };
    CLibrary_mibo one;
    // One routine is needed so that the processor code can be seen arriving in m_RegistryValue as
    // well as in the library itself.
    one.procedures.push_back(Procedure("P", {}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.format) + "/" +
                     std::to_string(c.processor));
        Bytes b = one.Serialize();
        PutWord(b, 0, c.version);
        PutWord(b, 4, c.format);
        PutWord(b, 8, c.processor);
        CLibrary_mibo back;
        EXPECT_EQ(ErrorOf([&] { back.Read(b); }), c.error);
        if (c.error) continue;
        EXPECT_EQ(back.processorCode, c.processorRead);
        ASSERT_EQ(back.procedures.size(), 1u);
        EXPECT_EQ(back.procedures[0]->m_RegistryValue, c.processorRead);
    }
}

TEST(MiboLibraryFile, TextsUpTo255CharactersAreAccepted) {
    struct Case {
        const char* where;
        std::function<void(CLibrary_mibo&, const std::string&)> put;
    };
    const Case cases[] = {
        {"routine name",
         [](CLibrary_mibo& l, const std::string& s) { l.procedures.push_back(Procedure(s, {})); }},
        {"call list",
         [](CLibrary_mibo& l, const std::string& s) {
             l.procedures.push_back(Procedure("P", {"A", s}));
         }},
        {"parameter name",
         [](CLibrary_mibo& l, const std::string& s) {
             l.procedures.push_back(Procedure("P", {}));
             l.procedures[0]->record.highVariant.parameters[1]->name = s;
         }},
        {"parameter second name",
         [](CLibrary_mibo& l, const std::string& s) {
             l.functions.push_back(Function("F", 3));
             l.functions[0]->record.lowVariant.parameters[0]->registerName = s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The stored length includes the zero byte, so 255 characters are written as 256 and still
        // pass, while 256 characters are written as 257. Length 0 shows that an empty name is
        // valid in all four places.
        for (size_t length : {size_t{0}, size_t{255}, size_t{256}}) {
            CLibrary_mibo lib;
            c.put(lib, std::string(length, 'N'));
            CLibrary_mibo back;
            // L = 257 is refused.
            EXPECT_EQ(ErrorOf([&] { back.Read(lib.Serialize()); }), length == 256 ? 103 : 0) << length;
            if (length < 256) {
                EXPECT_EQ(Describe(back), Describe(lib));
            }
        }
    }
}

TEST(MiboLibraryFile, ADamagedFileIsInvalidNeverACrash) {
    CLibrary_mibo lib;
    lib.functions.push_back(Function("MEAN", 3));
    lib.procedures.push_back(Procedure("FILTER", {"MEAN"}));
    const Bytes good = lib.Serialize();
    // Tries every proper prefix, from no bytes at all to one byte short. Even the last zero byte
    // of the library text is required, and a cut inside the header gives 103, not the version
    // error 71.
    for (size_t size = 0; size < good.size(); ++size) {
        CLibrary_mibo back;
        const Bytes cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(size));
        EXPECT_EQ(ErrorOf([&] { back.Read(cut); }), 103) << "cut at " << size;
    }
    // Counts and lengths the file cannot hold, field by field.
    const size_t functionCount = 16, firstParameterCount = 20 + 13 * 4 + 9;
    for (size_t at : {functionCount, firstParameterCount}) {
        // One negative count, the largest positive one, and 1000, which is a modest number but
        // still more entries than the remaining bytes can hold.
        for (int32_t count : {-1, 0x7fffffff, 1000}) {
            Bytes bad = good;
            PutWord(bad, at, count);
            CLibrary_mibo back;
            EXPECT_EQ(ErrorOf([&] { back.Read(bad); }), 103) << at << ":" << count;
        }
    }
    // A huge library text length.
    Bytes bad = good;
    // The library text closes the file and is empty here, so its length word starts five bytes
    // before the end.
    PutWord(bad, bad.size() - 5, 0x7fffffff);
    CLibrary_mibo back;
    EXPECT_EQ(ErrorOf([&] { back.Read(bad); }), 103);
}

// Every count a routine record gives: up to what the co-processor holds it
// reads back; beyond that, or below 0, the file is damaged (103) and the
// error names the routine and the count.
TEST(MiboLibraryFile, CountsBeyondWhatTheCoProcessorHoldsAreInvalid) {
    // The text in what does more than label a row: it must appear in the error detail, and the
    // words "code" and "position" in it select which values the loop leaves out. Rewording a row
    // can therefore change what is tested.
    struct Row {
        const char* what;
        int32_t limit;
        std::function<void(CLibrary_mibo&, int32_t)> put;
    };
    // The reference return type must be spelled out. A lambda with a deduced type returns by
    // value, and the rows have to write into the library's own record. The procedure must already
    // be in the library when a row calls this.
    const auto variant = [](CLibrary_mibo& l, bool high) -> LibRoutineVariant_mibo& {
        return l.procedures[0]->record.Variant(high);
    };
    const Row rows[] = {
        {"HIGH own stack words", 8168,
         [&](CLibrary_mibo& l, int32_t n) { variant(l, true).ownStackWords = n; }},
        {"LOW total stack words", 8168,
         [&](CLibrary_mibo& l, int32_t n) { variant(l, false).totalStackWords = n; }},
        {"HIGH call-tree depth", 8168,
         [&](CLibrary_mibo& l, int32_t n) { variant(l, true).callTreeMax = n; }},
        {"HIGH parameter words of D", 8168,
         [&](CLibrary_mibo& l, int32_t n) { variant(l, true).parameters[1]->wordCount = n; }},
        {"LOW code words", 8166, [&](CLibrary_mibo& l, int32_t n) { variant(l, false).code.assign(n, 0); }},
        // The routine's three HIGH words: a call may patch only those.
        {"HIGH call position", 2,
         [&](CLibrary_mibo& l, int32_t n) {
             // The high code is {7, 8, 9}, so positions 0 to 2 exist and 3 is the first one
             // refused. The first entry stays at 0 and only the second varies; with n = 0 both
             // name the same word, which is accepted. The record's text is built from these lists,
             // so it has to be set after them.
             LibRoutineVariant_mibo& v = variant(l, true);
             v.fixupPositions = {0, n};
             v.fixupNames = {"@CALL@LIB@MEANHIGH_", "@CALL@LIB@MEANHIGH_"};
             l.procedures[0]->record.text = FixupText_mibo(l.procedures[0]->record);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The code list is read back only as far as the file holds it.
        const bool words = std::string(row.what).find("code") != std::string::npos;
        // Both ends of the range, the first value past each end, and the largest 32-bit value. The
        // 64-bit type lets limit + 1 and the comparisons below work without overflow; each value
        // fits the later cast to int32_t.
        for (const int64_t n :
             {int64_t{0}, int64_t{row.limit}, int64_t{row.limit} + 1, int64_t{-1}, int64_t{0x7FFFFFFF}}) {
            // The code row makes a real vector of n words. A count of -1 would turn into a huge
            // unsigned size, and 0x7FFFFFFF words would take about 8 GB, so this row runs with 0,
            // 8166 and 8167 only.
            if (words && (n < 0 || n > row.limit + 1)) continue;
            if (std::string(row.what).find("position") != std::string::npos && n < 0) continue;
            CLibrary_mibo lib;
            lib.procedures.push_back(Procedure("FILTER", {"MEAN"}));
            row.put(lib, static_cast<int32_t>(n));
            CLibrary_mibo back;
            std::string detail;
            const int error = ErrorOf([&] {
                // The inner handler copies the detail text and throws the same exception on,
                // because ErrorOf hands back the number alone. Without the rethrow a refused file
                // would count as error 0.
                try {
                    back.Read(lib.Serialize());
                } catch (const CCompilerexception& e) {
                    detail = e.m_Detail;
                    throw;
                }
            });
            const bool fits = n >= 0 && n <= row.limit;
            EXPECT_EQ(error, fits ? 0 : 103) << n;
            if (fits) {
                EXPECT_EQ(Describe(back), Describe(lib)) << n;
            } else {
                // The detail must hold the routine name, the row's text and the count in decimal,
                // for example FILTER, "HIGH own stack words" and 8169.
                EXPECT_NE(detail.find("FILTER"), std::string::npos) << detail;
                EXPECT_NE(detail.find(row.what), std::string::npos) << detail;
                EXPECT_NE(detail.find(std::to_string(n)), std::string::npos) << detail;
            }
        }
    }
}

TEST(MiboLibraryFile, ReadingAPathOpensTheFileOrReports43) {
    // The process id in the directory name keeps test runs going on at the same time from
    // overwriting each other's LIB.LIT.
    const auto dir = std::filesystem::temp_directory_path() / ("mibo_lib_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "LIB.LIT").string();
    CLibrary_mibo lib;
    lib.functions.push_back(Function("MEAN", 3));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    // With 1 as the second argument the library is written to f. The file must be closed before it
    // is read by path, or buffered bytes might not be on disk yet.
    ASSERT_TRUE(lib.ReadWrite(f, 1));
    std::fclose(f);
    // Reading by path goes through an installed reader, so this comes before the first
    // ReadLibraryFile_mibo. The reader outlives the test's own objects, which is why it is reset
    // to nullptr at the end.
    InstallLibraryReader_mibo();
    const auto back = ReadLibraryFile_mibo(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, path);
    EXPECT_EQ(Describe(*back), Describe(lib));
    EXPECT_EQ(ErrorOf([&] { ReadLibraryFile_mibo((dir / "NONE.LIT").string()); }), 43);
    // A version error closes the file, and the next read works.
    Bytes old = lib.Serialize();
    // Version 1 is below the accepted 3000000, so the otherwise intact file fails with 71. Opening
    // with "wb" replaces the good file at the same path.
    PutWord(old, 0, 1);
    f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(old.data(), 1, old.size(), f);
    std::fclose(f);
    EXPECT_EQ(ErrorOf([&] { ReadLibraryFile_mibo(path); }), 71);
    SetLibraryReader_mibo(nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace
