#include "record.h"

#include "background_writer.h"
#include "buffers.h"
#include "common.h"
#include "configuration.h"
#include "math_channels.h"
#include "number_format.h"
#include "ordered_blocks.h"
#include "port.h"
#include "status.h"
#include "turn_eight.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace fenrik {

std::atomic<bool> GRecordRequested{false}, GRecording{false}, GRecordInitPending{true}, GRecordPaused{false};

namespace {

constexpr size_t kBufferBytes = 524288;
const char kSeparators[] = {'\t', ' ', ';', ':', '-', '_'};

struct StoredChannel {
    int32_t channel;
    int32_t valType;
    std::string format;
    NumberPattern pattern;
};

// What a line's column needs of its stored channel, in a row of its own:
// the usual pattern's figures (scale 0 for any other pattern) and the
// pattern of a single's column (none: integers).
struct Column {
    double scale = 0;
    int32_t minDigits = 0, decimals = 0;
    const NumberPattern* pattern = nullptr;
};

// Room for a time X column: eight numbers of at most 11 characters.
constexpr size_t kTimeChars = 128;

struct Recorder {
    // Set up by RecordSetup.
    int32_t bufferSamples = 0;
    int32_t xChannel = 0, xValType = 0, syncChannel = 0, syncValType = 0;
    std::vector<StoredChannel> stored;
    std::vector<Column> columns; // of the stored channels, for the ASCII lines
    // Their scales, least digits and decimals in rows of their own, with
    // room for a group's last four values (a whole group's for decimals).
    std::vector<double> scales;
    std::vector<uint8_t> minDigits, decimals;
    // One recording.
    Storage storage;
    bool isDiadem = false, isASCII = false, header = false;
    char separator = ';', decimal = '.';
    std::string numberFormat;
    NumberPattern msPattern{"0.000 ms"};
    size_t lineChars = 0; // at most in an ASCII line
    LineText line;
    size_t recordSize = 0;
    bool blockActive = false, triggered = false;
    bool limitFinal = false; // with an X channel: the end of the limited block was seen
    int64_t segmentStart = 0;
    int64_t pretriggerCount = 0, limitCount = 0, recordedCount = 0;
    int64_t recordStartMs = 0, recordStartTime = 0;
    double xStart = 0;
    // Output.
    std::FILE* file = nullptr;
    std::string fileName;
    std::string buffer;
    std::vector<uint32_t> stage; // words of a few scans, see Stage
    int64_t lineCount = 0, byteCount = 0, totalBytes = 0;
    int64_t xCounter = 0, diademStart = 0;
    int32_t fileCounter = 0;
    int64_t fileCounterDay = 0;
    std::deque<std::string> overwriteNames;
    int32_t filesOpened = 0;
    // Status.
    int64_t lastStatusTime = 0, lastStatusBytes = 0;
};

Recorder R;

// After every change of the stored channels or their patterns.
void PlanColumns() {
    R.columns.clear();
    R.scales.clear();
    R.minDigits.clear();
    R.decimals.clear();
    for (const StoredChannel& c : R.stored) {
        Column& column = R.columns.emplace_back();
        if (c.valType == 0)
            column = {c.pattern.RoundingScale(), c.pattern.MinDigits(), c.pattern.Decimals(), &c.pattern};
        R.scales.push_back(column.scale);
        R.minDigits.push_back(uint8_t(column.minDigits));
        R.decimals.push_back(uint8_t(column.decimals));
    }
    R.scales.resize(R.scales.size() + 3, 0);
    R.minDigits.resize(R.minDigits.size() + 3, 0);
    R.decimals.resize(R.decimals.size() + number_text::kGroupValues, 0);
}
std::mutex gTextsMutex;
RecordTexts gTexts;

void SetText(std::string RecordTexts::*field, const std::string& text, int32_t code) {
    {
        std::lock_guard lock(gTextsMutex);
        gTexts.*field = text;
    }
    PostStatus(code < 8000 ? kStatusError : kStatusText, code, 0, text);
}

std::string Printf(const char* format, auto... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

double ValueOf(int32_t channel, int32_t valType, int64_t scan) {
    const uint32_t* block = channel >= 1 && channel <= kMaxChannels ? GChannelBuffers[channel] : nullptr;
    if (!block || R.bufferSamples < 1) return 0;
    return DecodeSample(block[scan % R.bufferSamples], valType);
}

// The oldest scan the channel buffers still hold while EndScan is the newest.
int64_t OldestReadable(int64_t EndScan) {
    return std::max<int64_t>(0, EndScan - R.bufferSamples);
}

BackgroundWriter& Writer() {
    // Buffers and blocks of a few passes: the recorder's thread then waits
    // for the disk only when it falls behind, not while it reads the device.
    static BackgroundWriter writer(32);
    return writer;
}

std::string SizeText(double size) {
    return size > 1048576 ? Printf("%3.2f MB", size / 1048576)
           : size > 1024  ? Printf("%3.2f kB", size / 1024)
                          : Printf("%d B", int32_t(size));
}

// The bytes of the file that a failed write ended, for the size panel once
// the recording's end has reset it; -1: none.
int64_t gFailedFileBytes = -1;

// Closes the file after a failed write, with what reached the disk, and
// throws the message that names the system's reason and that size.
[[noreturn]] void WriteFailed(const BackgroundWriter::Result& r) {
    std::FILE* f = std::exchange(R.file, nullptr);
    const bool closed = f && std::fclose(f) == 0;
    const std::string reason = !r.error.empty() ? r.error
                               : closed         ? "the file could not be written"
                                                : std::strerror(errno);
    R.buffer.clear();
    R.byteCount = r.written;
    gFailedFileBytes = r.written;
    throw std::runtime_error("Write error in " + R.fileName + ": " + reason + ".\r\nThe file holds the " +
                             std::to_string(r.written) + " bytes (" + SizeText(double(r.written)) +
                             ") that reached the disk before the error; the recording has stopped.");
}

[[noreturn]] void WriteFailed() {
    WriteFailed(Writer().Finish());
}

// After the end of a recording has reset the size panel and the caption.
void PostFailedFileSize() {
    if (gFailedFileBytes < 0) return;
    PostStatus(kStatusText, 8000);
    SetText(&RecordTexts::FileSize, " Filesize: " + SizeText(double(std::exchange(gFailedFileBytes, -1))),
            8007);
}

// A failed write shows at the next buffer, at the next pass or when the
// file closes.
void WriteBuffer() {
    if (!R.file || R.buffer.empty()) return;
    if (!Writer().Write(R.file, R.buffer)) WriteFailed();
}

void CloseFile() {
    if (!R.file) return;
    const BackgroundWriter::Result r = Writer().Finish();
    if (!r) WriteFailed(r);
    std::FILE* f = std::exchange(R.file, nullptr);
    if (std::fclose(f) != 0)
        throw std::runtime_error("Write error in " + R.fileName + ": " + std::strerror(errno));
}

void FlushAndClose() {
    if (!R.file) return;
    if (Writer().Failed() || (!R.buffer.empty() && !Writer().Write(R.file, R.buffer))) WriteFailed();
    R.buffer.clear();
    CloseFile();
}

void WriteDiademHeaderOfFile() {
    if (R.isDiadem && !R.fileName.empty())
        CreateDiademHeaderFile(R.fileName, R.lineCount, R.storage.XFormat, R.diademStart);
    R.diademStart += R.lineCount;
}

// The X column of a scan as the line with the X counter `counter` shows it.
double ScanTimeMs(int64_t scan, int64_t counter) {
    if (R.xChannel != 0) {
        const double x = ValueOf(R.xChannel, R.xValType, scan);
        return R.storage.ResetXAxis ? x - R.xStart : x;
    }
    const int32_t rate = GSampleRate.load();
    if (rate <= 0) return 0;
    const double n = R.storage.ResetXAxis ? double(counter) : double(scan);
    return std::round(n * 1000000.0 / rate) / 1000.0;
}

char* WriteXColumn(char* out, int64_t scan, int64_t counter) {
    const int32_t format = R.storage.XFormat;
    if (format == 0) return WriteDecimal(out, counter);
    const double ms = ScanTimeMs(scan, counter);
    if (format == 1) return R.msPattern.Write(out, ms, R.decimal);
    const double whole = std::trunc(ms);
    const int32_t micro = int32_t(std::trunc((ms - whole) * 1000));
    const int64_t wholeMs = int64_t(whole);
    int32_t d, h, m, s, z;
    int n = 0;
    if (format == 2) {
        MillisToTimeVars(wholeMs, h, m, s, z);
        n = std::snprintf(out, kTimeChars, "%.2d:%.2d:%.2d.%.3d.%.3d", h, m, s, z, micro);
    } else if (R.storage.RealDate) {
        const CivilTime t = ToCivil(GTransferStartTime.load() + wholeMs);
        n = std::snprintf(out, kTimeChars, "%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d.%.3d", t.Day, t.Month, t.Year,
                          t.Hour, t.Minute, t.Second, t.Millisecond, micro);
    } else {
        MillisToDateVars(wholeMs, d, h, m, s, z);
        n = std::snprintf(out, kTimeChars, "%dd %.2d:%.2d:%.2d.%.3d.%.3d", d, h, m, s, z, micro);
    }
    return out + std::clamp(n, 0, int(kTimeChars) - 1);
}

size_t XColumnChars() {
    return std::max(kTimeChars, R.msPattern.MaxChars());
}

// Appends the X column of a line to the file buffer.
void AppendXColumn(int64_t scan, int64_t counter) {
    R.line.Clear();
    char* text = R.line.Room(XColumnChars());
    R.buffer.append(text, size_t(WriteXColumn(text, scan, counter) - text));
}

void ChangeFile();

// After every `lines` lines or records of `bytes` together: counters,
// buffer and the size limit, which only the last of them may reach. The
// header counts, but a file that its header alone fills takes one line
// more: a new file would be full again before it held any data.
void LinesDone(int64_t lines, size_t bytes, bool header = false) {
    R.lineCount += lines;
    R.xCounter += lines;
    R.byteCount += int64_t(bytes);
    R.totalBytes += int64_t(bytes);
    if (R.isASCII ? R.buffer.size() >= kBufferBytes : R.buffer.size() > kBufferBytes) WriteBuffer();
    if (header) return;
    const bool full = (R.storage.MaximumFilesize == 1 && R.storage.MaximumLines > 0 &&
                       R.lineCount >= R.storage.MaximumLines) ||
                      (R.storage.MaximumFilesize == 2 && R.byteCount > int64_t(R.storage.MaximumKB) * 1024);
    if (full) ChangeFile();
}

void LineDone(size_t bytes, bool header = false) {
    LinesDone(1, bytes, header);
}

void WriteASCIIHeader() {
    const size_t before = R.buffer.size();
    R.buffer += "Number";
    for (const StoredChannel& c : R.stored) {
        R.buffer.push_back(R.separator);
        R.buffer += GConfiguration.Channels[c.channel - 1].Name;
    }
    R.buffer += "\r\n";
    LineDone(R.buffer.size() - before, true);
}

// put(i, k, word) for the stored channel k's word of scan first + i, for
// `count` scans. Read channel by channel: a wide scan would otherwise read
// dozens of buffers at once for every record. Eight channels at a time, in
// runs that the ring does not wrap, write a few rows at once instead of one
// for every word.
template <class Put> void ForStoredWords(int64_t first, int64_t count, Put&& put) {
    const size_t n = R.stored.size();
    const int64_t ring = R.bufferSamples, step = ring > 0 ? 1 : 0;
    int64_t p = ring > 0 ? first % ring : 0;
    for (int64_t done = 0; done < count;) {
        const int64_t run = ring > 0 ? std::min(count - done, ring - p) : count - done;
        for (size_t k = 0; k < n; k += 8) {
            const size_t m = std::min<size_t>(8, n - k);
            const uint32_t* blocks[8];
            bool all = m == 8 && step == 1;
            for (size_t j = 0; j < m; ++j) {
                blocks[j] = GChannelBuffers[R.stored[k + j].channel];
                all = all && blocks[j];
            }
            // The usual eight buffers, without a test for each word.
            if (all) {
                for (int64_t i = 0; i < run; ++i)
                    for (size_t j = 0; j < 8; ++j)
                        put(done + i, k + j, blocks[j][p + i]);
                continue;
            }
            for (int64_t i = 0; i < run; ++i)
                for (size_t j = 0; j < m; ++j)
                    put(done + i, k + j, blocks[j] ? blocks[j][p + i * step] : 0);
        }
        done += run;
        p += run * step;
        if (p == ring) p = 0;
    }
}

#if defined(__x86_64__) || defined(__i386__)
const bool gStagingHasAvx2 = __builtin_cpu_supports("avx2");

// Stage for a ring of channel buffers: eight channels of eight scans at a
// time where all eight have buffers, the rest as ForStoredWords does.
[[gnu::target("avx2")]] void StageByEights(uint32_t* rows, int64_t first, int64_t count) {
    const size_t n = R.stored.size();
    const int64_t ring = R.bufferSamples;
    int64_t p = first % ring;
    for (int64_t done = 0; done < count;) {
        const int64_t run = std::min(count - done, ring - p);
        for (size_t k = 0; k < n; k += 8) {
            const size_t m = std::min<size_t>(8, n - k);
            const uint32_t* blocks[8];
            bool all = m == 8;
            for (size_t j = 0; j < m; ++j) {
                blocks[j] = GChannelBuffers[R.stored[k + j].channel];
                all = all && blocks[j];
            }
            int64_t i = 0;
            if (all) {
                for (; i + 8 <= run; i += 8) {
                    const uint32_t* from[8];
                    for (size_t j = 0; j < 8; ++j)
                        from[j] = blocks[j] + p + i;
                    TurnEight(from, rows + size_t(done + i) * n + k, n);
                }
            }
            for (; i < run; ++i)
                for (size_t j = 0; j < m; ++j)
                    rows[size_t(done + i) * n + k + j] = blocks[j] ? blocks[j][p + i] : 0;
        }
        done += run;
        p += run;
        if (p == ring) p = 0;
    }
}
#endif

// The stored channels' words of `count` scans from `first`, scan by scan,
// and three words of room that a line's last group of four may read.
void Stage(std::vector<uint32_t>& stage, int64_t first, int64_t count) {
    const size_t n = R.stored.size();
    stage.resize(size_t(count) * n + 3);
    uint32_t* rows = stage.data();
#if defined(__x86_64__) || defined(__i386__)
    if (gStagingHasAvx2 && R.bufferSamples > 0) {
        StageByEights(rows, first, count);
        return;
    }
#endif
    ForStoredWords(first, count, [=](int64_t i, size_t k, uint32_t w) { rows[size_t(i) * n + k] = w; });
}

static_assert(std::endian::native == std::endian::little, "records are the words as the host holds them");

// `count` binary or DIAdem records of the scans from `first` at `out`: the
// low 32 bits of the X counter (binary only), then the stored channels'
// words, DIAdem's integers as singles.
void WriteRecords(char* out, int64_t first, int64_t count) {
    const size_t size = R.recordSize;
    if (!R.isDiadem) {
        for (int64_t i = 0; i < count; ++i) {
            const uint32_t counter = uint32_t(uint64_t(R.xCounter + i));
            std::memcpy(out + size_t(i) * size, &counter, 4);
        }
        out += 4;
    }
    bool singles = false;
    for (const StoredChannel& c : R.stored)
        singles = singles || (R.isDiadem && c.valType != 0);
    if (!singles) {
        ForStoredWords(first, count, [=](int64_t i, size_t k, uint32_t w) {
            std::memcpy(out + size_t(i) * size + 4 * k, &w, 4);
        });
        return;
    }
    const StoredChannel* stored = R.stored.data();
    ForStoredWords(first, count, [=](int64_t i, size_t k, uint32_t w) {
        if (stored[k].valType != 0) w = std::bit_cast<uint32_t>(float(int32_t(w)));
        std::memcpy(out + size_t(i) * size + 4 * k, &w, 4);
    });
}

// How many of `count` records may go into the buffer before the last of
// them writes it or fills the file, as record by record.
int64_t RecordsBeforeLimit(int64_t count) {
    const Storage& s = R.storage;
    const int64_t size = int64_t(R.recordSize);
    if (s.MaximumFilesize == 1 && s.MaximumLines > 0)
        count = std::min(count, std::max<int64_t>(1, s.MaximumLines - R.lineCount));
    if (size == 0) return count;
    const int64_t maximum = int64_t(s.MaximumKB) * 1024;
    if (s.MaximumFilesize == 2)
        count = std::min(count, R.byteCount <= maximum ? (maximum - R.byteCount) / size + 1 : 1);
    const int64_t buffered = int64_t(R.buffer.size()), room = int64_t(kBufferBytes);
    return std::min(count, buffered <= room ? (room - buffered) / size + 1 : 1);
}

// Binary and DIAdem records, a run of scans in one go: as many as come
// before the next buffer write or file change, which then follow the last
// of them as they would follow it record by record.
void StoreRecords(int64_t FromScan, int64_t ToScan) {
    // Runs of about 64 KiB, which the channels' rows fill while they are cached.
    const int64_t runScans = std::max<int64_t>(1, 65536 / int64_t(std::max<size_t>(4, R.recordSize)));
    for (int64_t first = FromScan; first < ToScan;) {
        if (!R.file) return; // a failed file change leaves nothing to write into
        const int64_t count = RecordsBeforeLimit(std::min(runScans, ToScan - first));
        const size_t before = R.buffer.size(), bytes = size_t(count) * R.recordSize;
        R.buffer.resize(before + bytes);
        WriteRecords(R.buffer.data() + before, first, count);
        first += count;
        LinesDone(count, bytes);
    }
}

// An ASCII line after its X column: the stored channels' values and the
// line end. It depends on the words alone; the X column depends on the
// lines and files before it. The digits of a few dozen values at a time,
// then their texts, with each column's figures read from one small row.
// The words past the line's last that its last group of four reads (the
// next line's, or room) have the scale 0, which makes them digits of 0.
char* WriteChannelColumns(char* out, const uint32_t* words) {
    using number_text::kGroupValues;
    number_text::GroupDigits g;
    const Column* columns = R.columns.data();
    const size_t total = R.columns.size();
    for (size_t first = 0; first < total; first += kGroupValues) {
        const size_t n = std::min(kGroupValues, total - first);
        const Column* c = columns + first;
        const uint32_t* w = words + first;
        number_text::DigitsOfGroup(w, R.scales.data() + first, R.minDigits.data() + first, n, g);
        const uint8_t* decimals = R.decimals.data() + first;
        for (size_t j = 0; j < n; ++j) {
            if (g.flags[j] & number_text::kFromDigits) {
                j = number_text::WriteTextsOfGroup(out, g, decimals, j, n, R.separator, R.decimal);
                if (j == n) break;
            }
            *out++ = R.separator;
            if (c[j].pattern)
                out = c[j].pattern->Write(out, std::bit_cast<float>(w[j]), R.decimal);
            else
                out = WriteDecimal(out, int32_t(w[j]));
        }
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// Formatting ASCII lines at 1 MHz takes several cores. The threads format
// blocks of scans, each line with the X counter it has when no header comes
// between; the recorder's thread takes the lines one by one, as it takes
// them without helpers, and formats the X column again where a header did.
struct FormattedBlock {
    LineText text;                   // the lines are formatted here, and go to the writer as they are
    std::vector<size_t> xEnds, ends; // of each line's X column and of the line in text
};
// The cores this process may run on, not those of the machine, less the
// one the writer's copies into the file take: on two cores a helper made
// the recording cost half as much CPU again as it saved.
unsigned DefaultFormatThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const unsigned cores = sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set))
                                                                       : std::thread::hardware_concurrency();
    return std::clamp(cores, 2u, 17u) - 1;
}
unsigned gFormatThreads = DefaultFormatThreads();
int64_t gBlockScans = 0; // 0: about 32768 values a block
std::vector<FormattedBlock> gBlocks;
std::unique_ptr<OrderedBlocks> gFormatters; // after the blocks: its helpers stop before they go
// Room for the blocks of a 20 ms pass at 1 MHz and 64 channels: the
// helpers format a whole pass while the recorder's thread reads the next.
constexpr size_t kPassSlots = 48;

int64_t BlockScans() {
    if (gBlockScans > 0) return gBlockScans;
    return std::clamp<int64_t>(32768 / int64_t(std::max<size_t>(1, R.stored.size())), 64, 4096);
}

// The scans of the lines being formatted, and the X counter of the first.
// A run grows at its end while a recording continues: the helpers read
// where it ends, which the recorder's thread moves.
struct LineRun {
    int64_t from = 0, scans = 0, firstCounter = 0;
};
LineRun gRun;
std::atomic<int64_t> gRunTo{0};

// The run's whole blocks so far; with `all` its last part of one too.
size_t RunBlocks(bool all) {
    const int64_t scans = gRunTo.load(std::memory_order_relaxed) - gRun.from;
    return size_t(all ? (scans + gRun.scans - 1) / gRun.scans : scans / gRun.scans);
}
// The status texts of the pass whose lines are still being formatted.
struct DeferredStatus {
    bool due = false;
    int64_t endScan = 0, passTimeMs = 0;
};
DeferredStatus gStatus;

// A block of `lines` lines whose X columns show the counters they get and
// that no file change splits goes to the disk as it is, after the buffer.
bool TakeWholeBlock(LineText& text, int64_t lines, int64_t firstCounter) {
    const Storage& s = R.storage;
    const int64_t bytes = int64_t(text.Size());
    if (!R.file || R.xCounter != firstCounter) return false;
    if (s.MaximumFilesize == 1 && s.MaximumLines > 0 && R.lineCount + lines >= s.MaximumLines) return false;
    if (s.MaximumFilesize == 2 && R.byteCount + bytes > int64_t(s.MaximumKB) * 1024) return false;
    WriteBuffer();
    R.lineCount += lines;
    R.xCounter += lines;
    R.byteCount += bytes;
    R.totalBytes += bytes;
    if (!Writer().Write(R.file, text)) WriteFailed();
    return true;
}

// On a helper: reads only the channel buffers and what the recording
// started with.
void FormatBlock(const LineRun& run, size_t b, FormattedBlock& f) {
    const int64_t first = run.from + int64_t(b) * run.scans;
    const int64_t count = std::min(run.scans, gRunTo.load(std::memory_order_relaxed) - first);
    const size_t n = R.stored.size();
    // The words are staged in a row of the thread's own, which stays in its
    // cache from block to block; a row per block would come from memory.
    thread_local std::vector<uint32_t> words;
    Stage(words, first, count);
    f.text.Clear();
    f.xEnds.clear();
    f.ends.clear();
    for (int64_t i = 0; i < count; ++i) {
        char* start = f.text.Room(R.lineChars);
        char* x = WriteXColumn(start, first + i, run.firstCounter + (first - run.from) + i);
        f.text.Done(WriteChannelColumns(x, words.data() + size_t(i) * n));
        f.xEnds.push_back(size_t(x - f.text.Data()));
        f.ends.push_back(f.text.Size());
    }
}

// On the recorder's thread, in the order of the blocks.
bool TakeBlock(size_t b, size_t slot) {
    FormattedBlock& f = gBlocks[slot];
    const int64_t first = gRun.from + int64_t(b) * gRun.scans;
    const int64_t firstCounter = gRun.firstCounter + (first - gRun.from);
    if (TakeWholeBlock(f.text, int64_t(f.ends.size()), firstCounter)) return true;
    size_t from = 0;
    for (size_t i = 0; i < f.ends.size(); ++i) {
        if (!R.file) return false; // a failed file change leaves nothing to write into
        const size_t before = R.buffer.size();
        if (R.xCounter == firstCounter + int64_t(i)) {
            R.buffer.append(f.text.Data() + from, f.ends[i] - from);
        } else {
            AppendXColumn(first + int64_t(i), R.xCounter);
            R.buffer.append(f.text.Data() + f.xEnds[i], f.ends[i] - f.xEnds[i]);
        }
        from = f.ends[i];
        LineDone(R.buffer.size() - before);
    }
    return true;
}

// Takes the lines still being formatted; everything that touches the
// files or their counters comes after them.
void TakeLines() {
    if (!gFormatters || !gFormatters->Started()) return;
    gFormatters->Extend(RunBlocks(true));
    gFormatters->Finish(TakeBlock);
}

// The first scan of the run that is not yet in the file.
int64_t FirstUntakenScan() {
    return gRun.from + int64_t(gFormatters->Taken()) * gRun.scans;
}

// Blocks left to the helpers while the recorder's thread reads the next
// pass: enough for them to go on formatting while it reads and converts one.
size_t KeptBlocks() {
    return 16 * size_t(gFormatThreads - 1);
}

void UpdateStatusTexts(int64_t EndScan, int64_t PassTimeMs);

// Ends the pass before, whose lines may still be formatted: its write
// errors and status texts as that pass would have posted them.
void CompletePass() {
    if (gFormatters && gFormatters->Started()) {
        try {
            TakeLines();
        } catch (const std::exception& e) {
            SetText(&RecordTexts::RecordError, e.what(), 6029);
            PostStatus(kStatusError, 6022);
            GRecordRequested = false;
        }
    }
    if (std::exchange(gStatus.due, false)) UpdateStatusTexts(gStatus.endScan, gStatus.passTimeMs);
}

// Whether the pass of StartScan continues the lines being formatted: a
// recording that goes on without a block limit, trigger or pause.
bool ContinuesRun(int64_t StartScan) {
    return gFormatters && gFormatters->Started() && gRunTo.load(std::memory_order_relaxed) == StartScan &&
           GRecordRequested && !GRecordInitPending && !GRecordPaused && R.blockActive &&
           R.storage.RecordingMode != 2 && !R.storage.LimitedRecording;
}

// Instead of CompletePass for a pass that continues the run: takes the
// lines already formatted and the status texts of the pass before.
void TakeReadyLines() {
    try {
        gFormatters->TakeReady(TakeBlock, KeptBlocks());
    } catch (const std::exception& e) {
        SetText(&RecordTexts::RecordError, e.what(), 6029);
        PostStatus(kStatusError, 6022);
        GRecordRequested = false;
    }
    if (std::exchange(gStatus.due, false)) UpdateStatusTexts(gStatus.endScan, gStatus.passTimeMs);
}

// With `defer` the lines are taken at the next call into the recorder,
// the helpers formatting them meanwhile.
void StoreASCIIInBlocks(int64_t FromScan, int64_t ToScan, bool defer) {
    if (!gFormatters || gFormatters->Threads() != gFormatThreads)
        gFormatters =
            std::make_unique<OrderedBlocks>(gFormatThreads, std::max<size_t>(2 * gFormatThreads, kPassSlots));
    gBlocks.resize(gFormatters->Slots());
    gRun = {FromScan, BlockScans(), R.xCounter};
    gRunTo.store(ToScan, std::memory_order_relaxed);
    gFormatters->Start(RunBlocks(!defer),
                       [run = gRun](size_t b, size_t slot) { FormatBlock(run, b, gBlocks[slot]); });
    if (!defer) TakeLines();
}

void StoreToFile(int64_t FromScan, int64_t ToScan, bool defer = false) {
    // The lines of a continued run go on at its end, unless a header line
    // moved the X counters they are formatted with.
    if (defer && gFormatters && gFormatters->Started() &&
        gRunTo.load(std::memory_order_relaxed) == FromScan &&
        R.xCounter == gRun.firstCounter + (FirstUntakenScan() - gRun.from)) {
        gRunTo.store(ToScan, std::memory_order_relaxed);
        gFormatters->Extend(RunBlocks(false));
        return;
    }
    TakeLines();
    if (R.isASCII && gFormatThreads > 1 && ToScan - FromScan > BlockScans()) {
        StoreASCIIInBlocks(FromScan, ToScan, defer);
        return;
    }
    if (!R.isASCII) {
        StoreRecords(FromScan, ToScan);
        return;
    }
    constexpr int64_t kStageScans = 256;
    const size_t n = R.stored.size();
    for (int64_t first = FromScan; first < ToScan; first += kStageScans) {
        const int64_t count = std::min(kStageScans, ToScan - first);
        Stage(R.stage, first, count);
        for (int64_t i = 0; i < count; ++i) {
            if (!R.file) return; // a failed file change leaves nothing to write into
            R.line.Clear();
            char* text = R.line.Room(R.lineChars);
            const char* end = WriteChannelColumns(WriteXColumn(text, first + i, R.xCounter),
                                                  R.stage.data() + size_t(i) * n);
            R.buffer.append(text, size_t(end - text));
            LineDone(size_t(end - text));
        }
    }
}

void ChangeFile() {
    TakeLines();
    if (R.file) {
        FlushAndClose();
        PostStatus(kStatusText, 8000);
        WriteDiademHeaderOfFile();
    }
    if (R.storage.OverwriteFiles && !R.overwriteNames.empty()) {
        const std::string oldest = R.overwriteNames.front();
        R.overwriteNames.pop_front();
        if (!oldest.empty()) {
            // The ring takes back its own recordings only: whatever else came to
            // stand at the name stays, and the user is told.
            std::vector<std::string> names{oldest};
            if (R.isDiadem) names.push_back(std::filesystem::path(oldest).replace_extension(".dat").string());
            for (const std::string& name : names) {
                std::string why;
                if (port::RemoveOwnFile(name, &why) == port::RemoveResult::Kept)
                    PostStatus(kStatusError, 6029, 0, "The oldest recording is not replaced: " + why + ".");
            }
        }
    }
    std::string directory = MapStoragePath(R.storage.Directory);
    if (!directory.empty() && directory.back() != '/') directory.push_back('/');
    // Without a name the extension is all there is of it: the counter goes
    // in front of it, as the preview of the recording form shows.
    std::string base = directory + R.storage.Filename;
    if (R.isDiadem)
        base = ChangeFileExt(base, ".r32");
    else if (R.storage.UseDefaultFileExt)
        base =
            ChangeFileExt(base, "." + (R.isASCII ? R.storage.ASCIIDefaultExt : R.storage.BinaryDefaultExt));
    const size_t dot = ExtensionStart(base);
    const std::string extension = base.substr(dot);
    const std::string stem = base.substr(0, dot);
    std::string name;
    const int64_t now = Clock().NowMs();
    if (R.storage.ExtendFilename) {
        if (LocalDay(now) > R.fileCounterDay) {
            R.fileCounter = 0;
            R.fileCounterDay = LocalDay(now);
        }
        const CivilTime t = ToCivil(now);
        name = stem + Printf("-%.4d-%.2d-%.2d-", t.Year, t.Month, t.Day) + std::to_string(R.fileCounter) +
               extension;
    } else {
        name = stem + "-" + std::to_string(R.fileCounter) + extension;
    }
    GenerateUniqueFileName(name, R.fileName);
    ++R.fileCounter;
    R.lineCount = 0;
    R.byteCount = 0;
    R.file = std::fopen(R.fileName.c_str(), "wb");
    if (!R.file) throw std::runtime_error("Cannot create " + R.fileName + ": " + std::strerror(errno));
    ++R.filesOpened;
    {
        std::lock_guard lock(gTextsMutex);
        gTexts.RecordFileName = R.fileName;
    }
    PostStatus(kStatusText, 8000, 0, R.fileName);
    if (R.storage.OverwriteFiles) R.overwriteNames.push_back(R.fileName);
    if (R.isASCII && R.header) WriteASCIIHeader();
}

int64_t PretriggerFromX(int64_t StartScan, int64_t EndScan) {
    const double limit = R.xStart - R.storage.PretriggerRecordingTime;
    int64_t count = 0;
    for (int64_t s = StartScan; s >= OldestReadable(EndScan) && count < R.bufferSamples; --s) {
        ++count;
        if (ValueOf(R.xChannel, R.xValType, s) < limit) break;
    }
    return count;
}

void StartRecording(int64_t StartScan, int64_t EndScan, int64_t PassTimeMs) {
    gFailedFileBytes = -1;
    R.storage = GConfiguration.Storage;
    GRecordInitPending = false;
    R.lastStatusTime = PassTimeMs;
    R.lastStatusBytes = 0;
    R.fileCounterDay = LocalDay(Clock().NowMs());
    GRecording = true;
    R.blockActive = false;
    R.triggered = false;
    R.fileCounter = 0;
    R.recordedCount = 0;
    R.overwriteNames.clear();
    if (R.storage.OverwriteFiles)
        R.overwriteNames.assign(size_t(std::max(0, R.storage.OverwriteFilesCount)), "");
    R.isDiadem = R.storage.Format == "Diadem";
    R.isASCII = R.storage.Format == "ASCII";
    R.numberFormat = R.storage.ASCIIFormat;
    R.lineChars = XColumnChars() + 2;
    for (StoredChannel& c : R.stored) {
        c.format = GConfiguration.RecordFormat && !GConfiguration.Channels[c.channel - 1].RecordFormat.empty()
                       ? GConfiguration.Channels[c.channel - 1].RecordFormat
                       : R.numberFormat;
        c.pattern = NumberPattern(c.format);
        // An integer channel's int32 takes at most 11 characters ("-2147483648").
        R.lineChars += 1 + (c.valType == 0 ? c.pattern.MaxChars() : 11);
    }
    PlanColumns();
    const int32_t sep = R.storage.Separator;
    R.separator = sep >= 0 && sep < 6 ? kSeparators[sep] : ';';
    R.decimal = GConfiguration.FormatSettings.DecimalSeparator;
    R.header = R.storage.ASCIIHeader;
    R.recordSize = 4 * R.stored.size() + (R.isASCII || R.isDiadem ? 0 : 4);
    R.buffer.clear();
    R.buffer.reserve(kBufferBytes + 4096);
    R.totalBytes = 0;
    const int32_t rate = GSampleRate.load();
    R.pretriggerCount = 0;
    R.limitCount = 0;
    if (R.xChannel == 0) {
        R.recordStartMs = rate > 0 ? StartScan * 1000 / rate : 0;
        R.recordStartTime = PassTimeMs;
        if (R.storage.PretriggerRecording && R.storage.PretriggerRecordingTime > 0)
            R.pretriggerCount = int64_t(std::nearbyint(rate * R.storage.PretriggerRecordingTime / 1000));
        if (R.storage.LimitedRecording && R.storage.LimitedRecordingTime > 0)
            R.limitCount = int64_t(std::nearbyint(rate * R.storage.LimitedRecordingTime / 1000));
    } else {
        R.xStart = ValueOf(R.xChannel, R.xValType, StartScan);
        R.recordStartTime = PassTimeMs;
        if (R.storage.PretriggerRecording && R.storage.PretriggerRecordingTime > 0)
            R.pretriggerCount = PretriggerFromX(StartScan, EndScan);
    }
    // The channel rings hold BufferSamples scans, a pass of them still arriving.
    R.pretriggerCount =
        std::min<int64_t>(R.pretriggerCount, std::max<int64_t>(0, R.bufferSamples - (EndScan - StartScan)));
    std::string start;
    const XAxis& axis =
        GConfiguration.DisplayWindows.empty() ? XAxis{} : GConfiguration.DisplayWindows[0].XAxis;
    const int64_t startMs = R.xChannel == 0 ? R.recordStartMs : int64_t(R.xStart);
    int32_t d, h, m, s, z;
    if (axis.Format == 2) {
        MillisToTimeVars(startMs, h, m, s, z);
        start = Printf("%.2d:%.2d:%.2d.%.3d", h, m, s, z);
    } else if (axis.Format == 3 && axis.RealDate) {
        const CivilTime t = ToCivil(GTransferStartTime.load() + startMs);
        start = Printf("%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d", t.Day, t.Month, t.Year, t.Hour, t.Minute,
                       t.Second, t.Millisecond);
    } else if (axis.Format == 3) {
        MillisToDateVars(startMs, d, h, m, s, z);
        start = Printf("%dd %.2d:%.2d:%.2d.%.3d", d, h, m, s, z);
    } else if (R.xChannel == 0) {
        start = Printf("%lld ms", (long long)R.recordStartMs);
    } else {
        start = Printf("%.3f ms", R.xStart);
    }
    SetText(&RecordTexts::RecordStart, " Record Start: " + start, 8012);
    R.xCounter = R.storage.ResetXAxis ? 0 : StartScan;
    R.diademStart = R.xCounter;
}

// Counts the scans of a limited block with an X channel from `from` on.
void CountLimitByX(int64_t from, int64_t EndScan) {
    for (int64_t s = from; s < EndScan; ++s) {
        ++R.limitCount;
        if (ValueOf(R.xChannel, R.xValType, s) > R.xStart + R.storage.LimitedRecordingTime) {
            R.limitCount = -R.limitCount; // found: marks the count final
            return;
        }
    }
}

// Opens a block at `from` (its first scan); returns the block end.
int64_t OpenBlock(int64_t blockStart, int64_t StartScan, int64_t EndScan, bool clearRequest) {
    int64_t blockEnd = EndScan;
    if (!R.storage.LimitedRecording) {
        R.blockActive = true;
        return blockEnd;
    }
    int64_t limit = R.limitCount;
    if (R.xChannel != 0) {
        R.limitCount = 0;
        CountLimitByX(StartScan, EndScan);
        if (R.limitCount < 0) {
            R.limitCount = -R.limitCount;
            R.limitFinal = true;
        } else {
            R.limitCount = std::max<int64_t>(0, R.limitCount - 1);
            R.limitFinal = false;
        }
        limit = R.limitCount;
    }
    blockEnd = std::min(blockStart + limit, EndScan);
    R.recordedCount = blockEnd - blockStart;
    R.blockActive = R.recordedCount < limit || (R.xChannel != 0 && !R.limitFinal);
    if (!R.blockActive && clearRequest) GRecordRequested = false;
    return blockEnd;
}

// Continues an open block; returns its end and closes it when complete.
int64_t ContinueBlock(int64_t StartScan, int64_t EndScan, bool& completed) {
    completed = false;
    if (!R.storage.LimitedRecording) return EndScan;
    if (R.xChannel != 0 && !R.limitFinal) {
        int64_t count = R.limitCount;
        R.limitCount = 0;
        CountLimitByX(StartScan, EndScan);
        if (R.limitCount < 0) {
            R.limitCount = count - R.limitCount;
            R.limitFinal = true;
        } else {
            R.limitCount += count;
        }
    }
    const int64_t blockEnd = std::min(StartScan + R.limitCount - R.recordedCount, EndScan);
    R.recordedCount += std::max<int64_t>(0, blockEnd - StartScan);
    if (R.recordedCount >= R.limitCount && (R.xChannel == 0 || R.limitFinal)) {
        R.blockActive = false;
        completed = true;
    }
    return std::max(blockEnd, StartScan);
}

void UpdateStatusTexts(int64_t EndScan, int64_t PassTimeMs) {
    const int64_t elapsed = PassTimeMs - R.lastStatusTime;
    if (elapsed <= 100) return;
    double recordMs = R.xChannel == 0 ? double(PassTimeMs - R.recordStartTime)
                                      : ValueOf(R.xChannel, R.xValType, EndScan - 1) - R.xStart;
    int32_t d, h, m, s, z;
    MillisToDateVars(recordMs < 0 ? 0.0 : recordMs, d, h, m, s, z);
    if (R.storage.XFormat == 3)
        SetText(&RecordTexts::RecordTime, " Record Time: " + Printf("%dd %.2d:%.2d:%.2d.%.3d", d, h, m, s, z),
                8013);
    else
        SetText(&RecordTexts::RecordTime,
                " Record Time: " + Printf("%.2d:%.2d:%.2d.%.3d", d * 24 + h, m, s, z), 8013);
    const double rate = double(R.totalBytes - R.lastStatusBytes) * 1000.0 / double(elapsed);
    std::string text = rate > 1048576 ? Printf(" Datarate: %3.2f MB/s", rate / 1048576)
                       : rate > 1024  ? Printf(" Datarate: %3.2f kB/s", rate / 1024)
                                      : Printf(" Datarate: %f B/s", rate);
    SetText(&RecordTexts::DataRate, text, 8006);
    SetText(&RecordTexts::FileSize, " Filesize: " + SizeText(double(R.byteCount)), 8007);
    R.lastStatusTime = PassTimeMs;
    R.lastStatusBytes = R.totalBytes;
}

bool Triggered(int64_t scan) {
    return ValueOf(R.syncChannel, R.syncValType, scan) > 0;
}

void RecordTriggered(int64_t StartScan, int64_t EndScan) {
    if (R.syncChannel < 1 || R.syncChannel > GConfiguration.ChannelCount) return;
    const int64_t oldest = OldestReadable(EndScan);
    if (R.storage.TriggerMode == 1) {
        for (int64_t i = StartScan; i < EndScan; ++i) {
            const bool on = Triggered(i);
            if (on && !R.triggered) {
                R.triggered = true;
                R.segmentStart = i;
                ChangeFile();
                SetText(&RecordTexts::TriggerStatus, " Triggered recording active", 8011);
                StoreToFile(std::max({int64_t(0), oldest, i - R.pretriggerCount}), i);
            } else if (!on && R.triggered) {
                R.triggered = false;
                StoreToFile(R.segmentStart, i);
                SetText(&RecordTexts::TriggerStatus, " Triggered recording prepared", 8014);
            }
        }
        if (R.triggered) {
            StoreToFile(R.segmentStart, EndScan);
            R.segmentStart = EndScan;
        }
        return;
    }
    int64_t i = StartScan;
    while (i < EndScan) {
        if (!R.blockActive) {
            if (!Triggered(i)) {
                ++i;
                continue;
            }
            SetText(&RecordTexts::TriggerStatus, " Triggered recording active", 8011);
            ChangeFile();
            const int64_t blockStart = std::max({int64_t(0), oldest, i - R.pretriggerCount});
            const int64_t blockEnd = OpenBlock(blockStart, i, EndScan, false);
            StoreToFile(blockStart, blockEnd);
            if (!R.blockActive) SetText(&RecordTexts::TriggerStatus, " Triggered recording prepared", 8014);
            i = std::max(blockEnd, i + 1);
        } else {
            bool completed = false;
            const int64_t blockEnd = ContinueBlock(i, EndScan, completed);
            StoreToFile(i, blockEnd);
            if (completed) SetText(&RecordTexts::TriggerStatus, " Triggered recording prepared", 8014);
            i = std::max(blockEnd, i + 1);
        }
    }
}

} // namespace

