// The recorder's helper threads: blocks prepared on several threads and
// taken in order, and the file writes one buffer behind.
#include "background_writer.h"
#include "ordered_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace fenrik;

TEST(OrderedBlocks, TakesInOrderStopsWhenToldAndPassesOnAnError) {
    struct Case {
        unsigned threads;
        size_t count, stopAt, throwAt; // stopAt/throwAt: a block number, or count for none
        bool inTake;                   // the error comes from take, else from prepare
    };
    const Case cases[] = {
        {1, 50, 50, 50, false},   {4, 200, 200, 200, false}, {3, 100, 17, 100, false},
        {4, 100, 100, 40, false}, {4, 100, 100, 40, true},   {2, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        OrderedBlocks blocks(c.threads);
        std::vector<size_t> values(blocks.Slots()), taken;
        std::atomic<size_t> prepared{0};
        auto run = [&] {
            blocks.Run(
                c.count,
                [&](size_t b, size_t slot) {
                    if (!c.inTake && b == c.throwAt) throw std::runtime_error("prepare");
                    values[slot] = b * b;
                    ++prepared;
                },
                [&](size_t b, size_t slot) {
                    if (c.inTake && b == c.throwAt) throw std::runtime_error("take");
                    EXPECT_EQ(values[slot], b * b) << b;
                    taken.push_back(b);
                    return b != c.stopAt;
                });
        };
        if (c.throwAt < c.count) {
            EXPECT_THROW(run(), std::runtime_error) << c.threads;
        } else {
            run();
        }
        const size_t last = std::min({c.count, c.stopAt + 1, c.throwAt});
        ASSERT_EQ(taken.size(), last) << c.threads << " " << c.count;
        for (size_t b = 0; b < taken.size(); ++b)
            EXPECT_EQ(taken[b], b);
        // Never more than the slots ahead of what was taken.
        EXPECT_LE(prepared.load(), std::min(c.count, last + blocks.Slots()));
    }
}

// A started run is prepared on the helpers while the caller does other
// work, never more blocks than the slots, and taken in order at its finish.
TEST(OrderedBlocks, AStartedRunIsPreparedAheadAndTakenInOrderWhenFinished) {
    struct Case {
        unsigned threads;
        size_t slots, count;
    };
    const Case cases[] = {{1, 0, 5}, {2, 0, 3}, {4, 48, 20}, {3, 5, 40}, {4, 8, 0}};
    for (const Case& c : cases) {
        OrderedBlocks blocks(c.threads, c.slots);
        EXPECT_EQ(blocks.Slots(), c.slots > 0 ? c.slots : 2 * size_t(c.threads));
        std::vector<size_t> values(blocks.Slots()), taken;
        std::atomic<size_t> prepared{0};
        blocks.Start(c.count, [&](size_t b, size_t slot) {
            values[slot] = b + 1;
            ++prepared;
        });
        EXPECT_TRUE(blocks.Started());
        EXPECT_THROW(blocks.Start(1, [](size_t, size_t) {}), std::logic_error);
        // The helpers fill the slots on their own; the caller's thread alone
        // prepares nothing before the finish.
        const size_t ahead = c.threads > 1 ? std::min(c.count, blocks.Slots()) : 0;
        while (prepared.load() < ahead)
            std::this_thread::yield();
        EXPECT_EQ(prepared.load(), ahead) << c.threads << " " << c.count;
        blocks.Finish([&](size_t b, size_t slot) {
            EXPECT_EQ(values[slot], b + 1) << b;
            taken.push_back(b);
            return true;
        });
        EXPECT_FALSE(blocks.Started());
        ASSERT_EQ(taken.size(), c.count) << c.threads;
        for (size_t b = 0; b < taken.size(); ++b)
            EXPECT_EQ(taken[b], b);
        bool again = false; // a finished run takes nothing more
        blocks.Finish([&](size_t, size_t) { return again = true; });
        EXPECT_FALSE(again);
    }
}

// A run that grows as a stream: blocks added while earlier ones are taken
// are prepared once each, never more than the slots ahead, and taken in
// order, part by part without waiting and the rest at the finish; a take
// that throws ends the run there and the error comes out of TakeReady.
TEST(OrderedBlocks, AStreamGrowsWhileItsBlocksAreTakenInOrder) {
    for (const auto& [threads, slots] : {std::pair{1u, size_t(0)}, {2u, size_t(4)}, {4u, size_t(48)}}) {
        OrderedBlocks blocks(threads, slots);
        std::vector<std::atomic<int>> prepared(200);
        std::vector<size_t> values(blocks.Slots()), taken;
        std::atomic<size_t> most{0};
        auto take = [&](size_t b, size_t slot) {
            EXPECT_EQ(values[slot], b + 1) << b;
            taken.push_back(b);
            return true;
        };
        blocks.Start(3, [&](size_t b, size_t slot) {
            values[slot] = b + 1;
            ++prepared[b];
            size_t seen = most.load();
            while (b + 1 > seen && !most.compare_exchange_weak(seen, b + 1)) {
            }
        });
        for (size_t count = 10; count <= 200; count += 10) {
            blocks.Extend(count);
            EXPECT_TRUE(blocks.TakeReady(take, 2));
            EXPECT_EQ(blocks.Taken(), taken.size());
            EXPECT_LE(most.load(), taken.size() + blocks.Slots()) << threads;
        }
        EXPECT_TRUE(blocks.Started());
        blocks.Finish(take);
        ASSERT_EQ(taken.size(), 200u) << threads;
        for (size_t b = 0; b < taken.size(); ++b) {
            EXPECT_EQ(taken[b], b);
            EXPECT_EQ(prepared[b].load(), 1) << b;
        }
        if (threads == 1) continue;
        blocks.Start(50, [](size_t, size_t) {});
        size_t seen = 0;
        EXPECT_THROW(
            {
                while (blocks.TakeReady(
                    [&](size_t b, size_t) {
                        if (b == 5) throw std::runtime_error("disk full");
                        return ++seen > 0;
                    },
                    0)) {
                }
            },
            std::runtime_error);
        EXPECT_EQ(seen, 5u);
        EXPECT_FALSE(blocks.Started());
    }
}

TEST(BackgroundWriter, WritesInOrderAndReportsAFailedWrite) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("fenrik-writer-" + std::to_string(getpid()));
    BackgroundWriter writer;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string expected;
    for (int k = 0; k < 20; ++k) {
        std::string buffer(size_t(1000 + k * 777), char('a' + k));
        expected += buffer;
        EXPECT_TRUE(writer.Write(f, buffer));
        EXPECT_TRUE(buffer.empty());
    }
    EXPECT_TRUE(writer.Finish());
    std::fclose(f);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(text.str() == expected);
    std::filesystem::remove(path);

    // A full disk: the failure shows once, at the next buffer or at the end.
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    std::setvbuf(full, nullptr, _IONBF, 0);
    std::string buffer(4096, 'x');
    EXPECT_TRUE(writer.Write(full, buffer));
    buffer.assign(10, 'y');
    EXPECT_FALSE(writer.Write(full, buffer));
    EXPECT_FALSE(writer.Finish());
    EXPECT_TRUE(writer.Finish());
    std::fclose(full);
}

