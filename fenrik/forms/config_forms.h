// What the configuration dialogs decide without a window: the checks of
// their fields and cells with the exact messages, the maths dialog's rows,
// the renumbering of channel and axis references, the sorting of Y axes,
// the recording path preview and the digital displays from the lines.
#pragma once

#include "configuration.h"
#include "math_channels.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fenrik {

// An error text, or nothing when the entry passes.
using CheckResult = std::optional<std::string>;

// A float as the forms show it (FloatStr with the user's separator).
std::string NumberText(double value);

// ---- Maths function dialog ----------------------------------------------

// The maths block of a channel.
struct MathRecord {
    int32_t FIndex = 0;
    double FValue[4] = {0, 0, 0, 0};
    int32_t FChannel1 = 0, FChannel2 = 0;
};
MathRecord MathOf(const Channel& c);
void SetMath(Channel& c, const MathRecord& m);

// One parameter row as the dialog shows it.
struct MathRowView {
    int32_t Kind = 0; // 0 hidden, 1 integer, 2 float, 3 list, 4 check box
    std::string Label;
    std::string Text;               // kinds 1 and 2
    std::vector<std::string> Items; // kind 3
    int32_t Selection = 0;          // kind 3
    bool Checked = false;           // kind 4
};

// The function names in list order.
std::vector<std::string> MathFunctionNames();

class MathDialogModel {
public:
    // Channel `channelNo` (1-based) with its record; sources are "-- self --"
    // and the channels 1..channelNo.
    void Open(int32_t channelNo, const MathRecord& record);
    // Shows function `index` (catalogue index).
    void ChangeFunction(int32_t index);
    const MathConfig& Info() const { return info_; }
    const MathRowView& Row(int k) const { return rows_[k]; }
    int32_t Function() const { return record_.FIndex; }
    int32_t ListPosition() const { return IndexToPopup(record_.FIndex); }
    // The check of row k's edit text.
    CheckResult CheckValue(int k, const std::string& text) const;
    // The dialog's fields at OK: every shown edit is checked against the
    // chosen function; the first failure is answered and nothing is stored.
    CheckResult Accept(int32_t channel1, int32_t channel2, const std::string texts[4],
                       const int32_t selections[4], const bool checks[4]);
    const MathRecord& Record() const { return record_; }

private:
    MathRecord record_;
    int32_t opened_ = 0;
    MathConfig info_;
    MathRowView rows_[4];
};

// ---- Channel table ----------------------------------------------------------

// Every reference to a channel outside the channel list itself.
struct ChannelReferences {
    std::vector<DisplayWindow>* Windows = nullptr;
    std::vector<MathRecord>* Maths = nullptr; // one per channel row, in row order
    int32_t* XChannel = nullptr;              // 0 index, k channel k
    int32_t* SyncChannel = nullptr;           // 0 none, k channel k
};
// Channel `deleted` (1-based) is gone: references above it move down one,
// references to it become undefined (lines and displays point past the
// list and go inactive, trigger channels "none", a maths function reading
// it turns off). `count` is the channel count before the deletion.
void DeleteChannelReference(const ChannelReferences& refs, int32_t deleted, int32_t count);
// Channels a and b changed places.
void SwapChannelReference(const ChannelReferences& refs, int32_t a, int32_t b);

enum class ChannelColumn {
    No,
    Name,
    Source,
    Index,
    Pack,
    PrecTrans,
    PrecCalc,
    DigitOffset,
    DigitGain,
    AnalogOffset,
    AnalogGain,
    Unit,
    Math,
    Record,
    Active,
    RecordFormat
};
// The columns present with the switches, in grid order.
std::vector<ChannelColumn> ChannelColumns(bool source, bool precTrans, bool precCalc, bool analogGain,
                                          bool recordFormat);
std::string ChannelHeader(ChannelColumn column);
int ChannelColumnWidth(ChannelColumn column);
// The text of a cell for channel c.
std::string ChannelCellText(ChannelColumn column, const Channel& c);
// Fills the field of a column from its cell text.
void ReadChannelCell(ChannelColumn column, const std::string& text, Channel& c);
// A new channel numbered `row`.
Channel NewChannel(int32_t row);
// The check of an edited cell: on success `text` becomes what the cell shows.
CheckResult CheckChannelCell(ChannelColumn column, int32_t row, std::string& text);
// The items of a list editor (empty for text editors); `editable` for the
// drop-downs that take typing.
std::vector<std::string> ChannelCellItems(ChannelColumn column, const std::string& restore, bool& editable);

// ---- Display window configuration ------------------------------------------

// The line source cell; "not defined" outside 1..ChannelCount.
std::string ChannelNameOrUndefined(const TConfiguration& config, int32_t source);
// The first channel of that name (1-based), or 0.
int32_t ChannelByName(const TConfiguration& config, const std::string& name);

// A line's or display's source from its cell: a name takes the first
// channel of that name (an unknown one leaves it); "not defined" switches
// it off and answers true when it had been on (a warning is due).
bool ResolveSource(const TConfiguration& config, const std::string& cell, int32_t& source, bool& active);

// Sorts axes left first by Position (+100 on the right); equal keys never
// swap. The lines' axis numbers follow their axis.
void SortYAxes(TYAxisArray& axes, TGraphArray& graphs);
// Removes axis `k` (0-based); lines on it go to the first axis.
void DeleteYAxis(TYAxisArray& axes, TGraphArray& graphs, int k);
YAxis NewYAxisAfter(const TYAxisArray& axes);
Graph NewGraph(const TConfiguration& config, int k);

CheckResult CheckWidthTime(const std::string& width, const std::string& pretrigger, bool& pretriggerWarning);
CheckResult CheckPretriggerTime(const std::string& pretrigger, const std::string& width);
CheckResult CheckYAxisCell(int column, std::string& text);
CheckResult CheckDrawOffset(std::string& text);

// A new window as the "New window" button makes it.
DisplayWindow NewDisplayWindow(const TConfiguration& config);
constexpr int32_t kDefaultBackColor = 14876157;
constexpr int kMaxWindows = 9, kMaxGraphs = 128, kMaxYAxes = 128, kMaxDigitalDisplays = 256;

// ---- File recording ----------------------------------------------------------

struct FilePathInput {
    std::string Directory, Filename;
    bool Timestamp = false, UseDefaultExt = false;
    int FormatPosition = -1; // 0 ASCII, 1 Diadem, 2 Binary
    std::string BinaryExt, ASCIIExt;
    std::string Today; // "yyyy-mm-dd"
};
std::string FilePathPreview(const FilePathInput& in);
std::string TodayText();
CheckResult CheckFilenameField(const std::string& text);
CheckResult CheckLines(const std::string& text);
CheckResult CheckKB(const std::string& text);
CheckResult CheckOverwriteCount(const std::string& text);
CheckResult CheckPretriggerRecording(const std::string& text);
CheckResult CheckPosttriggerRecording(const std::string& text);

// ---- Digital displays ---------------------------------------------------------

TDigitalArray DisplaysFromGraphs(const DisplayWindow& window);
DigitalDisplay NewDigitalDisplay(const TConfiguration& config, int k);
CheckResult CheckDigits(const std::string& text);
CheckResult CheckColumns(const std::string& text);
// The font of a choice: 2 small, 1 medium, 0 large (also for none).
int32_t FontOfChoice(bool small, bool medium);

} // namespace fenrik
