/*
 * Turns the logger's configuration into INI text and back, and controls which files a save may
 * replace. Loading runs from LoadFromFile or LoadChosenFile through ReadChecked, which judges the
 * raw bytes before LoadFromIni fills the fields; saving runs from SaveToFile through SaveText. The
 * two directions share their defaults: a value equal to its default is mostly left out of the text
 * and comes back as the default of the read. Between load and save, guards_ holds files that were
 * refused or not read whole, and seen_ holds the bytes last read or written, both keyed by
 * GuardKey.
 */
#include "configuration.h"

#include "common.h"
#include "ini_file.h"
#include "message_service.h"
#include "port.h"
#include "program_folder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fenrik {

TConfiguration GConfiguration;

namespace {

// Multiplied by the default DigitOffset of -32768 this gives -10, the lower end of the default Y
// axis.
constexpr double kDefaultGain = 0.00030517578125; // 20 / 65536
constexpr int32_t kDefaultBackColor = 14876157;
// Marks that no language was set. Passing -1 to SetSystemLanguageId therefore brings back the
// lookup in the environment.
constexpr int32_t kNoSystemLanguage = -1;
// Upper bound of every count a file gives (the channel-buffer table has 256
// places): a damaged count must not allocate without end.
constexpr int32_t kMaxEntries = 256;

// A negative count becomes 0 and one of 5000 becomes 256, so the resize calls that use the result
// always get a usable size.
int32_t Count(const IniFile& ini, const std::string& section, const std::string& key, int32_t def) {
    return std::clamp(ini.ReadInteger(section, key, def), 0, kMaxEntries);
}
std::atomic<int32_t> g_SystemLanguage{kNoSystemLanguage};

} // namespace

// Five characters are enough for language and country and cut off an encoding: "de_DE.UTF-8"
// becomes "de_DE" and gives 1031. The comparison is exact, so "de" alone, "C" or an empty name
// gives 1033.
int32_t LanguageIdOfLocaleName(const std::string& name) {
    const std::string n = name.substr(0, 5);
    if (n == "de_DE") return 1031;
    if (n == "de_CH") return 2055;
    if (n == "de_AT") return 3079;
    if (n == "de_LU") return 4103;
    if (n == "de_LI") return 5127;
    return 1033;
}

namespace {

// Writes keys under a section with the conditions of the file format.
class Writer {
public:
    // Keeps a reference to the IniFile, which must outlive the writer. The separator is used for
    // floats only; the reading side accepts '.' and ',' alike, so a file can move between systems
    // with different separators.
    Writer(IniFile& ini, char separator) : ini_(ini), separator_(separator) {}
    void Int(const std::string& s, const std::string& k, int32_t v) { ini_.WriteInteger(s, k, v); }
    // A value equal to `def` leaves no line in the file. The default given here must match the one
    // LoadFromIni passes for the same key: with 20000 on both sides a MaxGraphPoints of 20000
    // survives unwritten, while two different defaults would silently change it on the next load.
    void IntIf(const std::string& s, const std::string& k, int32_t v, int32_t def) {
        if (v != def) Int(s, k, v);
    }
    void BoolIf(const std::string& s, const std::string& k, bool v, bool def) {
        if (v != def) ini_.WriteBool(s, k, v);
    }
    void Str(const std::string& s, const std::string& k, const std::string& v) { ini_.WriteString(s, k, v); }
    void StrIf(const std::string& s, const std::string& k, const std::string& v, const std::string& def) {
        if (v != def) Str(s, k, v);
    }
    // Exact comparison: any difference is written.
    void FloatIf(const std::string& s, const std::string& k, double v, double def) {
        if (v != def) Str(s, k, FloatToStr(v, separator_));
    }

private:
    IniFile& ini_;
    char separator_;
};

// Both kinds of slash count on every system, because a name may have been written on another one.
std::string FileNamePart(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The same file whatever way its name was written.
std::string GuardKey(const std::string& name) {
    // weakly_canonical resolves links, "." and ".." in the part of the path that exists and also
    // takes a name whose file is not there yet. If it fails, the absolute path is tidied as text
    // only, so a link and its target then get different keys.
    std::error_code ec;
    std::filesystem::path path = std::filesystem::weakly_canonical(name, ec);
    if (ec) path = std::filesystem::absolute(name, ec).lexically_normal();
    return path.string();
}

// A NUL never stands in a configuration, and text has few control bytes.
bool HoldsBinaryBytes(const std::string& bytes) {
    size_t controls = 0;
    for (const char ch : bytes) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control bytes, so text with umlauts could be taken for binary.
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) return true;
        // Tab, the line and page breaks and 0x1A, the end-of-file mark of old DOS text files, are
        // ordinary in text and are not counted.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f' && c != 0x1A)
            ++controls;
    }
    // More than one control byte in a hundred makes the file binary. In 500 bytes 5 are still
    // accepted (500 > 500 is false) and 6 are not; below 100 bytes a single one is enough. An
    // empty text gives false.
    return controls * 100 > bytes.size();
}

// Every file the program writes has these; a hand-made one at least one.
bool HasSectionOfThisProgram(const IniFile& ini) {
    for (const char* name : {"Version", "Datalogger", "Process", "Storage", "Channel1", "DisplayWindow0"})
        if (ini.HasSection(name)) return true;
    return false;
}

// A file without a version counts as "1.0", the oldest format. The comma is replaced so that "1,1"
// is recognised as "1.1" by KnownVersion.
std::string VersionText(const IniFile& ini) {
    std::string text = ini.ReadString("Version", "Version", "1.0");
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

bool KnownVersion(const std::string& text) {
    return text == "1.0" || text == "1.1" || text == "1.2";
}

} // namespace

// A language set by SetSystemLanguageId wins. Otherwise the first variable that is not empty
// decides alone, in the usual order of precedence: with LC_ALL=C and LANG=de_DE.UTF-8 the result
// is 1033, since LANG is no longer looked at.
int32_t SystemLanguageId() {
    const int32_t set = g_SystemLanguage.load();
    if (set != kNoSystemLanguage) return set;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) return LanguageIdOfLocaleName(value);
    }
    return 1033;
}

void SetSystemLanguageId(int32_t id) {
    g_SystemLanguage.store(id);
}

