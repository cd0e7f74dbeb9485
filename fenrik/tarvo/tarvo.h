// TTarvo: Fenrik's only road to the hardware. Loads libtarvo32.so at run
// time, binds its entries by name and turns every library error into an
// error report (code, text, event and, by default, a TETarvo exception).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fenrik {

// Processor family of the device, in this order.
enum class TTarvoSystem { T200, T400, T450, T800, ADSP, ADSP_T10, ADSP_T11 };

// The component's error: message as shown, plus code, text and function.
class TETarvo : public std::runtime_error {
public:
    TETarvo(const std::string& message, int32_t code, std::string text, std::string function)
        : std::runtime_error(message), code_(code), text_(std::move(text)), function_(std::move(function)) {}
    explicit TETarvo(const std::string& message) : std::runtime_error(message) {}
    int32_t Code() const { return code_; }
    const std::string& Text() const { return text_; }
    const std::string& Function() const { return function_; }

private:
    int32_t code_ = 0;
    std::string text_, function_;
};

// "Tarvo-error No: %d  \r\"%s\"\rin Function \"%s\"".
std::string FormatTarvoError(int32_t code, const std::string& text, const std::string& function);
// Text of a library error code when the library has none of its own.
std::string BuiltInErrorText(int32_t code);

// The device selector without a window: items "%2d%X" (connection type,
// device number) and a selection. A view (QComboBox) mirrors it through the
// two change callbacks and reports the user's pick with UserSelect.
class TTarvo;
class TDeviceNoList {
public:
    TDeviceNoList() = default;
    TDeviceNoList(const TDeviceNoList&) = delete;
    TDeviceNoList& operator=(const TDeviceNoList&) = delete;
    // Unbinds itself from the component it is bound to.
    ~TDeviceNoList();
    const std::vector<std::string>& Items() const { return items_; }
    int ItemIndex() const { return index_; }
    std::string Text() const;
    void SetItems(std::vector<std::string> items);
    // -1 clears the selection; an index out of range is ignored.
    void SetItemIndex(int index);
    // The user picked an item: select it, then the change handler.
    void UserSelect(int index);

    std::function<void()> OnItemsChanged;     // for the view
    std::function<void()> OnSelectionChanged; // for the view
    std::function<void()> OnChange;           // the user's pick; installed by TTarvo

    // The device number an item shows ("$" + characters 3.. as hexadecimal).
    static bool ItemDeviceNo(const std::string& item, int32_t& number);

private:
    friend class TTarvo;
    std::vector<std::string> items_;
    int index_ = -1;
    TTarvo* owner_ = nullptr;
};

// How an item of the device list is drawn: image of the connection type
// (-1 none) and the x offset of the number text from the item's left edge.
struct DeviceItemDraw {
    int image = -1;
    int textLeft = 38;
    std::string text;
};
DeviceItemDraw DrawDeviceNoItem(const std::string& item);
// Resource names of the connection-type images, index 0..3.
extern const char* const kDeviceImageNames[4];

class TTarvo {
public:
    TTarvo();
    TTarvo(const TTarvo&) = delete;
    TTarvo& operator=(const TTarvo&) = delete;
    ~TTarvo();

    // Properties. DeviceNo, Raise_Exception and Show_Errors may be read by
    // the transfer thread while the main thread owns them.
    int32_t DeviceNo() const { return deviceNo_.load(); }
    void SetDeviceNo(int32_t value);
    std::atomic<bool> Show_Errors{true};
    std::atomic<bool> Raise_Exception{true};
    std::atomic<TTarvoSystem> TarvoSystem{TTarvoSystem::ADSP};
    std::function<void(TTarvo&, const std::string& functionName, int32_t code)> OnErrorOccur;
    std::function<void(TTarvo&)> OnDeviceNoChange;
    TDeviceNoList* DeviceNoComboBox() const { return combo_; }
    void SetDeviceNoComboBox(TDeviceNoList* value);
    bool LearnTiming() const { return learnTiming_; }
    void SetLearnTiming(bool value);
    std::vector<int32_t> FastTimes() const;
    std::vector<int32_t> DataTimes() const;

    // The last reported error of the calling thread.
    int32_t LastErrorCode() const;
    std::string LastErrorText() const;

    // Device operations.
    void Boot(const std::string& bootFile);
    void BootTarvoSystem();
    int32_t Test_Version();
    void Processor_Type(std::string& name);
    int32_t Workload();
    void Load_Process(const std::string& processFile);
    void Start_Process(int32_t number);
    void Stop_Process(int32_t number);
    void Set_Par(int32_t index, int32_t value);
    int32_t Get_Par(int32_t index);
    bool Process_Status(int32_t number);
    int32_t Set_Globaldelay(int32_t number, int32_t delay);
    int32_t GetData(void* destination, int16_t type, int16_t number, int32_t start, int32_t count,
                    uint16_t device);
    void GetData_Long(int16_t number, int32_t* destination, size_t length, int32_t start, int32_t count);
    void GetData_Long(int16_t number, std::vector<int32_t>& destination, int32_t start, int32_t count) {
        GetData_Long(number, destination.data(), destination.size(), start, count);
    }
    void ScanDeviceNo(std::vector<std::string>& items);
    int32_t DeviceTyp(int32_t number);

    // Combo box upkeep.
    void DeviceNoComboChange();
    void SelectDeviceNoInCombo();

    void ReportError(int32_t code, const std::string& text, const std::string& functionName);
    void CheckError(const std::string& functionName);

    // Raise_Exception off for the calling thread only, while the scope lives
    // (the program start tests the device without an exception).
    class QuietScope {
    public:
        QuietScope();
        ~QuietScope();
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;
    };

    // Binding. The file is libtarvo32.so as tarvo32::LibraryPath() finds it
    // unless set here; setting it (or hiding entries, for tests) unbinds.
    static void SetLibraryFile(const std::string& path);
    static void HideEntriesForTest(std::set<std::string> names);
    static void LoadDeviceLibrary();

private:
    friend class TDeviceNoList;
    enum class Timing { None, Fast, Data };
    template <typename F> auto Call(Timing timing, const char* functionName, F&& call);
    void Learn(Timing timing, int64_t startNs);

    std::atomic<int32_t> deviceNo_{-1};
    TDeviceNoList* combo_ = nullptr;
    std::atomic<bool> learnTiming_{false};
    mutable std::mutex timesMutex_;
    std::vector<int32_t> fastTimes_, dataTimes_;
};

// The main window's instance, set at program start.
extern TTarvo* GTarvo;

// A processor family: its name in the configuration, the letter of its
// process files, its boot file and the code TarvoProzessorTyp answers.
struct TarvoSystemInfo {
    TTarvoSystem system;
    const char* name;
    char letter;
    const char* bootFile;
    int32_t processorCode;
};
const TarvoSystemInfo& SystemInfo(TTarvoSystem system);
// Null for a name or letter of no family.
const TarvoSystemInfo* FindSystemByName(const std::string& name);
const TarvoSystemInfo* FindSystemByLetter(char letter);

} // namespace fenrik
