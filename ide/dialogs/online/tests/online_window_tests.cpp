#include "timing_window.h"

#include "image_builder.h"
#include "local_bar.h"

#include "ide_globals.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The simulated device through the library the windows call.
struct Sim {
    Sim() {
        tarvo32::SetLibraryPath(TARVO32_LIBRARY);
        ok = lib.Open(TARVO32_LIBRARY);
        ok = ok && Bind(reset, "TarvoSim_Reset") && Bind(setBooted, "TarvoSim_SetBooted") &&
             Bind(setTiming, "TarvoSim_SetTiming") && Bind(failCall, "TarvoSim_FailCall") &&
             Bind(callCount, "TarvoSim_CallCount") && Bind(writeLocal, "TarvoSim_WriteLocal") &&
             Bind(readLocal, "TarvoSim_ReadLocal") && Bind(setProcessor, "TarvoSim_SetProcessor");
        if (ok) reset();
    }
    template <class F> bool Bind(F& f, const char* name) {
        f = reinterpret_cast<F>(lib.Symbol(name));
        return f != nullptr;
    }
    tarvo32::Library lib;
    bool ok = false;
    decltype(&TarvoSim_Reset) reset = nullptr;
    decltype(&TarvoSim_SetBooted) setBooted = nullptr;
    decltype(&TarvoSim_SetTiming) setTiming = nullptr;
    decltype(&TarvoSim_FailCall) failCall = nullptr;
    decltype(&TarvoSim_CallCount) callCount = nullptr;
    decltype(&TarvoSim_WriteLocal) writeLocal = nullptr;
    decltype(&TarvoSim_ReadLocal) readLocal = nullptr;
    decltype(&TarvoSim_SetProcessor) setProcessor = nullptr;
};

class OnlineWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "ide_online_tests";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(sim.ok);
        sim.reset();
        g_DeviceNumber = 336;
        g_LanguageEnglish = 1;
        sim.setBooted(336, 1);
    }
    Sim sim;
};

QStringList Column(const CTimingInfo& w, int process) {
    QStringList texts;
    for (int f = 0; f < kTimingFieldCount; ++f)
        texts << w.Field(process, TimingField(f))->text();
    return texts;
}

TEST_F(OnlineWindowTest, TimingWindowShowsTheMeasuredProcessesAndBlanksOnAFailedRead) {
    const TarvoSimTiming one{40, 400, 123.46f, 5, 30, 2, 420, 1};
    const TarvoSimTiming three{8, 9, 7.04f, 1, 2, 0, 11, 0};
    ASSERT_EQ(sim.setTiming(336, 1, &one), 1);
    ASSERT_EQ(sim.setTiming(336, 3, &three), 1);
    CTimingInfo w;
    w.CreateWithToolTips();
    EXPECT_TRUE(w.TimerRunning());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Timing Information"));
    EXPECT_EQ(w.Field(1, kMaxLength)->toolTip(), QStringLiteral("in 25 ns"));
    EXPECT_FALSE(w.findChild<QLineEdit*>(QStringLiteral("c1090"))->isVisible());

    // The window's own timer fills it within a tick.
    QTRY_COMPARE_WITH_TIMEOUT(w.Field(1, kMinLength)->text(), QStringLiteral("40"), 2000);
    EXPECT_EQ(Column(w, 1), (QStringList{"40", "5", "30", "400", "2", "420", "1", "123.5"}));
    EXPECT_EQ(Column(w, 3), (QStringList{"8", "1", "2", "9", "0", "11", "0", "7"}));
    for (int p : {2, 4, 10})
        EXPECT_EQ(Column(w, p), QStringList(kTimingFieldCount, QString())) << p;

    sim.failCall("TarvoOrd24_GetData", 1, 255, 0, 0);
    w.OnTimer();
    EXPECT_EQ(Column(w, 1), QStringList(kTimingFieldCount, QString()));
    w.OnTimer();
    EXPECT_EQ(w.Field(3, kMaxLength)->text(), QStringLiteral("9"));

    // Cleared by the device, the process shows nothing.
    sim.setTiming(336, 3, nullptr);
    w.OnTimer();
    EXPECT_EQ(w.Field(3, kMaxLength)->text(), QString());

    w.close();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.TimerRunning());
}