// `k` counts from 1, as the [Channel1] sections do, while the channel's place in the Channels
// vector is k - 1. SaveText and LoadFromIni repeat these values as their own defaults, so a change
// here has to be made there too.
Channel DefaultChannel(int k) {
    Channel c;
    c.Source = 0;
    c.Active = true;
    c.Name = "Channel " + std::to_string(k);
    c.Index = k;
    c.Pack = 0;
    c.TransType = 1;
    c.ValType = 0;
    c.DigitOffset = -32768;
    c.Gain = kDefaultGain;
    c.Offset = 0;
    c.AnalogGain = 1;
    c.Unit = "V";
    c.Store = true;
    c.RecordFormat = "0.0000";
    return c;
}

// `j` counts from 0 and the default colours from 1, hence j + 1. SaveText leaves out a colour that
// equals the default for its position, so the colour belongs to the place in the list: a graph
// moved to another place gets its colour written.
Graph DefaultGraph(int j) {
    Graph g;
    g.Source = 1;
    g.Color = GetDefaultColorRGB(j + 1);
    g.Width = 1;
    g.Active = true;
    return g;
}

DigitalDisplay DefaultDigitalDisplay(int j) {
    DigitalDisplay d;
    d.Source = 1;
    d.Color = GetDefaultColorRGB(j + 1);
    d.NumberFormat = "0.0000";
    d.Active = true;
    return d;
}

// A new configuration's values; a value-initialised record stays all zero
// (added axes and windows start from it).
YAxis DefaultYAxis() {
    return {.Percent = 100, .Min = -10, .Max = 10, .Increment = 1, .AutoScale = 1};
}

XAxis DefaultXAxis() {
    return {.Format = 1, .Scale = 1, .WidthTime = 100};
}

// Members not named here keep their own initial values. SaveText and LoadFromIni take only
// Directory and Filename from this record; for the other keys they repeat the numbers and texts,
// so a new default such as another MaximumLines must be entered in all three places.
Storage DefaultStorage() {
    // The directory is kept as stored; the recorder maps it to a folder of this system.
    return {.Directory = "C:\\",
            .Filename = "Data.dat",
            .ExtendFilename = true,
            .MaximumFilesize = 1,
            .MaximumLines = 64000,
            .MaximumKB = 16384,
            .OverwriteFilesCount = 10,
            .Format = "ASCII",
            .ASCIIFormat = "0.0000",
            .Separator = 2,
            .UseDefaultFileExt = true,
            .ASCIIDefaultExt = "csv",
            .BinaryDefaultExt = "bin",
            .LimitedRecordingTime = 1};
}

// Starts with one channel and one window that are not yet filled; SetDefaults or a load gives them
// their values. The decimal separator is copied at this moment, and SaveText writes floats with
// that copy, not with the result of a later SetDecimalSeparator.
TConfiguration::TConfiguration() {
    SetChannelCount(1);
    SetDisplayWindowCount(1);
    FormatSettings.DecimalSeparator = DecimalSeparator();
}

// Keeps the vector and its count equal; a negative number becomes 0. Entries that stay keep their
// values, those beyond the new size are lost, and added ones are plain value-initialised records,
// not DefaultChannel. References into Channels may become invalid.
void TConfiguration::SetChannelCount(int32_t n) {
    n = std::max(0, n);
    Channels.resize(size_t(n));
    ChannelCount = n;
}

void TConfiguration::SetDisplayWindowCount(int32_t n) {
    n = std::max(0, n);
    DisplayWindows.resize(size_t(n));
    DisplayWindowCount = n;
}

void TConfiguration::SetDefaults() {
    MaxGraphPoints = 20000;
    DebugMode = 0;
    ObsoleteProcessors = AutoConfig = AnalogGain = Extra = Table = OPC = false;
    PrecCalcSelection = PrecTransferSelection = RecordFormat = CalcRecordThread = StartStopSignal = false;
    XChannel = 0;
    XChannelReset = false;
    // 0 stands for the system's language and is resolved at once, so HelpLanguage holds 1031 or
    // 1033 after this. SaveText omits only 0 and therefore writes the resolved id, which keeps the
    // language when the file is opened on a system with another one.
    HelpLanguage = LanguageFromId(0);

    Channels.clear();
    SetChannelCount(1);
    Channels[0] = DefaultChannel(1);

    // Emptied first so that the window is a new record: a plain resize would keep the first
    // window, and with it the title, comment and other fields not assigned below.
    DisplayWindows.clear();
    SetDisplayWindowCount(1);
    DisplayWindow& w = DisplayWindows[0];
    w.Graphs = {DefaultGraph(0)};
    w.GraphsSize = 1;
    w.DigitalDisplays = {DefaultDigitalDisplay(0)};
    w.DigitalDisplaySize = 1;
    w.DigitalDisplayWidth = 6;
    w.DigitalDisplayColumns = 1;
    w.XAxis = DefaultXAxis();
    w.YAxes = {DefaultYAxis()};
    w.YAxisNewSize = 1;
    w.WindowX = w.WindowY = w.WindowW = w.WindowH = -1;
    w.BackColor = kDefaultBackColor;

    Storage = DefaultStorage();

    // The type needs its full name because the member of the same name hides it inside the class.
    // Assigning a new record also resets the fields not listed below, such as ProcessFile.
    Process = ::fenrik::Process{};
    // The device list may put another number in place of 336. SaveText compares with 336 itself,
    // so such a replaced number is written to the file.
    Process.DeviceNo = TarvoValidateDeviceNo(336);
    Process.CPU = "ADSP";
    Process.DataNumber = 180;
    Process.ProcessNumber = 9;
    Process.ProcessDelay = 10000;
    Process.BufferSamples = 100000;
}

// Reduces the language to the two in use: the five German ids become 1031 and anything else 1033.
// For example 2055 gives 1031 and 1036 gives 1033. An id of 0 asks SystemLanguageId first, whose
// answer goes through the same reduction.
int32_t TConfiguration::LanguageFromId(int32_t LanguageId) {
    if (LanguageId == 0) LanguageId = SystemLanguageId();
    switch (LanguageId) {
    case 1031:
    case 2055:
    case 3079:
    case 4103:
    case 5127:
        return 1031;
    default:
        return 1033;
    }
}

