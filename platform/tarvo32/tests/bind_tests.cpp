// Loading libtarvo32.so the way the programs do: dlopen, names, ordinals.
#include "tarvo32_client.h"
#include "tarvo32_sim.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int kIdeOrdinals[] = {24,  29,  60,  208, 61,  62,  67,  68,  129, 130, 650, 320, 321, 400,
                                402, 403, 404, 406, 407, 408, 409, 410, 411, 555, 602, 611, 614, 699};

TEST(Binding, DefaultPathFindsTheLibraryBesideThePrograms) {
    const std::string path = tarvo32::DefaultLibraryPath();
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(std::filesystem::path(path).filename(), "libtarvo32.so");
}

TEST(Binding, EveryFenrikNameAndEveryIdeOrdinalIsThere) {
    tarvo32::Library library;
    std::string error;
    ASSERT_TRUE(library.Open(TARVO32_LIBRARY, &error)) << error;
    tarvo32::NamedEntries entries;
    std::string missing;
    ASSERT_TRUE(tarvo32::BindNamedEntries(library, entries, &missing)) << "missing entry " << missing;
    int bound = 0;
#define COUNT_BOUND(name)                                                                                    \
    EXPECT_NE(entries.name, nullptr) << #name;                                                               \
    bound += entries.name != nullptr;
    TARVO32_REQUIRED_NAMES(COUNT_BOUND)
    EXPECT_EQ(bound, 31);
    TARVO32_OPTIONAL_NAMES(COUNT_BOUND)
#undef COUNT_BOUND
    for (int ordinal : kIdeOrdinals) {
        const char* name = tarvo32::OrdinalName(ordinal);
        ASSERT_NE(name, nullptr) << "ordinal " << ordinal;
        EXPECT_NE(library.Symbol(name), nullptr) << "ordinal " << ordinal << " " << name;
    }
    EXPECT_EQ(tarvo32::OrdinalName(1), nullptr);
    // The boot files ship beside the library.
    char folder[256];
    int32_t size = 255;
    ASSERT_EQ(entries.Get_Btl_Directory(folder, &size), 1);
    for (const char* name : {"Tarvo2.BTL", "Tarvo9.BTL", "Tarvo10.BTL", "Tarvo11.BTL"})
        EXPECT_TRUE(std::filesystem::exists(std::string(folder) + name)) << folder << name;
    // The helpers linked into the library stay hidden.
    EXPECT_EQ(library.Symbol("_ZN4port12ToUpperAsciiESt17basic_string_viewIcSt11char_traitsIcEE"), nullptr);
}

TEST(Binding, AMissingRequiredEntryIsNamed) {
    tarvo32::Library library;
    ASSERT_TRUE(library.Open(TARVO32_PARTIAL_LIBRARY));
    tarvo32::NamedEntries entries;
    std::string missing;
    EXPECT_FALSE(tarvo32::BindNamedEntries(library, entries, &missing));
    EXPECT_EQ(missing, "TarvoProzessorTyp");
    EXPECT_EQ(entries.Tarvoboot, nullptr); // nothing is half-bound
    std::string error;
    EXPECT_FALSE(library.Open("/nonexistent/libtarvo32.so", &error));
    EXPECT_NE(error.find("/nonexistent/libtarvo32.so"), std::string::npos);
}

TEST(Binding, IdeWrappersCallTheDeviceAndAnswerZeroWithoutIt) {
    tarvo32::SetLibraryPath(TARVO32_LIBRARY);
    tarvo32::Library control;
    ASSERT_TRUE(control.Open(TARVO32_LIBRARY));
    auto reset = reinterpret_cast<decltype(&TarvoSim_Reset)>(control.Symbol("TarvoSim_Reset"));
    auto setBooted = reinterpret_cast<decltype(&TarvoSim_SetBooted)>(control.Symbol("TarvoSim_SetBooted"));
    ASSERT_TRUE(reset && setBooted);
    reset();
    EXPECT_NE(tarvo32::Ord62_TestBoot(336, 0), 0);
    setBooted(336, 1);
    EXPECT_EQ(tarvo32::Ord62_TestBoot(336, 0), 0);
    EXPECT_EQ(tarvo32::Ord402_SetValue(336, 1005, 42), 1);
    int32_t value = 0;
    EXPECT_EQ(tarvo32::Ord404_GetValue(336, 1005, &value), 1);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(tarvo32::Ord404_GetValue(336, 4711, &value), 0);
    EXPECT_EQ(tarvo32::Ord611_LastError(), TARVO_ERR_VALUE_NUMBER);
    int32_t count = 0;
    EXPECT_EQ(tarvo32::Ord555_KnownDevices(nullptr, &count), 1);
    reset();

    tarvo32::SetLibraryPath("/nonexistent/libtarvo32.so");
    EXPECT_EQ(tarvo32::Ord611_LastError(), 0);
    EXPECT_EQ(tarvo32::Ord404_GetValue(336, 1005, &value), 0);
    EXPECT_EQ(tarvo32::Ord60_Boot("Tarvo9.BTL", 336, 100000), 0);
    tarvo32::Ord614_SetLanguage(2); // nothing happens
    tarvo32::SetLibraryPath("");
    tarvo32::UnloadIdeLibrary();
}

} // namespace
