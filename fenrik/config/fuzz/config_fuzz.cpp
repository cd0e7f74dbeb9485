/*
 * Feeds arbitrary bytes through parse, load and save, then loads the saved text into a second
 * configuration and compares the two saved texts.
 */
#include "config_fuzz.h"

#include "configuration.h"
#include "ini_file.h"
#include "message_service.h"

#include <string>

namespace fenrik {

bool FuzzConfigurationOnce(const uint8_t* data, size_t size) {
    MessageRecorder quiet;
    ScopedMessageService scope(&quiet);
    IniFile ini;
    ini.Parse(std::string(reinterpret_cast<const char*>(data), size));
    TConfiguration first;
    // The first byte's lowest bit picks the separator; size is tested first, since an empty input
    // may come with a null pointer.
    first.FormatSettings.DecimalSeparator = size > 0 && data[0] & 1 ? ',' : '.';
    first.LoadFromIni(ini, true);
    const std::string saved = first.SaveText(false);
    IniFile again;
    again.Parse(saved);
    TConfiguration second;
    second.FormatSettings = first.FormatSettings;
    second.LoadFromIni(again, true);
    return second.SaveText(false) == saved;
}

} // namespace fenrik