// Floats are read as text because a file may hold either decimal separator. A missing key, an
// empty value and a text that is no number all give the default, without a message.
double TConfiguration::ReadFloatKey(const IniFile& ini, const std::string& Section, double Default,
                                    const std::string& Key) const {
    const std::string text = ini.ReadString(Section, Key, "");
    if (text.empty()) return Default;
    double value = 0;
    return TextToFloat(text, value) ? value : Default;
}

// Builds the whole file in memory and changes nothing in the configuration. With IsDefault the
// name and group are added and the windows' positions and visibility are left out, so that loading
// such a file gives -1 for all four position values. A new field needs a line here, a read with
// the same default in LoadFromIni and a value in SetDefaults.
std::string TConfiguration::SaveText(bool IsDefault) const {
    IniFile ini;
    Writer w(ini, FormatSettings.DecimalSeparator);
    std::string version;
    GetVersion(version);
    // The version of the file format, not of the program. It must be written because a file
    // without it is read as 1.0, where some keys have other names, other sections or other
    // defaults.
    w.Str("Version", "Version", "1.2");
    w.Str("Version", "Fenrik", version);
    if (IsDefault) {
        w.Str("Version", "ConfigName", ConfigName);
        w.Str("Version", "ConfigGroup", ConfigGroup);
    }

    const std::string d = "Datalogger";
    w.Int(d, "Channels", ChannelCount);
    w.Int(d, "DisplayWindows", DisplayWindowCount);
    w.IntIf(d, "XChannel", XChannel, 0);
    w.BoolIf(d, "XChannelReset", XChannelReset, false);
    w.IntIf(d, "HelpLanguage", HelpLanguage, 0);
    w.IntIf(d, "MaxGraphPoints", MaxGraphPoints, 20000);
    w.IntIf(d, "DebugMode", DebugMode, 0);
    w.BoolIf(d, "ObsoleteProcessors", ObsoleteProcessors, false);
    w.BoolIf(d, "AutoConfig", AutoConfig, false);
    w.BoolIf(d, "AdditionalMath", AdditionalMath, false);
    w.BoolIf(d, "AnalogGain", AnalogGain, false);
    w.BoolIf(d, "Extra", Extra, false);
    w.BoolIf(d, "Table", Table, false);
    w.BoolIf(d, "OPC", OPC, false);
    w.BoolIf(d, "PrecCalcSelection", PrecCalcSelection, false);
    w.BoolIf(d, "PrecTransferSelection", PrecTransferSelection, false);
    w.BoolIf(d, "RecordFormat", RecordFormat, false);
    w.BoolIf(d, "CalcRecordThread", CalcRecordThread, false);
    w.BoolIf(d, "StartStopSignal", StartStopSignal, false);

    // The second condition keeps the loop inside the vector should the count have been changed
    // without SetChannelCount. The loops over windows, graphs, displays and axes do the same.
    for (int32_t k = 1; k <= ChannelCount && size_t(k) <= Channels.size(); ++k) {
        const Channel& c = Channels[size_t(k - 1)];
        const std::string s = "Channel" + std::to_string(k);
        w.IntIf(s, "Source", c.Source, 0);
        w.BoolIf(s, "Active", c.Active, true);
        w.Str(s, "Name", c.Name);
        w.Int(s, "Index", c.Index);
        w.IntIf(s, "DigitOffset", c.DigitOffset, -32768);
        w.FloatIf(s, "Gain", c.Gain, kDefaultGain);
        w.FloatIf(s, "Offset", c.Offset, 0);
        w.FloatIf(s, "AnalogGain", c.AnalogGain, 1);
        w.StrIf(s, "Unit", c.Unit, "V");
        w.BoolIf(s, "Store", c.Store, true);
        w.IntIf(s, "ValType", c.ValType, 0);
        w.IntIf(s, "TransType", c.TransType, 1);
        w.StrIf(s, "RecordFormat", c.RecordFormat, "0.0000");
        w.IntIf(s, "Pack", c.Pack, 0);
        w.IntIf(s, "FIndex", c.FIndex, 0);
        w.FloatIf(s, "FValue1", c.FValue1, 0);
        w.FloatIf(s, "FValue2", c.FValue2, 0);
        w.FloatIf(s, "FValue3", c.FValue3, 0);
        w.FloatIf(s, "FValue4", c.FValue4, 0);
        w.IntIf(s, "FChannel1", c.FChannel1, 0);
        w.IntIf(s, "FChannel2", c.FChannel2, 0);
    }

    for (int32_t i = 0; i < DisplayWindowCount && size_t(i) < DisplayWindows.size(); ++i) {
        const DisplayWindow& win = DisplayWindows[size_t(i)];
        const std::string n = std::to_string(i);
        const std::string s = "DisplayWindow" + n;
        if (!IsDefault) {
            w.IntIf(s, "WindowX", win.WindowX, -1);
            w.IntIf(s, "WindowY", win.WindowY, -1);
            w.IntIf(s, "WindowW", win.WindowW, -1);
            w.IntIf(s, "WindowH", win.WindowH, -1);
            w.BoolIf(s, "WindowShow", win.WindowShow, false);
        }
        w.StrIf(s, "TitleText", win.TitleText, "");
        w.IntIf(s, "BackColor", win.BackColor, kDefaultBackColor);
        w.BoolIf(s, "Comment", win.Comment, false);
        w.StrIf(s, "CommentText", win.CommentText, "");
        w.BoolIf(s, "DigitalDisplayState", win.DigitalDisplayState, false);
        w.IntIf(s, "DigitalDisplayWidth", win.DigitalDisplayWidth, 6);
        w.IntIf(s, "DigitalDisplayColumns", win.DigitalDisplayColumns, 1);
        w.IntIf(s, "DigitalDisplayFont", win.DigitalDisplayFont, 0);
        w.BoolIf(s, "YSeparators", win.YSeparators, false);
        // The three sizes are written even when they equal a default: LoadFromIni takes a missing
        // GraphsSize or YAxisNewSize as 1, so a window without graphs or axes has to say 0.
        w.Int(s, "GraphsSize", win.GraphsSize);
        w.Int(s, "DigitalDisplaySize", win.DigitalDisplaySize);
        w.Int(s, "YAxisNewSize", win.YAxisNewSize);
        for (int32_t j = 0; j < win.GraphsSize && size_t(j) < win.Graphs.size(); ++j) {
            const Graph& g = win.Graphs[size_t(j)];
            // Section names start with the window's number: graph 1 of window 0 is [0Graph1], and
            // the first Y axis of window 2 is [2YAxisNew0].
            const std::string gs = n + "Graph" + std::to_string(j);
            w.Int(gs, "Source", g.Source);
            w.StrIf(gs, "Color", g.Color, GetDefaultColorRGB(j + 1));
            w.IntIf(gs, "Width", g.Width, 1);
            w.FloatIf(gs, "DrawOffset", g.DrawOffset, 0);
            w.IntIf(gs, "YAxis", g.YAxis, 0);
            w.BoolIf(gs, "Active", g.Active, true);
        }
        for (int32_t j = 0; j < win.DigitalDisplaySize && size_t(j) < win.DigitalDisplays.size(); ++j) {
            const DigitalDisplay& dd = win.DigitalDisplays[size_t(j)];
            const std::string ds = n + "DigitalDisplay" + std::to_string(j);
            w.Int(ds, "Source", dd.Source);
            w.StrIf(ds, "Name", dd.Name, "");
            w.StrIf(ds, "Color", dd.Color, GetDefaultColorRGB(j + 1));
            w.StrIf(ds, "NumberFormat", dd.NumberFormat, "0.0000");
            w.BoolIf(ds, "Active", dd.Active, true);
        }
        for (int32_t j = 0; j < win.YAxisNewSize && size_t(j) < win.YAxes.size(); ++j) {
            const YAxis& y = win.YAxes[size_t(j)];
            const std::string ys = n + "YAxisNew" + std::to_string(j);
            w.IntIf(ys, "Side", y.Side, 0);
            w.IntIf(ys, "Position", y.Position, 0);
            w.IntIf(ys, "Percent", y.Percent, 100);
            w.StrIf(ys, "Title", y.Title, "");
            w.FloatIf(ys, "Min", y.Min, -10);
            w.FloatIf(ys, "Max", y.Max, 10);
            w.FloatIf(ys, "Increment", y.Increment, 1);
            w.IntIf(ys, "AutoScale", y.AutoScale, 1);
        }
        const XAxis& x = win.XAxis;
        const std::string xs = n + "XAxis";
        w.StrIf(xs, "Title", x.Title, "");
        w.IntIf(xs, "Format", x.Format, 1);
        w.IntIf(xs, "Scale", x.Scale, 1);
        w.FloatIf(xs, "WidthTime", x.WidthTime, 100);
        w.FloatIf(xs, "PretriggerTime", x.PretriggerTime, 0);
        w.IntIf(xs, "SyncChannel", x.SyncChannel, 0);
        w.BoolIf(xs, "ShowOnlyTriggered", x.ShowOnlyTriggered, false);
        w.BoolIf(xs, "RelativeXValues", x.RelativeXValues, false);
        w.BoolIf(xs, "RealDate", x.RealDate, false);
        // Legend is a field of the window but its key belongs to the X axis section; LoadFromIni
        // looks for it there.
        w.BoolIf(xs, "Legend", win.Legend, false);
    }

    const std::string p = "Process";
    w.IntIf(p, "DeviceNo", Process.DeviceNo, 336);
    w.StrIf(p, "CPU", Process.CPU, "ADSP");
    w.BoolIf(p, "Initialize", Process.Initialize, false);
    w.BoolIf(p, "InitializeRetry", Process.InitializeRetry, false);
    w.BoolIf(p, "LoadProcess", Process.LoadProcess, false);
    w.IntIf(p, "DataNumber", Process.DataNumber, 180);
    w.IntIf(p, "ProcessNumber", Process.ProcessNumber, 9);
    w.BoolIf(p, "StartMeasurement", Process.StartMeasurement, false);
    w.StrIf(p, "Process", Process.ProcessFile, "");
    w.IntIf(p, "ProcessDelay", Process.ProcessDelay, 10000);
    w.IntIf(p, "BufferSamples", Process.BufferSamples, 100000);

    const std::string s = "Storage";
    const ::fenrik::Storage& st = Storage;
    const ::fenrik::Storage def = DefaultStorage();
    w.StrIf(s, "Directory", st.Directory, def.Directory);
    w.StrIf(s, "Filename", st.Filename, def.Filename);
    w.BoolIf(s, "ExtendFilename", st.ExtendFilename, true);
    w.IntIf(s, "MaximumFilesize", st.MaximumFilesize, 1);
    w.IntIf(s, "MaximumLines", st.MaximumLines, 64000);
    w.IntIf(s, "MaximumKB", st.MaximumKB, 16384);
    w.IntIf(s, "RecordingMode", st.RecordingMode, 0);
    w.IntIf(s, "SyncChannel", st.SyncChannel, 0);
    w.IntIf(s, "TriggerMode", st.TriggerMode, 0);
    w.StrIf(s, "Format", st.Format, "ASCII");
    w.IntIf(s, "XFormat", st.XFormat, 0);
    w.IntIf(s, "Separator", st.Separator, 2);
    w.StrIf(s, "ASCIIFormat", st.ASCIIFormat, "0.0000");
    w.BoolIf(s, "ASCIIHeader", st.ASCIIHeader, false);
    w.BoolIf(s, "ResetXAxis", st.ResetXAxis, false);
    w.BoolIf(s, "RealDate", st.RealDate, false);
    w.BoolIf(s, "UseDefaultFileExt", st.UseDefaultFileExt, true);
    w.StrIf(s, "ASCIIDefaultExt", st.ASCIIDefaultExt, "csv");
    w.StrIf(s, "BinaryDefaultExt", st.BinaryDefaultExt, "bin");
    w.BoolIf(s, "OverwriteFiles", st.OverwriteFiles, false);
    w.IntIf(s, "OverwriteFilesCount", st.OverwriteFilesCount, 10);
    w.BoolIf(s, "PretriggerRecording", st.PretriggerRecording, false);
    w.FloatIf(s, "PretriggerRecordingTime", st.PretriggerRecordingTime, 0);
    w.BoolIf(s, "LimitedRecording", st.LimitedRecording, false);
    w.FloatIf(s, "LimitedRecordingTime", st.LimitedRecordingTime, 1);
    return ini.Text();
}

