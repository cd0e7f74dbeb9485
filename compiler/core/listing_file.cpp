#include "listing_file.h"

#include "build_settings.h"
#include "diagnostics.h"
#include "port.h"

namespace {

bool Warn(const BuildContext& context, const std::string& path, bool ok, const std::string& why) {
    if (!ok) DiagnosticsOf(context).ReportCompileWarning(why, "", path, -1);
    return ok;
}

} // namespace

bool WriteListingFile(const BuildContext& context, const std::string& path, std::string_view bytes) {
    std::string why;
    return Warn(context, path, port::ReplaceFileBytes(path, bytes, &why, port::LinkMode::Replace), why);
}

bool WriteListingLines(const BuildContext& context, const std::string& path,
                       const std::vector<std::string>& lines, std::string_view end) {
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + end.size();
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += end;
    }
    return WriteListingFile(context, path, text);
}