TEST_F(OnlineWindowTest, TimingWindowOpenedWithoutADeviceStaysEmptyUntilReopened) {
    const TarvoSimTiming one{40, 400, 1, 5, 30, 2, 420, 1};
    sim.setTiming(336, 1, &one);
    g_DeviceNumber = 0;
    CTimingInfo w;
    w.CreateWithToolTips();
    EXPECT_FALSE(w.TimerRunning());
    const auto calls = sim.callCount("TarvoOrd24_GetData");
    w.OnTimer();
    QTest::qWait(600);
    EXPECT_EQ(sim.callCount("TarvoOrd24_GetData"), calls);
    EXPECT_EQ(w.Field(1, kMinLength)->text(), QString());

    g_DeviceNumber = 336;
    QTest::qWait(600);
    EXPECT_EQ(w.Field(1, kMinLength)->text(), QString());
    w.Close();
    w.CreateWithToolTips();
    QTRY_COMPARE_WITH_TIMEOUT(w.Field(1, kMinLength)->text(), QStringLiteral("40"), 2000);
}

TEST_F(OnlineWindowTest, BootResetsTheTimingRecord) {
    const TarvoSimTiming one{40, 400, 1, 5, 30, 2, 420, 1};
    sim.setTiming(336, 1, &one);
    sim.setBooted(336, 1);
    CTimingInfo w;
    w.CreateWithToolTips();
    w.OnTimer();
    EXPECT_FALSE(w.Record().Process(1).valid);
    EXPECT_EQ(sim.setTiming(336, 11, &one), 0);
}

TEST_F(OnlineWindowTest, LocalBarShowsTheTypedLocalOfTheRunningProcess) {
    SharcImageSpec spec;
    spec.process = 2;
    spec.dmLocal = 2;
    const std::string file = (std::filesystem::temp_directory_path() / "online_locals.T92").string();
    { std::ofstream(file, std::ios::binary) << BuildSharcImage(spec); }
    ASSERT_EQ(tarvo32::Ord61_LoadProcess(file.c_str(), 336, 0), 1);
    const float b = 1.5f;
    int32_t words[2] = {-3, 0};
    std::memcpy(&words[1], &b, 4);
    ASSERT_EQ(sim.writeLocal(336, 2, 0, 2, words), 1);
    EXPECT_EQ(sim.writeLocal(336, 2, 1, 2, words), 0);
    int32_t back[2] = {};
    ASSERT_EQ(sim.readLocal(336, 2, 0, 2, back), 1);
    EXPECT_EQ(back[0], -3);

    const std::map<std::string, std::string> symbols{{"@ILN@LDA", "0"}, {"@KLN@LDB", "1"}};
    LocalVariableSource view{2, 21062, &symbols, 2};
    CDebugLovalVars bar;
    bar.show();
    bar.SetView(&view);
    auto* name = bar.findChild<QLineEdit*>(QStringLiteral("c1167"));
    auto* type = bar.findChild<QLabel*>(QStringLiteral("c1168"));
    auto* value = bar.findChild<QLabel*>(QStringLiteral("c1169"));
    ASSERT_TRUE(name && type && value);
    QTest::keyClicks(name, "a");
    EXPECT_EQ(type->text(), QStringLiteral("Integer"));
    QTRY_COMPARE_WITH_TIMEOUT(value->text(), QStringLiteral("-3"), 2000);
    name->setText(QStringLiteral("b"));
    bar.OnTimer();
    EXPECT_EQ(value->text(), QStringLiteral("1.5"));
    name->setText(QStringLiteral("nothing"));
    bar.OnTimer();
    EXPECT_EQ(type->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(value->text(), QStringLiteral("1.5"));

    // Other processors: the bar never reads the device.
    const auto calls = sim.callCount(nullptr);
    for (int code : {21065, 800, 0x6000}) {
        view.processorCode = code;
        bar.OnTimer();
    }
    bar.ReleaseView(&view);
    EXPECT_EQ(bar.View(), nullptr);
    EXPECT_EQ(sim.callCount(nullptr), calls);
    std::filesystem::remove(file);
}

} // namespace