RecordTexts GetRecordTexts() {
    std::lock_guard lock(gTextsMutex);
    return gTexts;
}

void RecordSetup(int32_t BufferSamples) {
    CompletePass();
    R.bufferSamples = BufferSamples;
    const TConfiguration& c = GConfiguration;
    const int32_t count =
        std::min<int32_t>(std::min<int32_t>(c.ChannelCount, int32_t(c.Channels.size())), kMaxChannels);
    auto valType = [&](int32_t ch) { return ch >= 1 && ch <= count ? c.Channels[ch - 1].ValType : 0; };
    R.xChannel = c.XChannel >= 1 && c.XChannel <= count ? c.XChannel : 0;
    R.xValType = valType(R.xChannel);
    R.syncChannel = c.Storage.SyncChannel;
    R.syncValType = valType(R.syncChannel);
    R.stored.clear();
    for (int32_t ch = 1; ch <= count; ++ch)
        if (c.Channels[ch - 1].Store)
            R.stored.push_back({ch, c.Channels[ch - 1].ValType, c.Storage.ASCIIFormat, NumberPattern()});
    PlanColumns();
    GRecording = false;
}

void SetRecordThreads(unsigned threads, int64_t blockScans) {
    CompletePass();
    gFormatThreads = threads > 0 ? threads : DefaultFormatThreads();
    gBlockScans = std::max<int64_t>(0, blockScans);
    gFormatters.reset();
}