// Several buffers queued, strings and texts formatted in place: still
// written in order, whichever thread runs first, and a failed write shows
// once, at a later buffer or at the end.
TEST(BackgroundWriter, AQueueOfBuffersKeepsTheOrderAndTheFailure) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("fenrik-queue-" + std::to_string(getpid()));
    for (size_t depth : {2u, 5u, 32u}) {
        BackgroundWriter writer(depth);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::string expected, buffer;
        LineText lines; // every third buffer formatted in place
        for (int k = 0; k < 200; ++k) {
            buffer.assign(size_t(1 + k * 331 % 5000), char('a' + k % 26));
            expected += buffer;
            if (k % 3 == 0) {
                char* room = lines.Room(buffer.size());
                std::memcpy(room, buffer.data(), buffer.size());
                lines.Done(room + buffer.size());
                EXPECT_TRUE(writer.Write(f, lines));
                EXPECT_EQ(lines.Size(), 0u);
            } else {
                EXPECT_TRUE(writer.Write(f, buffer));
                EXPECT_TRUE(buffer.empty());
            }
        }
        EXPECT_TRUE(writer.Finish());
        std::fclose(f);
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(text.str() == expected) << depth;

        std::FILE* full = std::fopen("/dev/full", "wb");
        if (!full) GTEST_SKIP() << "no /dev/full";
        std::setvbuf(full, nullptr, _IONBF, 0);
        buffer.assign(4096, 'x');
        EXPECT_TRUE(writer.Write(full, buffer));
        int failures = 0;
        for (int k = 0; k < 3; ++k) {
            buffer.assign(10, 'y');
            failures += writer.Write(full, buffer) ? 0 : 1;
        }
        failures += writer.Finish() ? 0 : 1;
        EXPECT_GE(failures, 1) << depth;
        EXPECT_TRUE(writer.Finish()) << depth;
        std::fclose(full);
    }
    std::filesystem::remove(path);
}

// Files that grow by megabytes, written one after the other and in turns:
// each holds its bytes and, once the writes are finished, no block past its
// end that the writer took ahead of it.
TEST(BackgroundWriter, GrowingFilesKeepNoBlocksPastTheirEnd) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::filesystem::path paths[2] = {folder / ("fenrik-grow-a-" + std::to_string(getpid())),
                                            folder / ("fenrik-grow-b-" + std::to_string(getpid()))};
    BackgroundWriter writer(4);
    std::FILE* files[2] = {std::fopen(paths[0].c_str(), "wb"), std::fopen(paths[1].c_str(), "wb")};
    ASSERT_NE(files[0], nullptr);
    ASSERT_NE(files[1], nullptr);
    std::string expected[2], buffer;
    // A megabyte and a half into the first, then both in turns.
    for (int k = 0; k < 40; ++k) {
        const int i = k < 12 ? 0 : k % 2;
        buffer.assign(size_t(131072 + k * 977), char('a' + k % 26));
        expected[i] += buffer;
        EXPECT_TRUE(writer.Write(files[i], buffer));
    }
    EXPECT_TRUE(writer.Finish());
    for (int i = 0; i < 2; ++i) {
        struct stat st {};
        ASSERT_EQ(fstat(fileno(files[i]), &st), 0);
        EXPECT_EQ(size_t(st.st_size), expected[i].size()) << i;
        EXPECT_LE(int64_t(st.st_blocks) * 512, int64_t(st.st_size) + 65536) << i;
        std::fclose(files[i]);
        std::ifstream in(paths[i], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(text.str() == expected[i]) << i;
        std::filesystem::remove(paths[i]);
    }
}
