// The data table viewer and the extra window.
#include "configuration.h"
#include "extra_forms.h"
#include "message_service.h"
#include "test_application.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fenrik;

namespace {

class Table : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        file = std::filesystem::temp_directory_path() / ("fenrik-table-" + std::to_string(getpid()) + ".csv");
        GConfiguration = TConfiguration();
        GConfiguration.SetDefaults();
        GConfiguration.SetChannelCount(3);
        GConfiguration.Storage.ASCIIFormat = "0.00";
        GConfiguration.FormatSettings.DecimalSeparator = '.';
    }
    void TearDown() override { std::filesystem::remove(file); }
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::filesystem::path file;
    MessageRecorder boxes;
    ScopedMessageService scope{&boxes};
};

} // namespace

TEST_F(Table, EveryLineIsOneRowWhateverItHolds) {
    // Three channels, then five: row i stays line i.
    for (const char* text : {"0;1.5;2.5;3.5\r\n1;4;5;6\r\n", "0;1.5;2.5;3.5;9;9\r\n1;4;5;6;9;9\r\n"}) {
        Write(text);
        TTableForm form;
        form.Load(QString::fromStdString(file.string()));
        ASSERT_EQ(form.Model.rowCount(), 2) << text;
        EXPECT_EQ(form.Model.data(form.Model.index(1, 0), Qt::DisplayRole).toInt(), 1);
        EXPECT_EQ(form.Model.data(form.Model.index(0, 1), Qt::DisplayRole).toString().toStdString(), "1.50");
        EXPECT_EQ(form.Model.data(form.Model.index(1, 3), Qt::DisplayRole).toString().toStdString(), "6.00");
        EXPECT_EQ(form.Model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "X");
        EXPECT_TRUE(boxes.boxes.empty());
    }
}

TEST_F(Table, TheValueBlockGrowsAndAHeaderLineStopsTheLoad) {
    std::string text;
    for (int i = 0; i < 60000; ++i)
        text += std::to_string(i) + ";1;2;3\r\n";
    Write(text);
    TTableForm form;
    form.Load(QString::fromStdString(file.string()));
    EXPECT_EQ(form.Panels[1]->text().toStdString(), "4");
    EXPECT_EQ(form.Model.rowCount(), 60000);

    Write("0;1;2;3\r\nNumber;A;B;C\r\n2;1;2;3\r\n");
    form.Load(QString::fromStdString(file.string()));
    EXPECT_EQ(form.Model.rowCount(), 1);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"Line 2: 'Number' is not a valid floating point value."});
}

// Runs `read` in a child that is killed after five seconds: true when it
// ended in time and `read` returned true. A reader that waits for a pipe's
// writer, or reads /dev/zero without end, fails here instead of hanging.
bool EndsInTime(const std::function<bool()>& read) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(5);
        _exit(read() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Table, APipeOrADeviceIsRefusedAtOnceAndALineIsBounded) {
    const std::filesystem::path pipe = file.string() + ".pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Write("0;1;2;3\r\n" + std::string(size_t(1) << 21, '1'));
    struct Case {
        std::string path, error;
    } cases[] = {
        {pipe.string(), "Cannot open file " + pipe.string() + ": not a regular file."},
        {"/dev/zero", "Cannot open file /dev/zero: not a regular file."},
        {file.string(), "Line 2 is longer than 1048576 bytes."},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(EndsInTime([&] { return !ReadTable(c.path, '.').error.empty(); })) << c.path;
        TTableForm form;
        form.Load(QString::fromStdString(c.path));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.error});
        boxes.boxes.clear();
    }
    std::filesystem::remove(pipe);
}

TEST_F(Table, AnExtraWindowWithoutTransferOnlyShows) {
    TExtraForm form;
    form.show();
    EXPECT_FALSE(form.HasThread());
}

// The XY chart keeps X at 0 to 720 and the newest 1000 points by age: a
// block with smaller X or with the same X as the last one replaces it.
TEST_F(Table, TheExtraChartKeepsItsAxisAndTheNewestThousandPoints) {
    TExtraForm form;
    const auto block = [](double x, double y, bool first) {
        ExtraUpdate u;
        u.first = first;
        u.points.assign(1000, ChartPoint{x, y});
        u.dropFront = first ? 0 : 1000;
        return u;
    };
    form.Chart1->graph(0)->addData(9999, 9); // left from an earlier run
    for (const ExtraUpdate& u : {block(700, 1, true), block(5, 2, false), block(5, 3, false)}) {
        form.ApplyUpdate(u);
        const auto data = form.Chart1->graph(0)->data();
        ASSERT_EQ(data->size(), 1000);
        const double y = u.points.front().second;
        EXPECT_TRUE(std::all_of(data->constBegin(), data->constEnd(), [y](const QCPGraphData& d) {
            return d.value == y;
        })) << y;
        EXPECT_EQ(form.Chart1->xAxis->range(), QCPRange(0, 720));
    }
}