void RecordArm() {
    CompletePass();
    GRecordRequested = false;
    GRecordInitPending = true;
    R.filesOpened = 0;
}

void CleanFileBuffer() {
    CompletePass();
    try {
        FlushAndClose();
    } catch (const std::exception&) {
        // The recording has already ended; the data is gone either way.
    }
    R.buffer.clear();
}

void FinishRecording() {
    CompletePass();
    if (!GRecording) return;
    GRecording = false;
    GRecordInitPending = true;
    if (R.file) {
        try {
            FlushAndClose();
        } catch (const std::exception& e) {
            SetText(&RecordTexts::RecordError, e.what(), 6029);
        }
        PostStatus(kStatusText, 8000);
        WriteDiademHeaderOfFile();
    }
    PostStatus(kStatusError, 6022);
    PostFailedFileSize();
}

void RecordExecute(int64_t StartScan, int64_t EndScan, int64_t PassTimeMs) {
    if (ContinuesRun(StartScan))
        TakeReadyLines();
    else
        CompletePass();
    if (!GRecordRequested) {
        FinishRecording();
        return;
    }
    if (GRecordInitPending) {
        std::error_code ec;
        const std::string directory = MapStoragePath(GConfiguration.Storage.Directory);
        std::filesystem::create_directories(directory, ec);
        if (!std::filesystem::is_directory(directory, ec)) {
            PostStatus(kStatusError, 6025);
            PostStatus(kStatusError, 6022);
            GRecordRequested = false;
            return;
        }
        StartRecording(StartScan, EndScan, PassTimeMs);
    }
    try {
        if (R.file && Writer().Failed()) WriteFailed(); // at once, not at the next buffer
        if (GRecordPaused) {
            // An open block or segment ends: after the pause its start would
            // bring the paused scans back.
            if (R.storage.RecordingMode == 2) R.blockActive = R.triggered = false;
        } else if (R.storage.RecordingMode == 2) {
            RecordTriggered(StartScan, EndScan);
        } else if (!R.blockActive) {
            ChangeFile();
            const int64_t blockStart =
                std::max({int64_t(0), OldestReadable(EndScan), StartScan - R.pretriggerCount});
            const int64_t blockEnd = OpenBlock(blockStart, StartScan, EndScan, true);
            StoreToFile(blockStart, blockEnd, true);
        } else {
            bool completed = false;
            const int64_t blockEnd = ContinueBlock(StartScan, EndScan, completed);
            if (completed) GRecordRequested = false;
            // As at the block's start, only scans the rings still hold.
            StoreToFile(std::min(std::max(StartScan, OldestReadable(EndScan)), blockEnd), blockEnd, true);
        }
    } catch (const std::exception& e) {
        SetText(&RecordTexts::RecordError, e.what(), 6029);
        PostStatus(kStatusError, 6022);
        GRecordRequested = false;
    }
    if (gFormatters && gFormatters->Started())
        gStatus = {true, EndScan, PassTimeMs};
    else
        UpdateStatusTexts(EndScan, PassTimeMs);
}

