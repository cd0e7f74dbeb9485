#include "tarvo.h"

#include "port.h"
#include "program_folder.h"
#include "tarvo32_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fenrik {

TTarvo* GTarvo = nullptr;

const char* const kDeviceImageNames[4] = {"BMP_RES_LINK", "BMP_RES_USB", "BMP_RES_TCPIP", "BMP_RES_USB_GEST"};

namespace {

// The library is shared by every instance: bound once, on first use.
struct LibraryState {
    std::mutex mutex;
    std::string file; // empty: tarvo32::LibraryPath()
    std::set<std::string> hidden;
    tarvo32::Library library;
    tarvo32::NamedEntries entries;
    std::atomic<bool> bound{false};
};

LibraryState& Lib() {
    static LibraryState state;
    return state;
}

const tarvo32::NamedEntries& Entries() {
    return Lib().entries;
}

struct ThreadError {
    int32_t code = 0;
    std::string text;
    int quiet = 0; // QuietScope depth
};

ThreadError& ThisThread() {
    thread_local ThreadError state;
    return state;
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string HexUpper(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

constexpr int kHistogramSize = 10002;

} // namespace

std::string FormatTarvoError(int32_t code, const std::string& text, const std::string& function) {
    return "Tarvo-error No: " + std::to_string(code) + "  \r\"" + text + "\"\rin Function \"" + function +
           "\"";
}

std::string BuiltInErrorText(int32_t code) {
    static const struct {
        int32_t code;
        const char* text;
    } kTexts[] = {
        {1, "timeout to link"},        {2, "timeout from link"},         {3, "timeout fast to link"},
        {4, "timeout fast from link"}, {10, "this link is not allowed"}, {11, "this link is unknown"},
        {100, "data is too small"},    {101, "fifo is too small"},       {102, "to less data in fifo"},
        {1000, "net error"},           {1001, "net binding compose"},    {1002, "net stringbinding"},
        {1003, "net password"},        {2000, "tcp/ip error"},           {2001, "tcp/ip timeout read"},
        {2002, "tcp/ip password"},     {3000, "unknown usb device"}};
    for (const auto& t : kTexts)
        if (t.code == code) return t.text;
    return "unknown";
}

namespace {

constexpr TarvoSystemInfo kSystems[] = {
    {TTarvoSystem::T200, "T200", '2', "Tarvo2.BTL", 2},
    {TTarvoSystem::T400, "T400", '4', "Tarvo4.BTL", 4},
    {TTarvoSystem::T450, "T450", '5', "Tarvo5.BTL", 146},
    {TTarvoSystem::T800, "T800", '8', "Tarvo8.BTL", 8},
    {TTarvoSystem::ADSP, "ADSP", '9', "Tarvo9.BTL", 1000},
    {TTarvoSystem::ADSP_T10, "ADSP_T10", 'A', "Tarvo10.BTL", 1010},
    {TTarvoSystem::ADSP_T11, "ADSP_T11", 'B', "Tarvo11.BTL", 1011},
};

} // namespace

const TarvoSystemInfo& SystemInfo(TTarvoSystem system) {
    for (const auto& s : kSystems)
        if (s.system == system) return s;
    return kSystems[4];
}

const TarvoSystemInfo* FindSystemByName(const std::string& name) {
    for (const auto& s : kSystems)
        if (name == s.name) return &s;
    return nullptr;
}

const TarvoSystemInfo* FindSystemByLetter(char letter) {
    for (const auto& s : kSystems)
        if (letter == s.letter) return &s;
    return nullptr;
}

// ---- device list ----

TDeviceNoList::~TDeviceNoList() {
    if (owner_) owner_->combo_ = nullptr;
}

std::string TDeviceNoList::Text() const {
    return index_ >= 0 && index_ < int(items_.size()) ? items_[size_t(index_)] : std::string();
}

void TDeviceNoList::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    index_ = -1;
    if (OnItemsChanged) OnItemsChanged();
}

void TDeviceNoList::SetItemIndex(int index) {
    if (index < -1 || index >= int(items_.size())) return;
    index_ = index;
    if (OnSelectionChanged) OnSelectionChanged();
}

void TDeviceNoList::UserSelect(int index) {
    SetItemIndex(index);
    if (OnChange) OnChange();
}

bool TDeviceNoList::ItemDeviceNo(const std::string& item, int32_t& number) {
    // Characters 3 to 12 (1-based) carry the number.
    if (item.size() < 3) return false;
    const std::string digits = item.substr(2, 10);
    if (digits.empty()) return false;
    uint64_t value = 0;
    for (char c : digits) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            return false;
        value = value * 16 + uint64_t(v);
        if (value > 0xFFFFFFFFull) return false;
    }
    number = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}

