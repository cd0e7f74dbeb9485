// TConfiguration: the data logger's whole working state and its INI files
// (".ads" user configurations, ".add" defaults in Config/ beside the
// program). New array entries are zero-filled; SetDefaults and the reader
// give the documented values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fenrik {

class IniFile;

struct Channel {
    int32_t Source = 0;
    bool Active = false;
    std::string Name;
    int32_t Index = 0;
    int32_t Pack = 0;      // 0 whole word, 1 upper half, 2 lower half
    int32_t TransType = 0; // 1 integer word, else single float
    int32_t ValType = 0;   // 1 integer, else single float
    int32_t DigitOffset = 0;
    double Gain = 0, Offset = 0, AnalogGain = 0;
    std::string Unit;
    bool Store = false;
    std::string RecordFormat;
    int32_t Reserved = 0; // neither filled nor stored
    int32_t FIndex = 0;
    double FValue1 = 0, FValue2 = 0, FValue3 = 0, FValue4 = 0;
    int32_t FChannel1 = 0, FChannel2 = 0;
};
using TChannelArray = std::vector<Channel>;

struct Graph {
    int32_t Source = 0;
    std::string Color;
    int32_t Width = 0;
    double DrawOffset = 0;
    int32_t YAxis = 0;
    bool Active = false;
};
using TGraphArray = std::vector<Graph>;

struct DigitalDisplay {
    int32_t Source = 0;
    std::string Name, Color, NumberFormat;
    bool Active = false;
};
using TDigitalArray = std::vector<DigitalDisplay>;

struct XAxis {
    std::string Title{};
    int32_t Format = 0; // 0 samples, 1 ms, 2 time, 3 date/time
    int32_t Scale = 0;
    double WidthTime = 0, PretriggerTime = 0;
    int32_t SyncChannel = 0;
    bool ShowOnlyTriggered = false, RelativeXValues = false, RealDate = false;
};

struct YAxis {
    int32_t Side = 0, Position = 0, Percent = 0;
    std::string Title{};
    double Min = 0, Max = 0, Increment = 0;
    int32_t AutoScale = 0;
    int32_t ChartAxisIndex = 0; // run time only
};
using TYAxisArray = std::vector<YAxis>;

struct DisplayWindow {
    std::string TitleText;
    bool Comment = false;
    std::string CommentText;
    bool Legend = false;
    bool YSeparators = false;
    TGraphArray Graphs;
    int32_t GraphsSize = 0;
    bool DigitalDisplayState = false;
    TDigitalArray DigitalDisplays;
    int32_t DigitalDisplaySize = 0;
    int32_t DigitalDisplayWidth = 0, DigitalDisplayColumns = 0, DigitalDisplayFont = 0;
    ::fenrik::XAxis XAxis;
    TYAxisArray YAxes;
    int32_t YAxisNewSize = 0;
    int32_t WindowX = 0, WindowY = 0, WindowW = 0, WindowH = 0;
    bool WindowShow = false;
    int32_t BackColor = 0;
};

struct Storage {
    std::string Directory, Filename;
    bool ExtendFilename = false;
    int32_t MaximumFilesize = 0, MaximumLines = 0, MaximumKB = 0;
    bool OverwriteFiles = false;
    int32_t OverwriteFilesCount = 0, RecordingMode = 0, SyncChannel = 0, TriggerMode = 0;
    std::string Format;
    int32_t XFormat = 0;
    std::string ASCIIFormat;
    int32_t Separator = 0;
    bool ASCIIHeader = false, ResetXAxis = false, RealDate = false, UseDefaultFileExt = false;
    std::string ASCIIDefaultExt, BinaryDefaultExt;
    bool PretriggerRecording = false;
    double PretriggerRecordingTime = 0;
    bool LimitedRecording = false;
    double LimitedRecordingTime = 0;
};

struct Process {
    int32_t DeviceNo = 0;
    std::string CPU;
    bool Initialize = false, InitializeRetry = false, LoadProcess = false;
    int32_t DataNumber = 0, ProcessNumber = 0;
    bool StartMeasurement = false;
    std::string ProcessFile;
    int32_t ProcessDelay = 0, BufferSamples = 0;
};

