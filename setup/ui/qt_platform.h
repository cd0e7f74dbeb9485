// The Linux platform with the launcher's own windows: message boxes, the
// text viewer in place of Notepad, and the search of top-level windows,
// which can only see the launcher's own.
#pragma once

#include "installer.h"

#include <QPlainTextEdit>

namespace setup {

// "notepad.exe <path>": a read-only view of a text file.
class TextViewer : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextViewer(const QString& path);
};

class QtPlatform : public installer::LinuxPlatform {
public:
    bool StartProcess(std::string_view cmdLine, pid_t& pid) override;
    bool OpenDocument(std::string_view path) override;
    int MessageBox(std::string_view text, std::string_view caption, unsigned flags) override;
    std::optional<installer::WindowId> FindWindow(std::string_view title) override;
    void ShowNormal(installer::WindowId window) override;
    void BringToTop(installer::WindowId window) override;
    void ClickTopLeft(installer::WindowId window) override;
    void Destroy(installer::WindowId window) override;
};

} // namespace setup