DeviceItemDraw DrawDeviceNoItem(const std::string& item) {
    DeviceItemDraw draw;
    int t = -1;
    const std::string head = item.substr(0, 2);
    size_t used = 0;
    const int32_t value = port::StrToL32(head, 10, &used);
    // The whole two characters must be the number (blanks in front allowed).
    if (used > 0) {
        bool rest = true;
        for (size_t k = used; k < head.size(); ++k)
            rest = rest && head[k] == ' ';
        if (rest) t = value;
    }
    if (t == 11) t = 3;
    draw.text = item.size() > 2 ? item.substr(2, 10) : std::string();
    draw.textLeft = t == -2 ? 2 : 38;
    // Only four images exist: other types draw none.
    draw.image = t >= 0 && t <= 3 ? t : -1;
    return draw;
}

// ---- component ----

TTarvo::TTarvo() = default;

TTarvo::~TTarvo() {
    if (combo_) {
        combo_->OnChange = nullptr;
        combo_->owner_ = nullptr;
    }
    if (GTarvo == this) GTarvo = nullptr;
}

void TTarvo::SetDeviceNo(int32_t value) {
    if (value == deviceNo_.load()) return;
    deviceNo_.store(value);
    if (!combo_) return;
    const std::string hex = HexUpper(static_cast<uint32_t>(value));
    const auto& items = combo_->Items();
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k].size() > 2 && items[k].substr(2, 10) == hex) {
            combo_->SetItemIndex(int(k));
            return;
        }
}

void TTarvo::SetDeviceNoComboBox(TDeviceNoList* value) {
    if (combo_ && combo_ != value) {
        combo_->OnChange = nullptr;
        combo_->owner_ = nullptr;
    }
    combo_ = value;
    if (!combo_) return;
    if (combo_->owner_ && combo_->owner_ != this) combo_->owner_->combo_ = nullptr;
    combo_->owner_ = this;
    std::vector<std::string> items = combo_->Items();
    try {
        ScanDeviceNo(items);
    } catch (...) {
        combo_->SetItems(items);
        combo_->OnChange = [this] { DeviceNoComboChange(); };
        throw;
    }
    combo_->SetItems(std::move(items));
    combo_->SetItemIndex(0);
    combo_->OnChange = [this] { DeviceNoComboChange(); };
    SelectDeviceNoInCombo();
}

void TTarvo::SetLearnTiming(bool value) {
    if (value == learnTiming_) return;
    learnTiming_ = value;
    std::lock_guard lock(timesMutex_);
    fastTimes_.assign(value ? kHistogramSize : 0, 0);
    dataTimes_.assign(value ? kHistogramSize : 0, 0);
}

std::vector<int32_t> TTarvo::FastTimes() const {
    std::lock_guard lock(timesMutex_);
    return fastTimes_;
}

std::vector<int32_t> TTarvo::DataTimes() const {
    std::lock_guard lock(timesMutex_);
    return dataTimes_;
}

int32_t TTarvo::LastErrorCode() const {
    return ThisThread().code;
}

std::string TTarvo::LastErrorText() const {
    return ThisThread().text;
}

TTarvo::QuietScope::QuietScope() {
    ++ThisThread().quiet;
}