// Passes up to two questions before anything is written: whether the file was refused or read only
// in part, and whether it changed on disk meanwhile. saveDeclined_ tells the two kinds of false
// apart: it is true when the file was deliberately left alone and false when the write itself
// failed. An empty name skips both questions and ends in the error box.
bool TConfiguration::SaveToFile(const std::string& FileName, bool IsDefault) {
    saveDeclined_ = false;
    const auto guard = FileName.empty() ? guards_.end() : guards_.find(GuardKey(FileName));
    if (guard != guards_.end()) {
        saveDeclined_ = true;
        // A refused file is not even offered for replacement, since nothing in the configuration
        // came from it. A file read in part may be replaced, but only after a Yes; No is the
        // preset answer.
        if (guard->second.refused) {
            ShowError("File " + FileName + " is not replaced: " + guard->second.why + ".");
            return false;
        }
        if (Messages().Show(MessageIcon::Confirmation, MessageButtons::YesNoDefaultNo,
                            "File " + FileName + " was not read whole: " + guard->second.why +
                                ".\r\n\r\nReplace it with the configuration in use?") != MessageAnswer::Yes)
            return false;
        saveDeclined_ = false;
    }
    if (ChangedSinceSeen(FileName)) {
        if (Messages().Show(MessageIcon::Confirmation, MessageButtons::YesNoDefaultNo,
                            "File " + FileName +
                                " was changed on disk since Fenrik read or saved it, by another program or "
                                "another Fenrik.\r\n\r\nReplace it with the configuration in use?") !=
            MessageAnswer::Yes) {
            saveDeclined_ = true;
            return false;
        }
    }
    const std::string text = SaveText(IsDefault);
    // A temporary of a unique name beside the target, then a rename: a
    // failed write never costs the old file, nor a user's file of that name.
    std::string why;
    // An empty name does not reach ReplaceFileBytes; `why` then stays empty and the box shows no
    // reason.
    const bool ok =
        !FileName.empty() && port::ReplaceFileBytes(FileName, text, &why, port::LinkMode::Replace);
    if (!ok) {
        // The reason names the file again: once in the box is enough.
        const std::string named = "cannot write " + FileName + ": ";
        if (why.starts_with(named)) why.erase(0, named.size());
        ShowError("File " + FileName + " can not be written" + (why.empty() ? "" : ": " + why) + ".");
        return false;
    }
    // The file now holds the complete configuration, so later saves need not ask. Recording the
    // written text keeps the next ChangedSinceSeen from taking this save for a change by another
    // program.
    if (guard != guards_.end()) guards_.erase(guard);
    Seen(FileName, text);
    return true;
}