struct TFormatSettings {
    char DecimalSeparator = '.';
};

class TConfiguration {
public:
    TConfiguration();

    int32_t ChannelCount = 0;
    int32_t DisplayWindowCount = 0;
    int32_t MaxGraphPoints = 0;
    int32_t DebugMode = 0;
    bool ObsoleteProcessors = false, AutoConfig = false, AdditionalMath = false, AnalogGain = false;
    bool Extra = false, Table = false, OPC = false;
    bool PrecCalcSelection = false, PrecTransferSelection = false, RecordFormat = false;
    bool CalcRecordThread = false, StartStopSignal = false;
    TFormatSettings FormatSettings;
    std::string ConfigName, ConfigGroup;
    TChannelArray Channels;
    std::vector<DisplayWindow> DisplayWindows;
    ::fenrik::Storage Storage;
    ::fenrik::Process Process;
    int32_t XChannel = 0;
    bool XChannelReset = false;
    int32_t HelpLanguage = 0;

    void SetDefaults();
    void SetChannelCount(int32_t n);
    void SetDisplayWindowCount(int32_t n);
    // True when the given file did not exist or was refused (FileName then
    // names the program's ".ads", read when it exists). A file that is no
    // configuration (empty, binary bytes, no section of this program, over
    // the settings limit, unreadable, a version the user refused) is refused
    // with a message and never saved over; one that was not read whole (its
    // last line cut off, a value cut at the INI limit) is loaded with a
    // message, and its first save asks before replacing it.
    bool LoadFromFile(std::string& FileName);
    // A file the user chose to load while a configuration is in use: false
    // when it is refused, which leaves the configuration as it is, with a
    // message. A name that is no file is loaded as LoadFromFile loads it.
    bool LoadChosenFile(std::string& FileName);
    // The reading itself; `fileThere` tells whether a version text counts.
    // False, reading nothing, when the user refused the file's version.
    bool LoadFromIni(const IniFile& ini, bool fileThere);
    // True when written. Written to a temporary file first: a failed save
    // keeps the old file.
    bool SaveToFile(const std::string& FileName, bool IsDefault);
    // The last SaveToFile wrote nothing because the user kept the file.
    bool SaveDeclined() const { return saveDeclined_; }
    void BuildFileName(const std::string& Name, bool IsDefault, std::string& FileName);
    double ReadFloatKey(const IniFile& ini, const std::string& Section, double Default,
                        const std::string& Key) const;
    static int32_t LanguageFromId(int32_t LanguageId);

    // The file's text as SaveToFile writes it.
    std::string SaveText(bool IsDefault) const;

private:
    // Reads and checks one existing file: false when it is refused. `instead`
    // is what the message of a refusal says Fenrik goes on with; empty: the
    // program's own file.
    bool ReadChecked(const std::string& FileName, const std::string& instead = {});
    // Files of this session that a save must not replace silently: refused
    // ones never, partly read ones only when the user agrees. Keyed by
    // their absolute path.
    struct Guard {
        bool refused = false;
        std::string why;
    };
    std::map<std::string, Guard> guards_;
    // The bytes of each file as this instance last read or wrote it (none:
    // it was not there), keyed as the guards: a save asks before it
    // replaces a file that another program or instance changed since.
    std::map<std::string, std::optional<std::string>> seen_;
    void Seen(const std::string& FileName, std::optional<std::string> bytes);
    bool ChangedSinceSeen(const std::string& FileName) const;
    bool saveDeclined_ = false;
};

extern TConfiguration GConfiguration;

// Defaults of one new entry, as SetDefaults and the reader give them.
Channel DefaultChannel(int k);
Graph DefaultGraph(int j);
DigitalDisplay DefaultDigitalDisplay(int j);
YAxis DefaultYAxis();
XAxis DefaultXAxis();
Storage DefaultStorage();

// The system's language id (1031 German variants ...); the program and tests
// may set it, else it comes from LC_ALL / LC_MESSAGES / LANG.
int32_t SystemLanguageId();
// "de_CH" -> 2055, any locale not German -> 1033.
int32_t LanguageIdOfLocaleName(const std::string& name);
void SetSystemLanguageId(int32_t id);

} // namespace fenrik
