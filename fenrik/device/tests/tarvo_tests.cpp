/*
 * Drives a TTarvo on the simulated library and checks how it boots, reports errors, binds the
 * library's entries and stays in step with a device list. Faults are planted with
 * TarvoSim_FailCall or HideEntriesForTest just before the call under test, and the result is read
 * from the exception, the stored last error or the simulator's call counts. The fixture sets the
 * library file, the entries and the simulator anew for each test, so a fault does not reach the
 * next one.
 */
#include "common.h"
#include "device_fixture.h"
#include "tarvo32_sim.h"

#include <thread>

namespace fenrik {
namespace {

using TarvoComponent = DeviceTest;

TEST_F(TarvoComponent, BootAsksAgainWithTheAnsweredMemory) {
    // The calls column is the number of Tarvoboot calls a single Boot makes. Memory of 100000 or
    // 8000 is settled by the first call, while 250000 takes a second one.
    struct {
        int32_t memory;
        int64_t calls;
    } cases[] = {{100000, 1}, {8000, 1}, {250000, 2}};
    for (const auto& c : cases) {
        // Without the reset the call count would run on from the case before.
        TarvoSim_Reset();
        TarvoSim_AddDevice(336, 0, TARVO_SIM_21062, c.memory);
        tarvo.Boot(std::string(TARVO_BIN_DIR) + "/btl/Tarvo9.BTL");
        EXPECT_EQ(TarvoSim_CallCount("Tarvoboot"), c.calls) << c.memory;
    }
    EXPECT_EQ(tarvo.Test_Version(), 0);
}

TEST_F(TarvoComponent, BootFileFromTheProgramFolderOrTheLibrarysFolder) {
    tarvo.TarvoSystem = TTarvoSystem::ADSP_T10;
    tarvo.BootTarvoSystem();
    std::string name;
    tarvo.Processor_Type(name);
    EXPECT_EQ(name, "ADSP_T10");
    // One in the program folder wins (found in any letter case).
    Put("TARVO9.btl", "Tarvo simulated device boot file 9\n");
    tarvo.TarvoSystem = TTarvoSystem::ADSP;
    tarvo.BootTarvoSystem();
    tarvo.Processor_Type(name);
    EXPECT_EQ(name, "ADSP");
    // Neither: the error names the library's folder.
    TarvoSim_SetBootDirectory((folder / "none/").string().c_str());
    // T800 wants Tarvo8.BTL: the program folder holds only TARVO9.btl, and the library's folder
    // now points at none/, which was not created.
    tarvo.TarvoSystem = TTarvoSystem::T800;
    try {
        tarvo.BootTarvoSystem();
        FAIL();
    } catch (const TETarvo& e) {
        EXPECT_EQ(e.Code(), 4002);
        EXPECT_EQ(e.Text(), "no bootfile found " + (folder / "none/").string() + "Tarvo8.BTL");
        // The trailing blank belongs to the reported name.
        EXPECT_EQ(e.Function(), "BootTarvoSystem ");
    }
}

TEST_F(TarvoComponent, ErrorReports) {
    tarvo.BootTarvoSystem();
    std::vector<int32_t> buffer(4);
    // Taken before the failing call: an unchanged count afterwards shows that five values for a
    // buffer of four are refused before the library is reached.
    const int64_t before = TarvoSim_CallCount("Get_Data");
    try {
        tarvo.GetData_Long(1, buffer, 1, 5);
        FAIL();
    } catch (const TETarvo& e) {
        EXPECT_EQ(e.Code(), 4000);
        EXPECT_STREQ(e.what(),
                     "Tarvo-error No: 4000  \r\"array is too small\"\rin Function \"GetData_Long\"");
    }
    EXPECT_EQ(TarvoSim_CallCount("Get_Data"), before);

    // Without the library's texts the built-in ones are used.
    TTarvo::HideEntriesForTest({"TarvoGetErrorText"});
    TarvoSim_FailCall("Get_Data", 1, 2001, 0, 0);
    int32_t word = 0;
    try {
        tarvo.GetData(&word, 2, 1, 1, 1, 336);
        FAIL();
    } catch (const TETarvo& e) {
        EXPECT_STREQ(e.what(), "Tarvo-error No: 2001  \r\"tcp/ip timeout read\"\rin Function \"GetData\"");
    }
    EXPECT_EQ(BuiltInErrorText(102), "to less data in fifo");
    EXPECT_EQ(BuiltInErrorText(4711), "unknown");

    // Raise_Exception off: the event and the stored error, no exception.
    std::vector<std::pair<std::string, int32_t>> events;
    tarvo.OnErrorOccur = [&](TTarvo&, const std::string& function, int32_t code) {
        events.emplace_back(function, code);
    };
    tarvo.Raise_Exception = false;
    // Get_Par and Process_Status both fail through Get_OrvelPar, yet the event names the method
    // that was called. The second code, 3, replaces 2000 as the stored error.
    TarvoSim_FailCall("Get_OrvelPar", 1, 2000, 0, 0);
    tarvo.Get_Par(1);
    TarvoSim_FailCall("Get_OrvelPar", 1, 3, 0, 0);
    tarvo.Process_Status(1);
    EXPECT_EQ(events,
              (std::vector<std::pair<std::string, int32_t>>{{"Get_Par", 2000}, {"Process_Status", 3}}));
    EXPECT_EQ(tarvo.LastErrorCode(), 3);
    EXPECT_EQ(tarvo.LastErrorText(), "timeout fast to link");
    tarvo.Raise_Exception = true;
    {
        // Raising is on again, but inside the scope the same short buffer throws nothing; the
        // error is still stored.
        TTarvo::QuietScope quiet;
        tarvo.GetData_Long(1, buffer, 1, 5);
    }
    EXPECT_EQ(tarvo.LastErrorCode(), 4000);
}

TEST_F(TarvoComponent, ErrorsStayWithTheirThread) {
    tarvo.BootTarvoSystem();
    tarvo.Raise_Exception = false;
    // The stored error belongs to the calling thread. The other thread sees its own code 1, and
    // after the join this one still reads the value it had before.
    const int32_t mine = tarvo.LastErrorCode();
    std::thread transfer([&] {
        TarvoSim_FailCall("Get_OrvelPar", 1, 1, 0, 0);
        tarvo.Get_Par(1);
        EXPECT_EQ(tarvo.LastErrorCode(), 1);
    });
    transfer.join();
    EXPECT_EQ(tarvo.LastErrorCode(), mine);
}

TEST_F(TarvoComponent, MissingEntriesAndLibrary) {
    tarvo.Raise_Exception = false;
    TTarvo::HideEntriesForTest({"Clear_Fifo"});
    // A missing required entry throws even with Raise_Exception off. The second pass shows that a
    // failed binding is not taken for a finished one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            tarvo.Workload();
            FAIL();
        } catch (const TETarvo& e) {
            EXPECT_STREQ(e.what(), "Tarvo-error : GetProcAddress \"Clear_Fifo\"");
        }
    }
    // Binding is tried again on the next call.
    TTarvo::HideEntriesForTest({});
    EXPECT_EQ(tarvo.Workload(), 0);