// Bytes record what the file held; nullopt records that it did not exist. An empty name is
// ignored.
void TConfiguration::Seen(const std::string& FileName, std::optional<std::string> bytes) {
    if (!FileName.empty()) seen_[GuardKey(FileName)] = std::move(bytes);
}

// A file never recorded counts as unchanged, so saving under a new name asks nothing here. One
// recorded as absent counts as changed as soon as it exists, and so does one that can no longer be
// read or is now too large, because its content cannot be compared.
bool TConfiguration::ChangedSinceSeen(const std::string& FileName) const {
    const auto seen = FileName.empty() ? seen_.end() : seen_.find(GuardKey(FileName));
    if (seen == seen_.end()) return false;
    std::string bytes;
    const port::FileError error = port::ReadFile(FileName, bytes, port::kMaxSettingsBytes);
    // Gone since: writing it again loses nothing.
    if (error == port::FileError::NotFound) return false;
    return error != port::FileError::None || !seen->second || *seen->second != bytes;
}

// Sorts a file into three outcomes. Refused: an error box, a guard that blocks saving, and false.
// Read with a cut: loaded with a warning, a guard that makes the first save ask, and true. Read
// whole: an older guard is removed and true is returned. LoadFromIni comes last among the tests,
// so a refused file leaves the configuration as it was. `instead` only changes the wording of the
// error box.
bool TConfiguration::ReadChecked(const std::string& FileName, const std::string& instead) {
    std::string why, bytes;
    const port::FileError error = port::ReadFile(FileName, bytes, port::kMaxSettingsBytes);
    IniFile ini;
    if (error == port::FileError::TooLarge) {
        why = "it is " + port::FileErrorText(error, port::kMaxSettingsBytes);
    } else if (error != port::FileError::None) {
        why = "it cannot be read (" + port::FileErrorText(error, port::kMaxSettingsBytes) + ")";
    } else if (bytes.empty()) {
        why = "it is empty";
    } else if (HoldsBinaryBytes(bytes)) {
        why = "it holds binary bytes";
    } else {
        ini.Parse(bytes);
        if (!HasSectionOfThisProgram(ini))
            why = "it has no [Version], [Datalogger] or other section of a Fenrik configuration";
        else if (!LoadFromIni(ini, true))
            why = "its version '" + VersionText(ini) + "' was refused";
    }
    const std::string key = GuardKey(FileName);
    if (error == port::FileError::None) Seen(FileName, bytes);
    if (!why.empty()) {
        guards_[key] = Guard{true, why};
        const std::string own = ProgramPath() + ".ads";
        std::error_code ec;
        // Predicts for the message what LoadFromFile will do next, so the two must be changed
        // together: a refused own file leads to the defaults, an existing own file is tried, and a
        // missing one means defaults under its name.
        const std::string next = !instead.empty()       ? instead
                                 : key == GuardKey(own) ? "the default configuration"
                                 : std::filesystem::is_regular_file(own, ec)
                                     ? own
                                     : "the default configuration, saved as " + own;
        ShowError("File " + FileName + " is not loaded: " + why +
                  ".\r\n\r\nIt is left as it is; Fenrik goes on with " + next + ".");
        return false;
    }
    // `bytes` is not empty here, as an empty file was refused above. A last line without a line
    // break is taken as the sign of a file that was not written to its end.
    if (bytes.back() != '\n')
        why = "its last line is cut off";
    else if (!ini.FirstCut().empty())
        why = ini.FirstCut() + " is longer than " + std::to_string(IniFile::kMaxValueLength) +
              " characters and was cut to that length";
    if (why.empty()) {
        guards_.erase(key);
        return true;
    }
    guards_[key] = Guard{false, why};
    Messages().Show(MessageIcon::Warning, MessageButtons::Ok,
                    "File " + FileName + " was not read whole: " + why +
                        ".\r\n\r\nWhat it holds is loaded; the first save asks before replacing the file.");
    return true;
}