TTarvo::QuietScope::~QuietScope() {
    --ThisThread().quiet;
}

void TTarvo::ReportError(int32_t code, const std::string& text, const std::string& functionName) {
    ThreadError& e = ThisThread();
    e.code = code;
    e.text = text;
    if (OnErrorOccur) OnErrorOccur(*this, functionName, code);
    if (Raise_Exception.load() && e.quiet == 0)
        throw TETarvo(FormatTarvoError(code, e.text, functionName), code, e.text, functionName);
}

void TTarvo::CheckError(const std::string& functionName) {
    const int32_t code = Entries().TarvoGetErrorCode();
    if (code == 0) return;
    std::string text;
    if (Entries().TarvoGetErrorText) {
        char buffer[201] = {};
        Entries().TarvoGetErrorText(code, buffer, 200);
        buffer[200] = 0;
        text = buffer;
    } else {
        text = BuiltInErrorText(code);
    }
    ReportError(code, text, functionName);
}

// ---- binding ----

void TTarvo::SetLibraryFile(const std::string& path) {
    std::lock_guard lock(Lib().mutex);
    Lib().file = path;
    Lib().bound = false;
    Lib().library.Close();
    Lib().entries = {};
}

void TTarvo::HideEntriesForTest(std::set<std::string> names) {
    std::lock_guard lock(Lib().mutex);
    Lib().hidden = std::move(names);
    Lib().bound = false;
}

