/*
 * Holds the rules behind the configuration dialogs, apart from their windows: settings become cell
 * texts and back, typed input is checked, and references are kept right when channels or axes are
 * deleted, swapped or sorted. A check returns nothing when the input is accepted, else the message
 * to show; several also rewrite the text in its normal form. Run the check before the cell is
 * read, because reading turns an unreadable number into 0 without a word. Channel references count
 * from 1, and 0 means no channel or, in a maths record, the channel itself.
 */
#include "config_forms.h"

#include "common.h"
#include "number_format.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

namespace fenrik {

std::string NumberText(double value) {
    std::string text;
    FloatStr(text, value, DecimalSeparator());
    return text;
}

namespace {

// Cuts toward zero, so -2.7 gives -2. NaN and infinity give 0, and the clamp stays just inside the
// range of int64_t, because converting a double beyond it is undefined.
int64_t Trunc(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int64_t>(std::clamp(std::trunc(v), -9.2e18, 9.2e18));
}

// An empty text gives no items, but empty parts between commas count: "a,,b" gives three items and
// "a," gives two. Selections are stored as positions, so dropping a part would shift those after
// it.
std::vector<std::string> SplitItems(const std::string& items) {
    std::vector<std::string> out;
    if (items.empty()) return out;
    size_t start = 0;
    for (;;) {
        const size_t comma = items.find(',', start);
        out.push_back(items.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// A float that converts, or nothing.
std::optional<double> Float(const std::string& text) {
    double v = 0;
    if (!TextToFloat(text, v)) return std::nullopt;
    return v;
}

std::optional<int32_t> Int(const std::string& text) {
    int32_t v = 0;
    if (!TextToInt(text, v)) return std::nullopt;
    return v;
}

// References to channel numbers: k > deleted moves down, k == deleted
// becomes `undefined`.
void Renumber(int32_t& ref, int32_t deleted, int32_t undefined) {
    // With channel 3 deleted, 5 becomes 4, 3 becomes `undefined` and 2 stays. A 0 stays as well,
    // being below every channel number.
    if (ref == deleted)
        ref = undefined;
    else if (ref > deleted)
        --ref;
}

// The else matters: with two separate tests, a reference to a would become b and at once a again.
void Swap(int32_t& ref, int32_t a, int32_t b) {
    if (ref == a)
        ref = b;
    else if (ref == b)
        ref = a;
}

} // namespace

// ---- Maths function dialog ----------------------------------------------

MathRecord MathOf(const Channel& c) {
    MathRecord m;
    m.FIndex = c.FIndex;
    m.FValue[0] = c.FValue1;
    m.FValue[1] = c.FValue2;
    m.FValue[2] = c.FValue3;
    m.FValue[3] = c.FValue4;
    m.FChannel1 = c.FChannel1;
    m.FChannel2 = c.FChannel2;
    return m;
}

// Counterpart of MathOf. Both must cover the same fields, or a setting would be lost on its way
// through the dialog.
void SetMath(Channel& c, const MathRecord& m) {
    c.FIndex = m.FIndex;
    c.FValue1 = m.FValue[0];
    c.FValue2 = m.FValue[1];
    c.FValue3 = m.FValue[2];
    c.FValue4 = m.FValue[3];
    c.FChannel1 = m.FChannel1;
    c.FChannel2 = m.FChannel2;
}

// The loop includes the count itself, so there is one name more than GetMathFuncCount says. Names
// stand in popup order; a position in this list has to go through PopupToIndex to become a
// function index.
std::vector<std::string> MathFunctionNames() {
    std::vector<std::string> names;
    for (int32_t p = 0; p <= GetMathFuncCount(); ++p) {
        MathConfig info;
        GetMathConfig(PopupToIndex(p), info);
        names.push_back(info.Name);
    }
    return names;
}

// A source must be a channel before this one: for channel 3, sources 1 and 2 are kept, while 3, 5
// or -1 fall back to 0. opened_ has to be set before ChangeFunction, which uses it to choose
// between defaults and stored values.
void MathDialogModel::Open(int32_t channelNo, const MathRecord& record) {
    record_ = record;
    if (record_.FChannel1 >= channelNo || record_.FChannel1 < 0) record_.FChannel1 = 0;
    if (record_.FChannel2 >= channelNo || record_.FChannel2 < 0) record_.FChannel2 = 0;
    opened_ = record_.FIndex;
    ChangeFunction(record_.FIndex);
}

// Rebuilds the four parameter rows for a function; the stored values themselves change only in
// Accept. Number and list rows start from the function's defaults if the dialog was opened with
// function 0. Otherwise they show the record's values, even after the user picks another function.
void MathDialogModel::ChangeFunction(int32_t index) {
    record_.FIndex = index;
    GetMathConfig(index, info_);
    for (int k = 0; k < 4; ++k) {
        const MathParam& p = info_.Param[k];
        MathRowView& row = rows_[k];
        // Cleared first, so that no text, item list or check mark of the previous function stays
        // in a row that now has another kind.
        row = MathRowView{};
        row.Kind = p.Kind;
        row.Label = p.Label;
        const double v = opened_ == 0 ? p.Default : record_.FValue[k];
        switch (p.Kind) {
        case 1:
            row.Text = std::to_string(Trunc(v));
            break;
        case 2:
            row.Text = NumberText(v);
            break;
        case 3:
            row.Items = SplitItems(p.Items);
            row.Selection = static_cast<int32_t>(Trunc(v));
            break;
        case 4:
            row.Checked = Trunc(record_.FValue[k]) != 0;
            break;
        default:
            break;
        }
    }
}

// Both limits are themselves allowed. For an Integer parameter they are cut to whole numbers
// first, so the message names the same limits that are tested; a minimum of 0.5 counts as 0.
CheckResult MathDialogModel::CheckValue(int k, const std::string& text) const {
    const MathParam& p = info_.Param[k];
    if (p.Kind == 1) {
        const int64_t low = Trunc(p.Min), high = Trunc(p.Max);
        const std::optional<int32_t> v = Int(text);
        if (!v) return "Please enter a valid Integer number.";
        if (*v < low || *v > high)
            return "Please enter an Integer value between " + std::to_string(low) + " and " +
                   std::to_string(high) + ".";
        return std::nullopt;
    }
    const std::optional<double> v = Float(text);
    if (!v) return "Please enter a valid Float number.";
    if (*v < p.Min || *v > p.Max)
        return "Please enter a Float value between " + NumberText(p.Min) + " and " + NumberText(p.Max) + ".";
    return std::nullopt;
}

CheckResult MathDialogModel::Accept(int32_t channel1, int32_t channel2, const std::string texts[4],
                                    const int32_t selections[4], const bool checks[4]) {
    // All texts are checked before anything is stored, so a refused entry leaves the record as it
    // was. This pass is also what allows the next one to dereference the converted numbers without
    // a test.
    for (int k = 0; k < 4; ++k) {
        const int32_t kind = info_.Param[k].Kind;
        if (kind == 1 || kind == 2)
            if (CheckResult error = CheckValue(k, texts[k])) return error;
    }
    // A negative position, such as -1 for no selection, is stored as 0, the channel itself.
    record_.FChannel1 = std::max(channel1, 0);
    record_.FChannel2 = std::max(channel2, 0);
    for (int k = 0; k < 4; ++k) {
        switch (info_.Param[k].Kind) {
        case 1:
            record_.FValue[k] = *Int(texts[k]);
            break;
        case 2:
            record_.FValue[k] = *Float(texts[k]);
            break;
        case 3:
            record_.FValue[k] = std::max(selections[k], 0);
            break;
        case 4:
            record_.FValue[k] = checks[k] ? 1 : 0;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

// ---- Channel table ----------------------------------------------------------

void DeleteChannelReference(const ChannelReferences& refs, int32_t deleted, int32_t count) {
    // Each pointer in refs may be null; that group is then passed over.
    if (refs.Windows)
        for (DisplayWindow& w : *refs.Windows) {
            for (Graph& g : w.Graphs) {
                Renumber(g.Source, deleted, 0);
                // Tested after renumbering, so a graph that had no source before is switched off
                // too, as well as one that has just lost its channel.
                if (g.Source == 0) g.Active = false;
            }
            for (DigitalDisplay& d : w.DigitalDisplays) {
                Renumber(d.Source, deleted, 0);
                if (d.Source == 0) d.Active = false;
            }
            Renumber(w.XAxis.SyncChannel, deleted, 0);
        }
    if (refs.XChannel) Renumber(*refs.XChannel, deleted, 0);
    if (refs.SyncChannel) Renumber(*refs.SyncChannel, deleted, 0);
    if (refs.Maths) {
        std::vector<MathRecord>& maths = *refs.Maths;
        // Record k - 1 belongs to channel k. The record is removed only while the list still has
        // `count` entries; with another length the records stay in place and only their references
        // are adjusted. Removing comes before the loop, so the deleted channel's own record is not
        // renumbered.
        if (deleted >= 1 && deleted <= static_cast<int32_t>(maths.size()) &&
            static_cast<int32_t>(maths.size()) == count)
            maths.erase(maths.begin() + (deleted - 1));
        for (MathRecord& m : maths) {
            // 0 is the channel itself and stays.
            const bool lost = m.FChannel1 == deleted || m.FChannel2 == deleted;
            // `lost` has to be known by now: after renumbering, a deleted source and the channel
            // itself both read 0.
            Renumber(m.FChannel1, deleted, 0);
            Renumber(m.FChannel2, deleted, 0);
            // A function that has lost an input is switched off, as it would otherwise go on with
            // the channel itself in place of the deleted one.
            if (lost) m.FIndex = 0;
        }
    }
}

void SwapChannelReference(const ChannelReferences& refs, int32_t a, int32_t b) {
    if (refs.Windows)
        for (DisplayWindow& w : *refs.Windows) {
            for (Graph& g : w.Graphs)
                Swap(g.Source, a, b);
            for (DigitalDisplay& d : w.DigitalDisplays)
                Swap(d.Source, a, b);
            Swap(w.XAxis.SyncChannel, a, b);
        }
    if (refs.XChannel) Swap(*refs.XChannel, a, b);
    if (refs.SyncChannel) Swap(*refs.SyncChannel, a, b);
    if (refs.Maths) {
        std::vector<MathRecord>& maths = *refs.Maths;
        const auto n = static_cast<int32_t>(maths.size());
        // The records move with their channels, and then the references inside all records are
        // renamed. When 2 and 4 are swapped, the record of channel 4 moves to place 2, and a
        // record that used channel 2 now names 4. If either number lies outside the list, no
        // record moves, but the references are still renamed.
        if (a >= 1 && b >= 1 && a <= n && b <= n) std::swap(maths[a - 1], maths[b - 1]);
        for (MathRecord& m : maths) {
            Swap(m.FChannel1, a, b);
            Swap(m.FChannel2, a, b);
        }
    }
}

// The flags leave columns out, so a column's place in the grid is not its enum value; go from
// place to column through this list.
std::vector<ChannelColumn> ChannelColumns(bool source, bool precTrans, bool precCalc, bool analogGain,
                                          bool recordFormat) {
    using C = ChannelColumn;
    std::vector<C> cols{C::No, C::Name};
    if (source) cols.push_back(C::Source);
    cols.insert(cols.end(), {C::Index, C::Pack});
    if (precTrans) cols.push_back(C::PrecTrans);
    if (precCalc) cols.push_back(C::PrecCalc);
    cols.insert(cols.end(), {C::DigitOffset, C::DigitGain, C::AnalogOffset});
    if (analogGain) cols.push_back(C::AnalogGain);
    cols.insert(cols.end(), {C::Unit, C::Math, C::Record, C::Active});
    if (recordFormat) cols.push_back(C::RecordFormat);
    return cols;
}

namespace {
struct ColumnInfo {
    const char* header;
    int width;
};
// Indexed by the enum's value, so the rows must stand in the order of ChannelColumn. A column
// added in one place only would shift titles and widths, or read past the end.
constexpr ColumnInfo kChannelColumns[] = {{"No.", 25},
                                          {"Name", 140},
                                          {"Source", 60},
                                          {"Index", 50},
                                          {"Pack", 55},
                                          {"Prec. Trans", 60},
                                          {"Prec. Calc", 60},
                                          {"Digit Offset", 60},
                                          {"Digit Gain", 120},
                                          {"Analog Offset", 70},
                                          {"Analog Gain", 70},
                                          {"Unit", 65},
                                          {"Math. function", 80},
                                          {"Record", 45},
                                          {"Active", 45},
                                          {"RecordFormat", 100}};
} // namespace

std::string ChannelHeader(ChannelColumn column) {
    return kChannelColumns[static_cast<int>(column)].header;
}

int ChannelColumnWidth(ChannelColumn column) {
    return kChannelColumns[static_cast<int>(column)].width;
}

// ReadChannelCell must understand each text formed here. The words "Tarvo", "upper", "lower",
// "Integer", "-" and "1" are compared there letter by letter, and ChannelCellItems offers the same
// words.
std::string ChannelCellText(ChannelColumn column, const Channel& c) {
    using C = ChannelColumn;
    switch (column) {
    case C::No:
        return "";
    case C::Name:
        return c.Name;
    case C::Source:
        return c.Source == 0 ? "Tarvo" : "OPC";
    case C::Index:
        // Index 0 shows as "-", which ReadChannelCell turns back into 0.
        return c.Index == 0 ? "-" : std::to_string(c.Index);
    case C::Pack:
        return c.Pack == 1 ? "upper" : c.Pack == 2 ? "lower" : "-";
    case C::PrecTrans:
        return c.TransType == 1 ? "Integer" : "Single";
    case C::PrecCalc:
        return c.ValType == 1 ? "Integer" : "Single";
    case C::DigitOffset:
        return std::to_string(c.DigitOffset);
    case C::DigitGain:
        return NumberText(c.Gain);
    case C::AnalogOffset:
        return NumberText(c.Offset);
    case C::AnalogGain:
        return NumberText(c.AnalogGain);
    case C::Unit:
        return c.Unit;
    case C::Math: {
        std::string name;
        GetMathString(c.FIndex, name);
        return name;
    }
    case C::Record:
        return c.Store ? "1" : "0";
    case C::Active:
        return c.Active ? "1" : "0";
    case C::RecordFormat:
        return c.RecordFormat;
    }
    return "";
}

// Takes the text as it comes: a number that does not convert becomes 0, and a word other than the
// one tested for selects the other choice, so any Source text but "Tarvo" means OPC.
// CheckChannelCell has to refuse bad input first. The No and Math columns change nothing here; a
// channel's maths part is written by SetMath.
void ReadChannelCell(ChannelColumn column, const std::string& text, Channel& c) {
    using C = ChannelColumn;
    switch (column) {
    case C::Name:
        c.Name = text;
        break;
    case C::Source:
        c.Source = text == "Tarvo" ? 0 : 1;
        break;
    case C::Index:
        c.Index = text == "-" ? 0 : Int(text).value_or(0);
        break;
    case C::Pack:
        c.Pack = text == "upper" ? 1 : text == "lower" ? 2 : 0;
        break;
    case C::PrecTrans:
        c.TransType = text == "Integer" ? 1 : 0;
        break;
    case C::PrecCalc:
        c.ValType = text == "Integer" ? 1 : 0;
        break;
    case C::DigitOffset:
        c.DigitOffset = Int(text).value_or(0);
        break;
    case C::DigitGain:
        c.Gain = Float(text).value_or(0);
        break;
    case C::AnalogOffset:
        c.Offset = Float(text).value_or(0);
        break;
    case C::AnalogGain:
        c.AnalogGain = Float(text).value_or(0);
        break;
    case C::Unit:
        c.Unit = text;
        break;
    case C::Record:
        c.Store = text == "1";
        break;
    case C::Active:
        c.Active = text == "1";
        break;
    case C::RecordFormat:
        c.RecordFormat = text;
        break;
    case C::No:
    case C::Math:
        break;
    }
}

// A new row is what a new configuration gets; the maths part is off.
Channel NewChannel(int32_t row) {
    return DefaultChannel(row);
}

// An accepted number is written back in normal form, while a refused text stays as typed. The row
// serves only for the message about a missing name. Columns without a rule of their own are
// accepted as they are.
CheckResult CheckChannelCell(ChannelColumn column, int32_t row, std::string& text) {
    using C = ChannelColumn;
    switch (column) {
    case C::Name:
        if (text.empty()) return "Please enter a name for channel " + std::to_string(row) + ".";
        return std::nullopt;
    case C::Index: {
        const std::optional<int32_t> v = Int(text);
        if (!v) return "Please enter a valid index value.";
        // 0 is refused although a channel may hold it: that value is shown as "-".
        if (*v < 1 || *v > 256) return "Please enter an index value between 1 and 256.";
        text = std::to_string(*v);
        return std::nullopt;
    }
    case C::DigitOffset: {
        const std::optional<int32_t> v = Int(text);
        if (!v) return "Please enter a valid digit offset value.";
        text = std::to_string(*v);
        return std::nullopt;
    }
    case C::DigitGain:
    case C::AnalogOffset:
    case C::AnalogGain: {
        const std::optional<double> v = Float(text);
        if (!v)
            return column == C::DigitGain      ? "Please enter a valid gain value."
                   : column == C::AnalogOffset ? "Please enter a valid offset value."
                                               : "Please enter a valid analog gain value.";
        text = NumberText(*v);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The earlier value comes first in the editable lists, so the user can go back to it. An empty
// result means that the column offers no choices.
std::vector<std::string> ChannelCellItems(ChannelColumn column, const std::string& restore, bool& editable) {
    using C = ChannelColumn;
    editable = false;
    switch (column) {
    case C::Source:
        return {"Tarvo", "OPC"};
    case C::Pack:
        return {"-", "upper", "lower"};
    case C::PrecTrans:
    case C::PrecCalc:
        return {"Single", "Integer"};
    case C::DigitOffset:
        editable = true;
        return {restore, "0", "-32768", "-8388608"};
    case C::DigitGain:
        editable = true;
        // These belong to the offsets above: 32768 steps of the first gain and 8388608 steps of
        // the second both make 10, which the analog offset of -10 matches.
        return {restore, NumberText(0.00030517578125), NumberText(1.1920928955078125E-6), "1"};
    case C::AnalogOffset:
        editable = true;
        return {restore, "0", NumberText(-10)};
    default:
        return {};
    }
}

// ---- Display window configuration ------------------------------------------

std::string ChannelNameOrUndefined(const TConfiguration& config, int32_t source) {
    // ChannelCount and the array's length are both tested, since either can be the smaller one.
    if (source < 1 || source > config.ChannelCount || source > static_cast<int32_t>(config.Channels.size()))
        return "not defined";
    return config.Channels[source - 1].Name;
}

// Returns a number counted from 1, or 0 if no channel has the name. The first match wins, so of
// two channels with the same name the later one cannot be chosen through its name.
int32_t ChannelByName(const TConfiguration& config, const std::string& name) {
    const int32_t n = std::min<int32_t>(config.ChannelCount, static_cast<int32_t>(config.Channels.size()));
    for (int32_t k = 0; k < n; ++k)
        if (config.Channels[k].Name == name) return k + 1;
    return 0;
}

// True means that an active entry has just been switched off for want of a channel, so the caller
// can warn; an entry that was already inactive gives false. The source is kept in that case, and
// also when the name matches no channel.
bool ResolveSource(const TConfiguration& config, const std::string& cell, int32_t& source, bool& active) {
    if (cell == "not defined") {
        const bool warn = active;
        active = false;
        return warn;
    }
    if (const int32_t n = ChannelByName(config, cell)) source = n;
    return false;
}

void SortYAxes(TYAxisArray& axes, TGraphArray& graphs) {
    // Axes on side 0 come first, then the others, each group by position: position 2 on side 0
    // gives 2, position 1 on the other side gives 101. The sides stay apart only while positions
    // remain below 100.
    const auto key = [](const YAxis& a) { return a.Position + (a.Side != 0 ? 100 : 0); };
    const int n = static_cast<int>(axes.size());
    // where[k]: the new row of the axis that stood in row k.
    std::vector<int> where(n), at(n);
    for (int k = 0; k < n; ++k)
        where[k] = at[k] = k;
    // Puts the smallest later axis into each row and swaps `at` along with it, so at[r] names the
    // old row of the axis now in row r.
    for (int r = 0; r + 1 < n; ++r) {
        int best = -1;
        for (int s = r + 1; s < n; ++s)
            if (key(axes[s]) < key(axes[r]) && (best < 0 || key(axes[s]) < key(axes[best]))) best = s;
        if (best < 0) continue;
        std::swap(axes[r], axes[best]);
        std::swap(at[r], at[best]);
    }
    // Turns `at` round into old row to new row. For keys 101, 1, 2 the sort leaves at = 1, 2, 0,
    // which gives where = 2, 0, 1: a graph on old axis 0 now belongs to axis 2.
    for (int k = 0; k < n; ++k)
        where[at[k]] = k;
    // An axis number outside the table is left as it is, as it has no entry in `where`.
    for (Graph& g : graphs)
        if (g.YAxis >= 0 && g.YAxis < n) g.YAxis = where[g.YAxis];
}

void DeleteYAxis(TYAxisArray& axes, TGraphArray& graphs, int k) {
    // The last axis cannot be deleted, so axis 0 is there for the graphs that lose theirs. When
    // axis 1 of three goes, graphs on 1 move to 0 and graphs on 2 become 1.
    if (axes.size() < 2 || k < 0 || k >= static_cast<int>(axes.size())) return;
    axes.erase(axes.begin() + k);
    for (Graph& g : graphs)
        if (g.YAxis == k)
            g.YAxis = 0;
        else if (g.YAxis > k)
            --g.YAxis;
}

// Continues on the side of the last axis, one position further out. An empty table gives side 0,
// position 1, which NewDisplayWindow uses for its first axis.
YAxis NewYAxisAfter(const TYAxisArray& axes) {
    YAxis a;
    if (axes.empty()) {
        a.Side = 0;
        a.Position = 1;
    } else {
        a.Side = axes.back().Side;
        a.Position = axes.back().Position + 1;
    }
    a.Percent = 100;
    a.Min = -10;
    a.Max = 10;
    a.Increment = 1;
    a.AutoScale = 1;
    return a;
}

Graph NewGraph(const TConfiguration& config, int k) {
    Graph g;
    // k counts from 1 and is capped: with four channels the sixth graph shows channel 4, and
    // without channels the source is 0. The colour follows the uncapped k, so graphs on the same
    // channel can still differ.
    g.Source = std::min(k, config.ChannelCount);
    g.Color = GetDefaultColorRGB(k);
    g.Width = 1;
    g.DrawOffset = 0;
    g.YAxis = 0;
    g.Active = true;
    return g;
}

// A pretrigger longer than the width is no error here; it only sets the flag for the caller to act
// on. The flag is cleared first, so it is false whenever a message is returned.
CheckResult CheckWidthTime(const std::string& width, const std::string& pretrigger, bool& pretriggerWarning) {
    pretriggerWarning = false;
    const std::optional<double> w = Float(width), p = Float(pretrigger);
    if (!w) return "Please enter a valid width value.";
    if (*w < 0.1 || *w > 100000)
        return "Please enter a width value between " + NumberText(0.1) + " and 100000 ms.";
    if (!p) return "Please enter a valid width value.";
    pretriggerWarning = *w < *p;
    return std::nullopt;
}

CheckResult CheckPretriggerTime(const std::string& pretrigger, const std::string& width) {
    const std::optional<double> w = Float(width), p = Float(pretrigger);
    if (!w || !p) return "Please enter a valid width value.";
    // A pretrigger as long as the width is allowed. The upper limit is the width as typed, not a
    // stored one.
    if (*p < 0 || *p > *w) return "Please enter a pretrigger value between 0 and " + NumberText(*w) + ".";
    return std::nullopt;
}

// Columns are grid positions: 2 and 3 take whole numbers, 5 to 7 take floats, and other columns
// pass unchecked. Each cell is judged alone, so a minimum above the maximum is not noticed here.
CheckResult CheckYAxisCell(int column, std::string& text) {
    switch (column) {
    case 2:
    case 3: {
        const std::optional<int32_t> v = Int(text);
        if (!v)
            return column == 2 ? "Please enter a valid position value."
                               : "Please enter a valid percent value.";
        text = std::to_string(*v);
        return std::nullopt;
    }
    case 5:
    case 6:
    case 7: {
        const std::optional<double> v = Float(text);
        if (!v)
            return column == 5   ? "Please enter a valid minimum value."
                   : column == 6 ? "Please enter a valid maximum value."
                                 : "Please enter a valid increment value.";
        text = NumberText(*v);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

CheckResult CheckDrawOffset(std::string& text) {
    const std::optional<double> v = Float(text);
    if (!v) return "Please enter a valid draw offset value.";
    text = NumberText(*v);
    return std::nullopt;
}

DisplayWindow NewDisplayWindow(const TConfiguration& config) {
    DisplayWindow w;
    w.WindowX = w.WindowY = w.WindowW = w.WindowH = -1;
    w.WindowShow = false;
    w.Graphs = {NewGraph(config, 1)};
    // The size fields repeat the lengths of the arrays and must be changed together with them:
    // DisplaysFromGraphs, for one, reads no more than GraphsSize graphs. The single axis is number
    // 0, the one NewGraph refers to.
    w.GraphsSize = 1;
    w.YAxes = {NewYAxisAfter({})};
    w.YAxisNewSize = 1;
    w.BackColor = kDefaultBackColor;
    w.XAxis.Format = 1;
    w.XAxis.Scale = 1;
    w.XAxis.WidthTime = 100;
    w.DigitalDisplayState = false;
    w.DigitalDisplayColumns = 1;
    w.DigitalDisplayWidth = 6;
    DigitalDisplay d;
    d.Source = 1;
    // The test also guards the access: without a first channel, Channels[0] must not be read and
    // the name stays empty.
    d.Name = ChannelNameOrUndefined(config, 1) == "not defined" ? "" : config.Channels[0].Name;
    d.Color = GetDefaultColorRGB(1);
    d.NumberFormat = "0.0000";
    d.Active = true;
    w.DigitalDisplays = {d};
    w.DigitalDisplaySize = 1;
    return w;
}

// ---- File recording ----------------------------------------------------------

// The name the recorder gives its first file, formed as it forms it: the
// stored folder mapped to this system's (a drive letter is the home folder),
// the counter before the extension. A Diadem recording is shown by its
// header file, the one a user opens.
std::string FilePathPreview(const FilePathInput& in) {
    std::string directory = MapStoragePath(in.Directory);
    // An empty folder stays empty; adding the slash there would turn a bare file name into one in
    // the root folder.
    if (!directory.empty() && directory.back() != '/') directory.push_back('/');
    std::string base = directory + in.Filename;
    // Format 1 takes .dat whatever the user typed. Formats 0 and 2 replace the extension only if
    // the default one is wanted, and otherwise keep the typed one.
    if (in.FormatPosition == 1)
        base = ChangeFileExt(base, ".dat");
    else if (in.UseDefaultExt && (in.FormatPosition == 0 || in.FormatPosition == 2))
        base = ChangeFileExt(base, "." + (in.FormatPosition == 0 ? in.ASCIIExt : in.BinaryExt));
    // Without a timestamp, run.txt becomes run-0.txt; with one, Today and a further hyphen stand
    // before the 0.
    const size_t dot = ExtensionStart(base);
    return base.substr(0, dot) + (in.Timestamp ? "-" + in.Today : std::string()) + "-0" + base.substr(dot);
}

// The local date, not UTC. The text has ten characters and a terminator, which fits the buffer.
// localtime_r fills the caller's tm and so shares no static buffer with other threads.
std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

CheckResult CheckFilenameField(const std::string& text) {
    if (CheckFilename(text)) return std::nullopt;
    return std::string("The filename may not contain the chars: \\ / : * ? \" < > |");
}

namespace {
// Text that does not convert and numbers below 1 get the same message, which the caller supplies.
CheckResult PositiveInt(const std::string& text, const char* message) {
    const std::optional<int32_t> v = Int(text);
    if (!v || *v < 1) return std::string(message);
    return std::nullopt;
}
} // namespace

// Zero lines never closes a file and zero kB closes one after every line:
// both are refused like a text that is no number.
CheckResult CheckLines(const std::string& text) {
    return PositiveInt(text, "Please enter a valid lines value.");
}

CheckResult CheckKB(const std::string& text) {
    return PositiveInt(text, "Please enter a valid kB value.");
}

CheckResult CheckOverwriteCount(const std::string& text) {
    const std::optional<int32_t> v = Int(text);
    if (!v) return "Please enter a valid number of files value.";
    if (*v <= 0) return "Please enter a number of files value > 0.";
    return std::nullopt;
}

CheckResult CheckPretriggerRecording(const std::string& text) {
    const std::optional<double> v = Float(text);
    if (!v) return "Please enter a valid pretrigger recording time value.";
    // Zero is accepted, meaning no time before the trigger. CheckPosttriggerRecording refuses it,
    // since a recording limited to 0 would have no length.
    if (*v < 0) return "Please enter a pretrigger time value >= 0.";
    return std::nullopt;
}

CheckResult CheckPosttriggerRecording(const std::string& text) {
    const std::optional<double> v = Float(text);
    if (!v) return "Please enter a valid limited recording time value.";
    if (*v <= 0) return "Please enter a limited time value > 0.";
    return std::nullopt;
}

// ---- Digital displays ---------------------------------------------------------

TDigitalArray DisplaysFromGraphs(const DisplayWindow& window) {
    TDigitalArray out;
    // A negative GraphsSize is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned number and let through every graph in the array.
    const size_t n = std::min(window.Graphs.size(), static_cast<size_t>(std::max(window.GraphsSize, 0)));
    for (size_t k = 0; k < n; ++k) {
        DigitalDisplay d;
        d.Source = window.Graphs[k].Source;
        d.Color = window.Graphs[k].Color;
        d.Active = window.Graphs[k].Active;
        d.NumberFormat = "0.0000";
        out.push_back(d);
    }
    return out;
}

DigitalDisplay NewDigitalDisplay(const TConfiguration& config, int k) {
    DigitalDisplay d;
    // Capped as in NewGraph, so a display beyond the last channel shows the last one. The name is
    // left for the caller, unlike in NewDisplayWindow.
    d.Source = std::min(k, config.ChannelCount);
    d.Color = GetDefaultColorRGB(k);
    d.NumberFormat = "0.0000";
    d.Active = true;
    return d;
}

namespace {
// Both limits are allowed: 4 and 20 pass in CheckDigits. The limits are not put into the message,
// so a changed range needs its text changed too.
CheckResult IntRange(const std::string& text, int32_t low, int32_t high, const char* outOfRange) {
    const std::optional<int32_t> v = Int(text);
    if (!v) return "Please enter a valid number.";
    if (*v < low || *v > high) return std::string(outOfRange);
    return std::nullopt;
}
} // namespace

CheckResult CheckDigits(const std::string& text) {
    return IntRange(text, 4, 20, "Please enter a digit value between 4 and 20.");
}

CheckResult CheckColumns(const std::string& text) {
    return IntRange(text, 1, 10, "Please enter a column value between 1 and 10.");
}

// Small wins if both flags are set; with neither set the result is 0.
int32_t FontOfChoice(bool small, bool medium) {
    return small ? 2 : medium ? 1 : 0;
}

} // namespace fenrik