// Returns false when the requested file itself was loaded and true when the configuration came
// from elsewhere; FileName then names the program's own file. After a fallback the caller must go
// on with the changed name, or it would save to the file that was missing or refused.
bool TConfiguration::LoadFromFile(std::string& FileName) {
    std::error_code ec;
    const bool existed = !FileName.empty() && std::filesystem::is_regular_file(FileName, ec);
    if (existed && ReadChecked(FileName)) return false;
    // Missing or refused: the program's own file when it is there and good.
    const std::string own = ProgramPath() + ".ads";
    // When the refused file is the program's own, reading it again would only show the same error
    // box twice.
    const bool ownTried = existed && GuardKey(FileName) == GuardKey(own);
    FileName = own;
    if (!ownTried && std::filesystem::is_regular_file(own, ec) && ReadChecked(own)) return true;
    // Remembers that the file was absent, so that if another program creates it before the first
    // save, SaveToFile asks before replacing it.
    if (!std::filesystem::exists(own, ec)) Seen(own, std::nullopt);
    // Each read from an empty IniFile returns its default, and `false` suppresses the version
    // question, so this call cannot be refused.
    LoadFromIni(IniFile(), false);
    return true;
}

// Returns false only when the file exists but was refused; the configuration in use and FileName
// are then unchanged. The result of LoadFromFile is dropped because that call always leaves a
// usable configuration, with FileName changed to the program's own file.
bool TConfiguration::LoadChosenFile(std::string& FileName) {
    // A name that is no file falls back as a missing one does.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileName, ec)) {
        LoadFromFile(FileName);
        return true;
    }
    // Nothing of a refused file has been read: what the user had stays.
    return ReadChecked(FileName, "the configuration it has");
}