void TTarvo::LoadDeviceLibrary() {
    LibraryState& s = Lib();
    if (s.bound.load(std::memory_order_acquire)) return;
    std::lock_guard lock(s.mutex);
    if (s.bound.load()) return;
    const std::string path = s.file.empty() ? tarvo32::LibraryPath() : s.file;
    if (!s.library.IsOpen() && !s.library.Open(path))
        throw TETarvo("Tarvo-error : LoadLibrary \"" + std::filesystem::path(path).filename().string() +
                      "\"");
    tarvo32::NamedEntries entries;
    std::string missing;
    bool ok = tarvo32::BindNamedEntries(s.library, entries, &missing);
    if (ok) {
        // Test seam: entries the library is taken not to have.
#define FENRIK_HIDE_REQUIRED(name)                                                                           \
    if (ok && s.hidden.count(#name)) {                                                                       \
        ok = false;                                                                                          \
        missing = #name;                                                                                     \
    }
#define FENRIK_HIDE_OPTIONAL(name)                                                                           \
    if (s.hidden.count(#name)) entries.name = nullptr;
        TARVO32_REQUIRED_NAMES(FENRIK_HIDE_REQUIRED)
        TARVO32_OPTIONAL_NAMES(FENRIK_HIDE_OPTIONAL)
#undef FENRIK_HIDE_REQUIRED
#undef FENRIK_HIDE_OPTIONAL
    }
    if (!ok) throw TETarvo("Tarvo-error : GetProcAddress \"" + missing + "\"");
    s.entries = entries;
    s.bound.store(true, std::memory_order_release);
}

// ---- operations ----

void TTarvo::Learn(Timing timing, int64_t startNs) {
    if (timing == Timing::None || !learnTiming_) return;
    const double seconds = double(NowNs() - startNs) / 1e9;
    const int64_t t = static_cast<int64_t>(seconds * (timing == Timing::Fast ? 10000.0 : 1000.0) + 0.5);
    if (t < 0) return;
    std::lock_guard lock(timesMutex_);
    auto& histogram = timing == Timing::Fast ? fastTimes_ : dataTimes_;
    if (histogram.size() < size_t(kHistogramSize)) return;
    ++histogram[size_t(t > 10000 ? 10001 : t)];
}

template <typename F> auto TTarvo::Call(Timing timing, const char* functionName, F&& call) {
    LoadDeviceLibrary();
    // Stamps are the call's own, so threads do not mix their timings.
    const int64_t start = learnTiming_ && timing != Timing::None ? NowNs() : 0;
    if constexpr (std::is_void_v<decltype(call(Entries()))>) {
        call(Entries());
        Learn(timing, start);
        CheckError(functionName);
    } else {
        auto result = call(Entries());
        Learn(timing, start);
        CheckError(functionName);
        return result;
    }
}

void TTarvo::Boot(const std::string& bootFile) {
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    const uint8_t show = Show_Errors ? 1 : 0;
    Call(Timing::Data, "Boot", [&](const tarvo32::NamedEntries& e) {
        const int32_t r = e.Tarvoboot(bootFile.c_str(), device, 100000, show);
        // The first answer is the memory size to boot with.
        if (r > 8000 && r != 100000) e.Tarvoboot(bootFile.c_str(), device, r, show);
    });
}

void TTarvo::BootTarvoSystem() {
    LoadDeviceLibrary();
    const std::string name = SystemInfo(TarvoSystem.load()).bootFile;
    // "The current folder" is the program folder: Fenrik never changes it.
    const std::string base = ProgramFolder();
    if (auto found = port::ResolvePathNoCase(name, base); found && std::filesystem::is_regular_file(*found)) {
        Boot(found->string());
        return;
    }
    if (!Entries().Get_Btl_Directory) {
        ReportError(4001, "Error: old DLL", "BootTarvoSystem");
        return;
    }
    char buffer[256] = {};
    int32_t size = 255;
    Entries().Get_Btl_Directory(buffer, &size);
    buffer[255] = 0;
    const std::string folder = buffer;
    const std::string path = folder + name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        Boot(path);
        return;
    }
    if (auto found = port::ResolvePathNoCase(path); found && std::filesystem::is_regular_file(*found, ec)) {
        Boot(found->string());
        return;
    }
    ReportError(4002, "no bootfile found " + folder + name, "BootTarvoSystem ");
}

int32_t TTarvo::Test_Version() {
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    const uint8_t show = Show_Errors ? 1 : 0;
    return Call(Timing::Fast, "Test_Version",
                [&](const tarvo32::NamedEntries& e) { return int32_t(e.TarvoTest_Version(device, show)); });
}

void TTarvo::Processor_Type(std::string& name) {
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    const int32_t code = Call(Timing::None, "Processor_Type", [&](const tarvo32::NamedEntries& e) {
        return int32_t(static_cast<uint16_t>(e.TarvoProzessorTyp(device)));
    });
    name = "error";
    for (const auto& system : kSystems)
        if (system.processorCode == code) name = system.name;
}

int32_t TTarvo::Workload() {
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    return Call(Timing::Fast, "Workload",
                [&](const tarvo32::NamedEntries& e) { return int32_t(e.Tarvo_Auslastung(device)); });
}

void TTarvo::Load_Process(const std::string& processFile) {
    LoadDeviceLibrary();
    const std::string base = ProgramFolder();
    std::error_code ec;
    auto found = processFile.empty() ? std::nullopt : port::ResolvePathNoCase(processFile, base);
    if (!found || !std::filesystem::is_regular_file(*found, ec)) {
        ReportError(4002, "file not found", "Load_Process");
        return;
    }
    const std::string path = found->string();
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    const uint8_t show = Show_Errors ? 1 : 0;
    Call(Timing::Data, "Load_Process",
         [&](const tarvo32::NamedEntries& e) { e.Orvelload(path.c_str(), device, show); });
}

void TTarvo::Start_Process(int32_t number) {
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    Call(Timing::Fast, "Start_Process",
         [&](const tarvo32::NamedEntries& e) { e.Orvel_Start(static_cast<int16_t>(number), device); });
}

void TTarvo::Stop_Process(int32_t number) {
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    Call(Timing::Fast, "Stop_Process",
         [&](const tarvo32::NamedEntries& e) { e.Orvel_Stop(static_cast<int16_t>(number), device); });
}

void TTarvo::Set_Par(int32_t index, int32_t value) {
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    Call(Timing::Fast, "Set_Par",
         [&](const tarvo32::NamedEntries& e) { e.Set_OrvelPar(static_cast<int16_t>(index), value, device); });
}

int32_t TTarvo::Get_Par(int32_t index) {
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    return Call(Timing::Fast, "Get_Par", [&](const tarvo32::NamedEntries& e) {
        return e.Get_OrvelPar(static_cast<int16_t>(index), device);
    });
}

bool TTarvo::Process_Status(int32_t number) {
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    return Call(Timing::Fast, "Process_Status", [&](const tarvo32::NamedEntries& e) {
               return e.Get_OrvelPar(static_cast<int16_t>(number - 100), device);
           }) == 1;
}

int32_t TTarvo::Set_Globaldelay(int32_t number, int32_t delay) {
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    return Call(Timing::Fast, "Set_Globaldelay", [&](const tarvo32::NamedEntries& e) {
        return e.Set_OrvelPar(static_cast<int16_t>(number - 90), delay, device);
    });
}

int32_t TTarvo::GetData(void* destination, int16_t type, int16_t number, int32_t start, int32_t count,
                        uint16_t device) {
    return Call(Timing::Data, "GetData", [&](const tarvo32::NamedEntries& e) {
        return e.Get_Data(destination, type, number, start, count, device);
    });
}

void TTarvo::GetData_Long(int16_t number, int32_t* destination, size_t length, int32_t start, int32_t count) {
    LoadDeviceLibrary();
    if (int64_t(count) > int64_t(length)) {
        ReportError(4000, "array is too small", "GetData_Long");
        return;
    }
    const uint16_t device = static_cast<uint16_t>(DeviceNo());
    Call(Timing::Data, "GetData_Long",
         [&](const tarvo32::NamedEntries& e) { e.Get_Data(destination, 2, number, start, count, device); });
}

void TTarvo::ScanDeviceNo(std::vector<std::string>& items) {
    LoadDeviceLibrary();
    if (!Entries().Get_Known_Deviceno) {
        ReportError(4001, "Error: old DLL", "ScanDeviceNo");
        return;
    }
    items.clear();
    int32_t count = 0;
    if (Entries().Get_Known_Deviceno(nullptr, &count) != 1 || count <= 0) return;
    std::vector<int16_t> numbers(size_t(count), 0);
    int32_t filled = count;
    if (Entries().Get_Known_Deviceno(numbers.data(), &filled) != 1) return;
    if (filled >= 0 && filled < count) numbers.resize(size_t(filled));
    std::vector<uint16_t> sorted(numbers.begin(), numbers.end());
    std::sort(sorted.begin(), sorted.end());
    for (uint16_t number : sorted) {
        char item[32];
        std::snprintf(item, sizeof item, "%2d%X", DeviceTyp(number), unsigned(number));
        items.emplace_back(item);
    }
}

int32_t TTarvo::DeviceTyp(int32_t number) {
    LoadDeviceLibrary();
    if (!Entries().TarvoGetConnectionTyp) {
        ReportError(4001, "Error: old DLL", "DeviceTyp");
        return -2;
    }
    return Entries().TarvoGetConnectionTyp(number);
}

void TTarvo::DeviceNoComboChange() {
    if (!combo_) return;
    int32_t number = 0;
    if (!TDeviceNoList::ItemDeviceNo(combo_->Text(), number)) number = 336;
    deviceNo_.store(number);
    if (OnDeviceNoChange) OnDeviceNoChange(*this);
}

void TTarvo::SelectDeviceNoInCombo() {
    if (!combo_) return;
    const std::string hex = HexUpper(static_cast<uint32_t>(DeviceNo()));
    const std::string current = combo_->Text();
    if (current.size() > 2 && current.substr(2, 10) == hex) return;
    const auto& items = combo_->Items();
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k].size() > 2 && items[k].substr(2, 10) == hex) {
            combo_->SetItemIndex(int(k));
            return;
        }
    int32_t number = 0;
    if (TDeviceNoList::ItemDeviceNo(current, number)) SetDeviceNo(number);
}

} // namespace fenrik