    // Optional entries missing: "old DLL".
    TTarvo::HideEntriesForTest({"Get_Known_Deviceno", "TarvoGetConnectionTyp"});
    // With the optional entries gone, the list keeps what it had, code 4001 is stored and
    // DeviceTyp answers -2; nothing is thrown.
    std::vector<std::string> items{"kept"};
    tarvo.ScanDeviceNo(items);
    EXPECT_EQ(items, std::vector<std::string>{"kept"});
    EXPECT_EQ(tarvo.LastErrorCode(), 4001);
    EXPECT_EQ(tarvo.DeviceTyp(336), -2);

    // No such file exists in the test's folder. The message gives the file name without its path.
    TTarvo::SetLibraryFile((folder / "libtarvo32.so").string());
    try {
        tarvo.Workload();
        FAIL();
    } catch (const TETarvo& e) {
        EXPECT_STREQ(e.what(), "Tarvo-error : LoadLibrary \"libtarvo32.so\"");
    }
}

TEST_F(TarvoComponent, ProcessorNames) {
    struct {
        int32_t answer;
        const char* name;
    } cases[] = {{146, "T450"}, {5, "error"}, {1011, "ADSP_T11"}, {2, "T200"}, {8, "T800"}};
    for (const auto& c : cases) {
        // Error code 0 with a planted answer: the call succeeds and returns the number to be
        // translated.
        TarvoSim_FailCall("TarvoProzessorTyp", 1, 0, 1, c.answer);
        std::string name;
        tarvo.Processor_Type(name);
        EXPECT_EQ(name, c.name) << c.answer;
    }
}

