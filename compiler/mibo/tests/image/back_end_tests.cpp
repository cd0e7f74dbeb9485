/*
 * Runs the back end on assembler lines and checks the image file, the words handed to the send
 * function and the error number. A test builds a record with Record and passes it to Run, then
 * reads the result from a scratch folder or from the fields the send callback fills. The reset
 * after a build empties the mnemonic map, so a test with several rounds registers the mnemonics
 * again before each further run.
 */
#include "mibo/tests/asm/asm_fixture.h"

#include "mibo/image/back_end.h"

#include "foreign_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

class BackEndTest : public AsmFixture_mibo {
protected:
    void SetUp() override {
        AsmFixture_mibo::SetUp();
        // The process number keeps test programs that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("mibo_back_end_" + std::to_string(getpid()));
        fs::create_directories(dir);
        // Stands in for the device. The arrays are copied because the checks run after the call
        // has returned, and `answer` is read at the time of the call, so a test can change it
        // between runs.
        SetMiboSendData_mibo([this](int device, const int32_t* code, int n, const int32_t* table, int t,
                                    int command, int p, const int32_t* args) {
            ++sends;
            sentDevice = device;
            sent = {n, t, command, p};
            sentCode.assign(code, code + n);
            sentTable.assign(table, table + t);
            sentArgs.assign(args, args + p);
            return answer;
        });
    }
    void TearDown() override {
        // The callback holds a pointer to this fixture and must be gone before the fixture is.
        SetMiboSendData_mibo({});
        fs::remove_all(dir);
        AsmFixture_mibo::TearDown();
    }
    MiboBackEndRecord Record(std::vector<std::string> lines) {
        MiboBackEndRecord r;
        // The name is given without an extension; the image is expected at the same name with
        // `.BIN`.
        r.baseName = (dir / "x").string();
        r.writeBinaryFile = 1;
        r.asmLines = std::move(lines);
        return r;
    }
    int Run(MiboBackEndRecord r) {
        records = {std::move(r)};
        return ErrorOf_mibo([&] { RunBackEnd_mibo(BuildContext{}, records, 0); });
    }
    std::vector<uint8_t> FileBytes() {
        std::ifstream in(dir / "x.BIN", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::vector<int32_t> Words(const std::vector<uint8_t>& bytes) {
        std::vector<int32_t> words;
        // Joins four bytes, lowest first, and drops an incomplete rest. The top byte is widened to
        // unsigned before the shift, as a value from 128 up would not fit a signed int once moved
        // by 24 bits.
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            words.push_back(static_cast<int32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                                 static_cast<uint32_t>(bytes[i + 3]) << 24));
        return words;
    }

    fs::path dir;
    std::vector<MiboBackEndRecord> records;
    int answer = 0, sends = 0, sentDevice = -1;
    std::vector<int> sent;
    std::vector<int32_t> sentCode, sentTable, sentArgs;
};

TEST_F(BackEndTest, WritesTheImageFile) {
    MiboBackEndRecord r = Record({"@ILN@2@X\n", "ldc 5\n", "sti @ILN@2@X\n", "@IGD@2@DATA[1]\n"});
    r.dataArrays = {{1, 2, 3, 4}};
    r.maxStackDepth = 3;
    ASSERT_EQ(Run(r), 0);
    const std::vector<int32_t> w = Words(FileBytes());
    const std::vector<uint8_t> bytes = FileBytes();
    // Shows the byte order in the file: the second word is 0x002DC6C0, or 3000000, stored from its
    // low end.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x00, 0xC0, 0xC6, 0x2D, 0x00}));
    // X at 180, the descriptor at 181, the data from 184 (count + 1 words), 3 stack words.
    const int n = 2, t = 181 + 4 + 5 + 3;
    // Four words of head, the code, the table and the two closing words: 4 + 2 + 193 + 2 = 201.
    ASSERT_EQ(w.size(), static_cast<size_t>(4 + n + t + 2));
    EXPECT_EQ(w[2], n);
    EXPECT_EQ(w[3], t);
    // The operand sits in the low bits of the code word: 5 for the constant here, and 0xB4, which
    // is 180, for the place of X in the next word.
    EXPECT_EQ(w[4], static_cast<int32_t>(0xA0930005));
    EXPECT_EQ(w[5], static_cast<int32_t>(0x811500B4));
    const std::vector<int32_t> table(w.begin() + 6, w.begin() + 6 + t);
    EXPECT_EQ(std::vector<int32_t>(table.begin(), table.begin() + 6),
              (std::vector<int32_t>{5, 5, 22, 151, -1, 16}));
    EXPECT_EQ(table[6], 181);
    EXPECT_EQ(table[7], -1);
    EXPECT_EQ(table[22], 128);
    EXPECT_EQ(table[151], 4);
    EXPECT_EQ(std::vector<int32_t>(table.begin() + 181, table.begin() + 185),
              (std::vector<int32_t>{184, 2, 3, 4}));
    // No "#MIBO_PW": the carriage return alone.
    EXPECT_EQ(std::vector<int32_t>(w.end() - 2, w.end()), (std::vector<int32_t>{1, 13}));
    EXPECT_EQ(g_ImageState_mibo.ReportCodeBytes, 8);
    // The table without its stack part: 193 - 3.
    EXPECT_EQ(g_ImageState_mibo.ReportWorkspaceWords, 190);
    EXPECT_EQ(g_ImageState_mibo.ReportStackWords, 3);
    EXPECT_EQ(sends, 0);       // no device
    ResetCompilerState_mibo(); // the reset after the build
    EXPECT_TRUE(g_AsmState_mibo.MnemonicMap.empty());
}

// A device, a pipe or a folder at the image's name is not the build's:
// neither the stale image's removal nor a Compile's cleaning up takes it.
TEST_F(BackEndTest, WhatIsNoImageOfTheBuildStaysAtItsName) {
    using namespace port::testing;
    for (const Foreign kind : ForeignKinds())
        for (const int writeBinaryFile : {1, 0}) {
            SCOPED_TRACE(std::string(ForeignName(kind)) + (writeBinaryFile ? " Make Bin File" : " Compile"));
            ASSERT_TRUE(MakeForeign(kind, dir / "x.BIN"));
            RegisterMnemonics_mibo(0);
            MiboBackEndRecord r = Record({"nop\n"});
            r.writeBinaryFile = writeBinaryFile;
            // The run has to succeed in both modes even though the name is taken.
            EXPECT_EQ(Run(r), 0);
            EXPECT_TRUE(ForeignStands(kind, dir / "x.BIN"));
            ResetCompilerState_mibo();
            // Clears the name, or the next kind could not be set up there.
            fs::remove_all(dir / "x.BIN");
        }
}

TEST_F(BackEndTest, WritesThePasswordSignExtended) {
    // Characters are taken as signed, so 0xE4 becomes -28. A carriage return, 13, closes the list,
    // which makes eleven words of ten characters.
    EXPECT_EQ(MiboPasswordWords("A\xE4"), (std::vector<int32_t>{0x41, static_cast<int32_t>(0xFFFFFFE4), 13}));
    EXPECT_EQ(MiboPasswordWords("0123456789").size(), 11u);
    // An eleventh character would be written past the command record.
    EXPECT_EQ(ErrorOf_mibo([] { MiboPasswordWords("0123456789A"); }), 6);
    MiboBackEndRecord r = Record({"nop\n"});
    r.password = "0123456789A";
    // The same limit must hold for a whole run, and no image may be left behind.
    EXPECT_EQ(Run(r), 6);
    EXPECT_FALSE(fs::exists(dir / "x.BIN"));
}

TEST_F(BackEndTest, KeepsTheLimits) {
    struct Row {
        int nops, stack, error;
    };
    // The first pair tries the code: 8166 instructions fit, one more gives error 40. The second
    // tries the table, whose fixed part takes 180 words: with a stack of 7988 it reaches 8168 and
    // passes, and one word more gives error 105.
    for (const Row& row :
         {Row{8166, 0, 0}, Row{8167, 0, 40}, Row{1, 8168 - 180, 0}, Row{1, 8169 - 180, 105}}) {
        RegisterMnemonics_mibo(0);
        MiboBackEndRecord r = Record(std::vector<std::string>(static_cast<size_t>(row.nops), "NOP\n"));
        r.maxStackDepth = row.stack;
        EXPECT_EQ(Run(r), row.error) << row.nops << " " << row.stack;
        ResetCompilerState_mibo();
        EXPECT_TRUE(g_AsmState_mibo.MnemonicMap.empty());
        // An image may exist only after a run without an error.
        EXPECT_EQ(fs::exists(dir / "x.BIN"), row.error == 0);
    }
}

TEST_F(BackEndTest, DownloadsAndMapsTheAnswers) {
    struct Row {
        int answer, error;
    };
    // Answers 1 and 4 share error 105 and 10 has its own, 120. The values 7 and -1 show that other
    // answers, negative ones too, end in 18.
    for (const Row& row : {Row{0, 0}, Row{1, 105}, Row{4, 105}, Row{10, 120}, Row{7, 18}, Row{-1, 18}}) {
        RegisterMnemonics_mibo(0);
        answer = row.answer;
        MiboBackEndRecord r = Record({"ldc 5\n"});
        r.writeBinaryFile = 0;
        r.deviceNumber = 1;
        r.password = "AB";
        EXPECT_EQ(Run(r), row.error) << row.answer;
        // A Compile leaves no image behind, whatever the answer.
        EXPECT_FALSE(fs::exists(dir / "x.BIN")) << row.answer;
        // One code word, the 180 fixed table words, command 1, and three arguments: two password
        // characters and the carriage return.
        EXPECT_EQ(sent, (std::vector<int>{1, 180, 1, 3}));
        EXPECT_EQ(sentCode, (std::vector<int32_t>{static_cast<int32_t>(0xA0930005)}));
        EXPECT_EQ(sentTable[3], 151);
        EXPECT_EQ(sentArgs, (std::vector<int32_t>{'A', 'B', 13}));
        EXPECT_EQ(sentDevice, 1); // the record's device, the build's
    }
}

TEST_F(BackEndTest, ReplacesAStaleImage) {
    { std::ofstream(dir / "x.BIN") << "stale"; }
    // The jump has no target, so the build fails with 118. The old file must be gone all the same,
    // or it could be taken for the result of this build.
    MiboBackEndRecord r = Record({"jmp ma_nowhere (ABS)\n"});
    EXPECT_EQ(Run(r), 118);
    EXPECT_FALSE(fs::exists(dir / "x.BIN"));
    // An image that cannot be written is not reported as written.
    EXPECT_FALSE(WriteMiboImageFile((dir / "no" / "x.BIN").string(), 1, nullptr, 0, nullptr, 0, {13}));
}

TEST_F(BackEndTest, AnImageOfOneMegabyteIsRemoved) {
    struct Row {
        uintmax_t bytes;
        int error;
    };
    for (const Row& row : {Row{1048575, 0}, Row{1048576, 111}, Row{1048577, 111}}) {
        const fs::path file = dir / "big.BIN";
        {
            std::ofstream out(file, std::ios::binary);
            // Writing a single byte at the last position gives the file its exact size without
            // filling it.
            out.seekp(static_cast<std::streamoff>(row.bytes - 1));
            out.put('\0');
        }
        // The limit itself is already too much: 1048575 bytes pass, 1048576 give error 111 and the
        // file is deleted.
        EXPECT_EQ(ErrorOf_mibo([&] { CheckMiboImageSize_mibo(file.string()); }), row.error) << row.bytes;
        EXPECT_EQ(fs::exists(file), row.error == 0) << row.bytes;
        fs::remove(file);
    }
    // A file that does not exist is no error for the size check.
    EXPECT_EQ(ErrorOf_mibo([&] { CheckMiboImageSize_mibo((dir / "none.BIN").string()); }), 0);
}