void RecordBeforeScans(int64_t EndScan) {
    if (gFormatters && gFormatters->Started() && FirstUntakenScan() < EndScan - R.bufferSamples)
        CompletePass();
}

bool CreateDiademHeaderFile(const std::string& DataFileName, int64_t RecordCount, int32_t XFormat,
                            int64_t StartSample) {
    std::filesystem::path path(DataFileName);
    path.replace_extension(".dat");
    const int64_t now = Clock().NowMs();
    const CivilTime t = ToCivil(now);
    std::string text;
    auto line = [&](const std::string& s) { text += s + "\r\n"; };
    line("DIAEXTENDED  {@:ENGLISH");
    line("");
    line("#BEGINGLOBALHEADER");
    line("  1,WINDOWS");
    line("  2,{@R:800 {@V:8.1.1262 {@F:4.00");
    line("101,file written with Fenrik");
    line("104," + Printf("%.2d.%.2d.%.4d", t.Day, t.Month, t.Year));
    line("105," + Printf("%.2d:%.2d:%.2d", t.Hour, t.Minute, t.Second));
    line("#ENDGLOBALHEADER");
    const std::string records = std::to_string(RecordCount);
    if (R.xChannel == 0) {
        line("");
        line("#BEGINCHANNELHEADER");
        line("200,Zeitachse");
        line(XFormat != 0 ? "201,t (ms)" : "201,t (Samples)");
        line(XFormat != 0 ? "202,ms" : "202,Samples");
        line("210,IMPLICIT");
        line("220," + records);
        if (XFormat != 0) {
            const int32_t rate = GSampleRate.load();
            const double start = StartSample < 1 || rate <= 0 ? 0.0 : double(StartSample) * 1000.0 / rate;
            std::string a, b;
            FloatStr(a, start, '.');
            FloatStr(b, rate > 0 ? 1000.0 / rate : 0.0, '.');
            line("240," + a);
            line("241," + b);
        } else {
            line("240," + std::to_string(StartSample));
            line("241,1");
        }
        line("252,No");
        line("253,increasing");
        line("260,Numeric");
        line("#ENDCHANNELHEADER");
    }
    const std::string n = std::to_string(R.stored.size());
    int k = 0;
    for (const StoredChannel& c : R.stored) {
        const Channel& ch = GConfiguration.Channels[c.channel - 1];
        line("");
        line("#BEGINCHANNELHEADER");
        line("200," + ch.Name);
        if (c.channel == R.xChannel) line("201,Zeitachse");
        line("202," + ch.Unit);
        line("210,EXPLICIT");
        line("211," + std::filesystem::path(DataFileName).filename().string());
        line("213,BLOCK");
        line("214,REAL32");
        line("220," + records);
        line("221," + std::to_string(++k));
        line("222," + n);
        line("252,No");
        line("253,not monotone");
        line("260,Numeric");
        line("#ENDCHANNELHEADER");
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace fenrik
