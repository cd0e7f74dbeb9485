#include "setup_negotiation.h"

#include "common_methods.h"
#include "message_service.h"
#include "tarvo.h"

#include <vector>

namespace fenrik {

namespace {

struct CatalogueRow {
    int32_t moduleClass, moduleType;
    const char *name, *description, *revision;
    int32_t channels;
};

constexpr CatalogueRow kCatalogue[] = {
    {0, 1, "DIO 32", "Digital in- and output", "A", 32},
    {0, 2, "OPT 16", "Optically decoupled digital inputs", "A", 16},
    {0, 10, "DIO 32", "Digital in- and outputs", "B", 32},
    {0, 11, "CO 4D", "Incremental and up/down counter, PWM analysis, SSI decoder, 32 bit", "A", 4},
    {0, 12, "CO 4T", "Incremental and up/down counter, PWM analysis, SSI decoder, 32 bit", "A", 4},
    {0, 13, "CO 4I",
     "Incremental and up/down counter, PWM analysis, SSI decoder, 32 bit, optically decoupled", "A", 4},
    {0, 14, "CNT 16/32", "Incremental counter, 32 bit", "B", 16},
    {0, 15, "OPT 16", "Optically decoupled digital inputs", "B", 16},
    {0, 16, "CNT 16/32I", "Incremental counter, 32 bit, optically decoupled", "A", 16},
    {0, 20, "COM 01", "-", "A", 0},
    {0, 21, "Storage", "Removable mass storage", "A", 0},
    {0, 22, "TAKT", "-", "A", 0},
    {0, 23, "DIO IKV", "Businterface for IK400V", "A", 32},
    {0, 31, "CNT...", "Counter", "A", 0},
    {0, 32, "COMP 16", "Comparator inputs", "A", 16},
    {0, 33, "REL 16", "Relay outputs", "A", 16},
    {0, 34, "TRA 16", "Transistor outputs", "A", 16},
    {0, 37, "OPT 32", "Optically decoupled digital inputs", "A", 32},
    {0, 62, "SPEC.", "Custom module", "-", 0},
    {0, 63, "PWM", "PWM synthesis", "A", 4},
    {0, 101, "PWM 4", "PWM synthesis", "A", 4},
    {0, 102, "PWM 4-I", "PWM Synthesis, optically decoupled", "A", 4},
    {0, 103, "CNT VR4", "Up/Down counter, 32 bit", "A", 4},
    {0, 104, "CNT VR4-I", "Up/Down counter, 32 bit, optically decoupled", "A", 4},
    {0, 105, "CNT PW4", "PWM analysis, 32 bit", "A", 4},
    {0, 106, "CNT  PW4-I", "PWM analysis, 32 bit, optically decoupled", "A", 4},
    {0, 107, "CNT 16/16", "Incremental counter, 16 bit", "A", 16},
    {0, 108, "CNT 16/16-I", "Incremental counter, 16 bit, optically decoupled", "A", 16},
    {0, 109, "CNT 8/32", "Incremental counter, 32 bit", "A", 8},
    {0, 110, "CNT 8/32-I", "Incremental counter, 32 bit, optically decoupled", "A", 8},
    {0, 111, "CNT VR2PW2", "Incremental and up/down counter, 32 bit", "A", 4},
    {0, 112, "CNT VR2PW2-I", "Incremental and up/down-counter, 32 bit, optically decoupled", "A", 4},
    {0, 113, "CNT 8/32L", "Incremental counter, 32 bit, latch", "A", 8},
    {0, 114, "CNT 8/32L-I", "Incremental counter, 32 bit, latc, optically decoupled", "A", 8},
    {0, 115, "CNT VR4L", "Up/Down counter, 32 bit, latch", "A", 4},
    {0, 116, "CNT VR4L-I", "Up/Down counter, 32 bit, latch, optically decoupled", "A", 4},
    {11, 1, "DIO 32", "DIGITAL I/O", "C", 32},
    {11, 4096, "AIN F4/18", "Analog", "A", 4},
    {11, 4097, "AIN F8/18", "Analog", "A", 8},
    {11, 4098, "AIN 8/18", "Analog", "A", 8},
    {11, 4099, "AIN 32/18", "Analog", "A", 32},
    {11, 4100, "AIN F4/14", "Analog", "A", 4},
    {11, 4101, "AIN F8/14", "Analog", "A", 8},
    {64, 1, "AIN 12", "12-BIT ADC", "A", 0},
    {64, 2, "AIN 8/16", "16-BIT ADC", "A", 8},
    {64, 3, "?", "12-BIT ADC", "A", 0},
    {64, 4, "AIN F12", "FAST 12-BIT ADC", "A", 0},
    {64, 5, "AIN F16", "FAST 16-BIT ADC", "A", 8},
    {64, 7, "AIN F8/16 200kHz", "FAST 16-BIT ADC", "A", 8},
    {64, 8, "AIN 8/12", "12-BIT ADC", "B", 8},
    {64, 9, "AIN 8/16", "16-BIT ADC", "B", 8},
    {64, 10, "AIN 32/12", "12-BIT ADC", "B", 16},
    {64, 11, "AIN 32/16", "16-BIT ADC", "B", 16},
    {64, 15, "AIN F4/14", "FAST 14-BIT ADC", "B", 4},
    {64, 16, "AIN F8/14", "FAST 14-BIT ADC", "B", 8},
    {64, 18, "AINFx Spez.", "UNKNOWN", "A", 0},
    {64, 21, "AIN 8/14", "14-BIT ADC", "A", 8},
    {64, 22, "AIN 8/16", "16-BIT ADC", "C", 8},
    {64, 23, "AIN 32/14", "14-BIT ADC", "A", 16},
    {64, 24, "AIN 32/16", "16-BIT ADC", "C", 16},
    {64, 62, "SPEC.", "Custom module", "-", 0},
    {64, 100, "AIN 8/12", "12-BIT ADC", "A", 8},
    {64, 101, "AIN 32/12", "12-BIT ADC", "A", 16},
    {64, 102, "AIN F4/12", "FAST 12-BIT ADC", "A", 4},
    {64, 103, "AIN F8/12", "FAST 12-BIT ADC", "A", 8},
    {64, 104, "AIN F4/16", "16-BIT ADC", "A", 4},
    {64, 105, "AIN F8/16", "16-BIT ADC", "A", 8},
};

Channel ScannedChannel(const ModInfo& info, int32_t address, int32_t j, int32_t index, int32_t pack) {
    Channel c;
    c.Active = true;
    c.Name = info.Kind + " " + std::to_string(address) + " Ch " + std::to_string(j + 1) + " (" +
             info.Description + ")";
    c.Index = index;
    c.Pack = pack;
    c.DigitOffset = -32768;
    c.Gain = 0.00030517578125;
    c.Offset = 0;
    c.AnalogGain = 1;
    c.Unit = "V";
    c.Store = true;
    // The words are packed integers: read them as such.
    c.TransType = 1;
    c.RecordFormat = "0.0000";
    return c;
}

} // namespace

void GetModInfo(int32_t moduleClass, int32_t moduleType, ModInfo& info) {
    info.Channels = 0;
    switch (moduleClass) {
    case 0:
        info.Kind = "DIO";
        break;
    case 11:
        info.Kind = "VEDRA2";
        break;
    case 64:
        info.Kind = "ADC";
        break;
    case 128:
        info.Kind = "DA";
        return;
    case 192:
        info.Kind = "EXT";
        return;
    default:
        return;
    }
    for (const CatalogueRow& row : kCatalogue)
        if (row.moduleClass == moduleClass && row.moduleType == moduleType) {
            info.Name = row.name;
            info.Description = row.description;
            info.Revision = row.revision;
            info.Channels = row.channels;
            return;
        }
    info.Name = "-";
    info.Description = "Unknown";
    info.Revision = "-";
    info.Channels = 0;
}

void GetConfig(TChannelArray& channels) {
    channels.clear();
    const std::string cpu = GConfiguration.Process.CPU;
    if (!TarvoBoot(0, cpu, false)) return;
    std::string letter;
    TarvoSystemToFileChar(cpu, letter);
    if (!TarvoLoadProcess(0, "auto/vedra_scan.t" + letter + "1", cpu, false)) return;
    if (!TarvoStartProcess(0, 1)) return;
    bool done = false;
    for (int poll = 0; poll < 20 && !done; ++poll) {
        SleepMs(100);
        done = GTarvo->Get_Par(1) == 2;
    }
    if (!done) return;
    std::vector<int32_t> unused1(3), address(16), moduleClass(16), moduleType(16), unused5(5);
    GTarvo->GetData_Long(1, unused1, 1, 3);
    GTarvo->GetData_Long(2, address, 1, 16);
    GTarvo->GetData_Long(3, moduleClass, 1, 16);
    GTarvo->GetData_Long(4, moduleType, 1, 16);
    GTarvo->GetData_Long(5, unused5, 1, 5);
    if (!TarvoBoot(0, cpu, false)) return;

    int32_t index = 1;
    for (int slot = 0; slot < 16; ++slot) {
        if (address[size_t(slot)] < 0) continue;
        const int32_t c = moduleClass[size_t(slot)];
        ModInfo info;
        if (c == 64 || c == 11) {
            GetModInfo(c, moduleType[size_t(slot)], info);
            // Two channels share one word: lower half first, then the upper.
            int32_t pack = 2;
            for (int32_t j = 0; j < info.Channels; ++j) {
                channels.push_back(ScannedChannel(info, address[size_t(slot)], j, index, pack));
                if (j % 2 == 0) {
                    pack = 1;
                } else {
                    pack = 2;
                    ++index;
                }
            }
        } else if (c == 0) {
            GetModInfo(c, moduleType[size_t(slot)], info);
            for (int32_t j = 0; j < info.Channels; ++j)
                channels.push_back(ScannedChannel(info, address[size_t(slot)], j, index++, 0));
        }
    }
}

} // namespace fenrik