// Fills the configuration from parsed text, with a default for each missing key. The version
// question stands before the first assignment, and ReadChecked relies on that: after a Cancel the
// old values are all still there. With `fileThere` false no question is asked and the result is
// true.
bool TConfiguration::LoadFromIni(const IniFile& ini, bool fileThere) {
    const std::string versionText = VersionText(ini);
    // Cancel refuses the file: the caller goes on with the program's own.
    if (fileThere && !KnownVersion(versionText) &&
        !AskOkCancel(MessageIcon::Warning, "Configuration version mismatch. Found: '" + versionText +
                                               "', expected: '1.2'. Proceed anyway?"))
        return false;
    double versionValue = 1.0;
    // A version that is no number, once the user has accepted it, is read by the rules of 1.0; a
    // higher one such as 1.3 is read by those of 1.2.
    if (!TextToFloat(versionText, versionValue)) versionValue = 1.0;
    // The comparison has to be made in float. As a double, 1.1 is slightly smaller than 1.1f
    // (about 1.10000002), so a file of version 1.1 would count as older than 1.1 and its keys
    // would be looked for in the wrong sections.
    const float version = static_cast<float>(versionValue);
    const bool below11 = version < 1.1f;
    const bool below12 = version < 1.2f;

    ConfigName = ini.ReadString("Version", "ConfigName", "");
    ConfigGroup = ini.ReadString("Version", "ConfigGroup", "");

    const std::string d = "Datalogger";
    // Remaining records keep their old content until the loops below overwrite it key by key. A
    // field added without a read there would carry its value over from the previous configuration.
    SetChannelCount(Count(ini, d, "Channels", 1));
    SetDisplayWindowCount(Count(ini, d, "DisplayWindows", 1));
    XChannel = ini.ReadInteger(d, "XChannel", 0);
    XChannelReset = ini.ReadBool(d, "XChannelReset", false);
    HelpLanguage = LanguageFromId(ini.ReadInteger(d, "HelpLanguage", 0));
    MaxGraphPoints = ini.ReadInteger(d, "MaxGraphPoints", 20000);
    DebugMode = ini.ReadInteger(d, "DebugMode", 0);
    ObsoleteProcessors = ini.ReadBool(d, "ObsoleteProcessors", false);
    AutoConfig = ini.ReadBool(d, "AutoConfig", false);
    AdditionalMath = ini.ReadBool(d, "AdditionalMath", false);
    AnalogGain = ini.ReadBool(d, "AnalogGain", false);
    Extra = ini.ReadBool(d, "Extra", false);
    Table = ini.ReadBool(d, "Table", false);
    OPC = ini.ReadBool(d, "OPC", false);
    PrecCalcSelection = ini.ReadBool(d, "PrecCalcSelection", false);
    PrecTransferSelection = ini.ReadBool(d, "PrecTransferSelection", false);
    RecordFormat = ini.ReadBool(d, "RecordFormat", false);
    CalcRecordThread = ini.ReadBool(d, "CalcRecordThread", false);
    StartStopSignal = ini.ReadBool(d, "StartStopSignal", false);

    for (int32_t k = 1; k <= ChannelCount; ++k) {
        Channel& c = Channels[size_t(k - 1)];
        const std::string s = "Channel" + std::to_string(k);
        c.Source = ini.ReadInteger(s, "Source", 0);
        c.Active = ini.ReadBool(s, "Active", true);
        c.Name = ini.ReadString(s, "Name", "Channel " + std::to_string(k));
        c.Index = ini.ReadInteger(s, "Index", k);
        // Without the key, a file older than 1.1 gets 0 and a newer one -32768, the value SaveText
        // leaves out.
        c.DigitOffset = ini.ReadInteger(s, "DigitOffset", below11 ? 0 : -32768);
        c.Gain = ReadFloatKey(ini, s, kDefaultGain, "Gain");
        c.Offset = ReadFloatKey(ini, s, 0, "Offset");
        c.AnalogGain = ReadFloatKey(ini, s, 1, "AnalogGain");
        c.Unit = ini.ReadString(s, "Unit", "V");
        c.Store = ini.ReadBool(s, "Store", true);
        c.Pack = ini.ReadInteger(s, "Pack", 0);
        c.ValType = ini.ReadInteger(s, "ValType", 0);
        c.TransType = ini.ReadInteger(s, "TransType", 1);
        c.RecordFormat = ini.ReadString(s, "RecordFormat", "0.0000");
        c.FIndex = ini.ReadInteger(s, "FIndex", 0);
        c.FValue1 = ReadFloatKey(ini, s, 0, "FValue1");
        c.FValue2 = ReadFloatKey(ini, s, 0, "FValue2");
        c.FValue3 = ReadFloatKey(ini, s, 0, "FValue3");
        c.FValue4 = ReadFloatKey(ini, s, 0, "FValue4");
        c.FChannel1 = ini.ReadInteger(s, "FChannel1", 0);
        c.FChannel2 = ini.ReadInteger(s, "FChannel2", 0);
    }

    for (int32_t i = 0; i < DisplayWindowCount; ++i) {
        DisplayWindow& win = DisplayWindows[size_t(i)];
        const std::string n = std::to_string(i);
        const std::string s = "DisplayWindow" + n;
        win.TitleText = ini.ReadString(s, "TitleText", "");
        win.WindowX = ini.ReadInteger(s, "WindowX", -1);
        win.WindowY = ini.ReadInteger(s, "WindowY", -1);
        win.WindowW = ini.ReadInteger(s, "WindowW", -1);
        win.WindowH = ini.ReadInteger(s, "WindowH", -1);
        win.WindowShow = ini.ReadBool(s, "WindowShow", false);
        win.BackColor = ini.ReadInteger(s, "BackColor", kDefaultBackColor);
        win.Comment = ini.ReadBool(s, "Comment", false);
        win.CommentText = ini.ReadString(s, "CommentText", "");
        // Files older than 1.2 spell this key differently, so the old spelling must stay here. The
        // next save writes the new one together with version 1.2. "Seperator" in the storage
        // section is handled the same way.
        win.YSeparators = ini.ReadBool(s, below12 ? "YSeperators" : "YSeparators", false);
        win.GraphsSize = Count(ini, s, "GraphsSize", 1);
        win.Graphs.resize(size_t(win.GraphsSize));
        // Shared by both formats, which keep the same four keys in different sections: from 1.1 on
        // in the window's own section, before that in the one found after the graphs are read.
        auto readDigitalKeys = [&](const std::string& section) {
            win.DigitalDisplaySize = Count(ini, section, "DigitalDisplaySize", 0);
            win.DigitalDisplayState = ini.ReadBool(section, "DigitalDisplayState", false);
            win.DigitalDisplayWidth = ini.ReadInteger(section, "DigitalDisplayWidth", 6);
            win.DigitalDisplayColumns = ini.ReadInteger(section, "DigitalDisplayColumns", 1);
        };
        if (!below11) {
            readDigitalKeys(s);
            win.DigitalDisplayFont = ini.ReadInteger(s, "DigitalDisplayFont", 0);
            win.YAxisNewSize = Count(ini, s, "YAxisNewSize", 1);
        }
        // Starts as the window's section and moves on with each graph. An old file with two graphs
        // in window 0 ends at [0Graph1]; one without graphs stays at [DisplayWindow0].
        std::string lastSection = s;
        for (int32_t j = 0; j < win.GraphsSize; ++j) {
            Graph& g = win.Graphs[size_t(j)];
            const std::string gs = n + "Graph" + std::to_string(j);
            lastSection = gs;
            g.Source = ini.ReadInteger(gs, "Source", 1);
            g.Color = ini.ReadString(gs, "Color", GetDefaultColorRGB(j + 1));
            g.Width = ini.ReadInteger(gs, "Width", 1);
            g.DrawOffset = ReadFloatKey(ini, gs, 0, "DrawOffset");
            g.YAxis = ini.ReadInteger(gs, "YAxis", 0);
            g.Active = ini.ReadBool(gs, "Active", true);
        }
        // Old files kept these in whatever section was written last.
        if (below11) {
            readDigitalKeys(lastSection);
            win.DigitalDisplayFont = 0;
        }
        // Must come after both places that can set DigitalDisplaySize. The same holds for YAxes
        // below, whose size old files keep in the X axis section.
        win.DigitalDisplays.resize(size_t(win.DigitalDisplaySize));
        for (int32_t j = 0; j < win.DigitalDisplaySize; ++j) {
            DigitalDisplay& dd = win.DigitalDisplays[size_t(j)];
            const std::string ds = n + "DigitalDisplay" + std::to_string(j);
            dd.Source = ini.ReadInteger(ds, "Source", 1);
            dd.Name = ini.ReadString(ds, "Name", "");
            dd.Color = ini.ReadString(ds, "Color", GetDefaultColorRGB(j + 1));
            dd.NumberFormat = ini.ReadString(ds, "NumberFormat", "0.0000");
            dd.Active = ini.ReadBool(ds, "Active", true);
        }
        const std::string xs = n + "XAxis";
        XAxis& x = win.XAxis;
        x.Title = ini.ReadString(xs, "Title", "");
        x.Format = ini.ReadInteger(xs, "Format", 1);
        x.Scale = ini.ReadInteger(xs, "Scale", 1);
        x.WidthTime = ReadFloatKey(ini, xs, 100, "WidthTime");
        x.PretriggerTime = ReadFloatKey(ini, xs, 0, "PretriggerTime");
        x.SyncChannel = ini.ReadInteger(xs, "SyncChannel", 0);
        x.ShowOnlyTriggered = ini.ReadBool(xs, "ShowOnlyTriggered", false);
        x.RelativeXValues = ini.ReadBool(xs, "RelativeXValues", false);
        x.RealDate = ini.ReadBool(xs, "RealDate", false);
        win.Legend = ini.ReadBool(xs, "Legend", false);
        if (below11) win.YAxisNewSize = Count(ini, xs, "YAxisNewSize", 1);
        win.YAxes.resize(size_t(win.YAxisNewSize));
        for (int32_t j = 0; j < win.YAxisNewSize; ++j) {
            YAxis& y = win.YAxes[size_t(j)];
            const std::string ys = n + "YAxisNew" + std::to_string(j);
            y.Side = ini.ReadInteger(ys, "Side", 0);
            y.Position = ini.ReadInteger(ys, "Position", 0);
            y.Percent = ini.ReadInteger(ys, "Percent", 100);
            y.Title = ini.ReadString(ys, "Title", "");
            y.Min = ReadFloatKey(ini, ys, -10, "Min");
            y.Max = ReadFloatKey(ini, ys, 10, "Max");
            y.Increment = ReadFloatKey(ini, ys, 1, "Increment");
            y.AutoScale = ini.ReadInteger(ys, "AutoScale", 1);
            // A missing key gives 1, but a number other than 0 or 1 gives 0, so a value of 2 does
            // not switch scaling on.
            if (y.AutoScale < 0 || y.AutoScale > 1) y.AutoScale = 0;
        }
    }

    const std::string p = "Process";
    // The number in use may differ from the one in the file when the device list does not show it;
    // the next save then stores the number in use.
    Process.DeviceNo = TarvoValidateDeviceNo(ini.ReadInteger(p, "DeviceNo", 336));
    Process.CPU = ini.ReadString(p, "CPU", "ADSP");
    Process.Initialize = ini.ReadBool(p, "Initialize", false);
    Process.InitializeRetry = ini.ReadBool(p, "InitializeRetry", false);
    Process.LoadProcess = ini.ReadBool(p, "LoadProcess", false);
    Process.DataNumber = ini.ReadInteger(p, "DataNumber", 180);
    Process.ProcessNumber = ini.ReadInteger(p, "ProcessNumber", 9);
    Process.StartMeasurement = ini.ReadBool(p, "StartMeasurement", false);
    Process.ProcessFile = ini.ReadString(p, "Process", "");
    Process.ProcessDelay = ini.ReadInteger(p, "ProcessDelay", 10000);
    Process.BufferSamples = ini.ReadInteger(p, "BufferSamples", 100000);

    const std::string s = "Storage";
    ::fenrik::Storage& st = Storage;
    const ::fenrik::Storage def = DefaultStorage();
    st.Directory = ini.ReadString(s, "Directory", def.Directory);
    st.Filename = ini.ReadString(s, "Filename", def.Filename);
    st.ExtendFilename = ini.ReadBool(s, "ExtendFilename", true);
    st.MaximumFilesize = ini.ReadInteger(s, "MaximumFilesize", 1);
    st.MaximumLines = ini.ReadInteger(s, "MaximumLines", 64000);
    st.MaximumKB = ini.ReadInteger(s, "MaximumKB", 16384);
    st.RecordingMode = ini.ReadInteger(s, "RecordingMode", 0);
    st.SyncChannel = ini.ReadInteger(s, "SyncChannel", 0);
    st.TriggerMode = ini.ReadInteger(s, "TriggerMode", 0);
    st.Format = ini.ReadString(s, "Format", "ASCII");
    st.XFormat = ini.ReadInteger(s, "XFormat", 0);
    st.Separator = ini.ReadInteger(s, below12 ? "Seperator" : "Separator", 2);
    st.ASCIIFormat = ini.ReadString(s, "ASCIIFormat", "0.0000");
    st.ASCIIHeader = ini.ReadBool(s, "ASCIIHeader", false);
    st.ResetXAxis = ini.ReadBool(s, "ResetXAxis", false);
    st.RealDate = ini.ReadBool(s, "RealDate", false);
    st.UseDefaultFileExt = ini.ReadBool(s, "UseDefaultFileExt", true);
    st.ASCIIDefaultExt = ini.ReadString(s, "ASCIIDefaultExt", "csv");
    st.BinaryDefaultExt = ini.ReadString(s, "BinaryDefaultExt", "bin");
    st.OverwriteFiles = ini.ReadBool(s, "OverwriteFiles", false);
    st.OverwriteFilesCount = ini.ReadInteger(s, "OverwriteFilesCount", 10);
    st.PretriggerRecording = ini.ReadBool(s, "PretriggerRecording", false);
    st.PretriggerRecordingTime = ReadFloatKey(ini, s, 0, "PretriggerRecordingTime");
    st.LimitedRecording = ini.ReadBool(s, "LimitedRecording", false);
    st.LimitedRecordingTime = ReadFloatKey(ini, s, 1, "LimitedRecordingTime");

    // Replaces three older processor names by the present ones; other names stay as read. The next
    // save no longer writes the old name, and as "ADSP" is the default, a former "T9" leaves no
    // CPU line at all.
    if (Process.CPU == "T9") Process.CPU = "ADSP";
    if (Process.CPU == "T10") Process.CPU = "ADSP_T10";
    if (Process.CPU == "T11") Process.CPU = "ADSP_T11";
    // Only these five texts are accepted, compared exactly; "0.00" or an empty value becomes
    // "0.0000".
    static const char* const kFormats[] = {"0.000", "0.0000", "0.00000", "0.000000", "0.0E+"};
    if (std::find(std::begin(kFormats), std::end(kFormats), st.ASCIIFormat) == std::end(kFormats))
        st.ASCIIFormat = "0.0000";
    CalcRecordThread = false;
    return true;
}