TEST_F(TarvoComponent, DeviceListItemsAndSelection) {
    // An item is a blank, the digit given here as the second argument, and the number in
    // hexadecimal, so 0x150 with 1 reads " 1150".
    TarvoSim_AddDevice(0x150, 1, TARVO_SIM_21062, 0x200000);
    TarvoSim_AddDevice(0x2, 0, TARVO_SIM_21062, 0x200000);
    TarvoSim_AddDevice(0xA000, 2, TARVO_SIM_21062, 0x200000);
    TDeviceNoList list;
    tarvo.SetDeviceNo(0x150);
    tarvo.SetDeviceNoComboBox(&list);
    // Sorted as unsigned numbers: A000 comes last.
    EXPECT_EQ(list.Items(), (std::vector<std::string>{" 02", " 1150", " 2A000"}));
    EXPECT_EQ(list.ItemIndex(), 1);
    tarvo.SetDeviceNo(2);
    EXPECT_EQ(list.ItemIndex(), 0);
    tarvo.SetDeviceNo(0x777);
    EXPECT_EQ(list.ItemIndex(), 0); // not listed: the selection stays

    int changes = 0;
    tarvo.OnDeviceNoChange = [&](TTarvo&) { ++changes; };
    // A choice in the list travels the other way, into the component, and fires OnDeviceNoChange
    // once.
    list.UserSelect(2);
    EXPECT_EQ(tarvo.DeviceNo(), 0xA000);
    EXPECT_EQ(changes, 1);

    EXPECT_EQ(TarvoValidateDeviceNo(2), 2);
    // A number that is not listed is answered with the selected item's, here A000.
    EXPECT_EQ(TarvoValidateDeviceNo(0x999), 0xA000);
    // "zz" is no hexadecimal number, so 2 is the only number this list can give.
    list.SetItems({" 02", " 0zz"});
    EXPECT_EQ(TarvoValidateDeviceNo(5), 2);

    // A device the list does not show takes the selected item's number.
    TDeviceNoList other;
    tarvo.SetDeviceNo(0x999);
    tarvo.SetDeviceNoComboBox(&other);
    EXPECT_EQ(tarvo.DeviceNo(), 2);
}

TEST(DeviceNoItems, Drawing) {
    // The text is the item without its first two characters, and the image depends on both of
    // them: a second character 1 gives image 1 after a blank but 3 after a 1. Pairs without an
    // image give -1, and "-2" alone moves the text left to 2.
    struct {
        const char* item;
        int image;
        int left;
        const char* text;
    } cases[] = {{" 1150", 1, 38, "150"},  {"11150", 3, 38, "150"},  {"-2150", -1, 2, "150"},
                 {"-1150", -1, 38, "150"}, {"ab150", -1, 38, "150"}, {" 5150", -1, 38, "150"},
                 {"12150", -1, 38, "150"}, {" 0150", 0, 38, "150"},  {"", -1, 38, ""}};
    for (const auto& c : cases) {
        const DeviceItemDraw d = DrawDeviceNoItem(c.item);
        EXPECT_EQ(d.image, c.image) << c.item;
        EXPECT_EQ(d.textLeft, c.left) << c.item;
        EXPECT_EQ(d.text, c.text) << c.item;
    }
}

TEST_F(TarvoComponent, CallTimesAreCounted) {
    tarvo.SetLearnTiming(true);
    ASSERT_EQ(tarvo.FastTimes().size(), 10002u);
    tarvo.BootTarvoSystem();
    tarvo.Workload();
    tarvo.Get_Par(1);
    // Each element counts the calls that fell into its time step, so the sums give the number of
    // calls however fast the machine is. The boot made with timing on is not among the three
    // counted.
    int64_t fast = 0, data = 0;
    for (int32_t n : tarvo.FastTimes())
        fast += n;
    for (int32_t n : tarvo.DataTimes())
        data += n;
    EXPECT_EQ(fast, 2);
    EXPECT_EQ(data, 1);
    tarvo.SetLearnTiming(false);
    EXPECT_TRUE(tarvo.FastTimes().empty());
}

} // namespace
} // namespace fenrik