// An ordinary name is used as it is, and an empty one becomes the program's own .ads file. For a
// default configuration only the last part of the name counts: "some/dir/Test.ADD" becomes
// Config/Test.add in the program's folder. That branch also changes the configuration, so it has
// to run before SaveText if the shortened process path is to be saved.
void TConfiguration::BuildFileName(const std::string& Name, bool IsDefault, std::string& FileName) {
    if (!IsDefault) {
        FileName = Name.empty() ? ProgramPath() + ".ads" : Name;
        return;
    }
    std::string name = FileNamePart(Name);
    // The extension is removed in any case of letters so that it is not doubled when ".add" is
    // appended. A name that consists of nothing but those four characters is left alone, as
    // removing them would leave no name.
    if (name.size() > 4 && port::EqualsNoCaseAscii(name.substr(name.size() - 4), ".ADD"))
        name.resize(name.size() - 4);
    const std::string folder = ProgramFolder();
    FileName = folder + "Config/" + name + ".add";
    // A default configuration keeps its process path relative to the program.
    std::string& file = Process.ProcessFile;
    // A process file in Bin below the program's folder becomes "Bin/" and its name; one outside
    // stays as it is. This relies on ProgramFolder ending in a separator, as the file name built
    // above does. A path already shortened no longer starts with the folder, so a second call
    // changes nothing.
    if (file.size() >= folder.size() && port::EqualsNoCaseAscii(file.substr(0, folder.size()), folder))
        file.erase(0, folder.size());
}

} // namespace fenrik
