// What a variant's window does in place of the shared one: the parameter
// pane's content, the wiring of the processes window and the answer to the
// cyclic-update toggle. Empty hooks keep the shared behaviour.
#pragma once

#include "frame_extension.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;
class COrvelMainFrame;
class CParaDialogBar;
class CProcesseBar;
class CCompilerOptions;
struct CompilerOptionsRecord;

struct GuiVariant {
    // Made once into the parameter pane, in place of the device's table.
    std::function<QWidget*(CParaDialogBar* pane)> makeParameterContent;
    // A processes window was opened: its buttons and delay fields.
    std::function<void(COrvelMainFrame& frame, CProcesseBar& bar)> connectProcessesWindow;
    // A source document was loaded into a new window.
    std::function<void(COrvelMainFrame& frame)> documentLoaded;
    // After the "Cyclic Update" toggle switched.
    std::function<void(COrvelMainFrame& frame, bool on)> cyclicUpdateChanged;
    // Compiler options: what the variant adds to the dialog, and takes from
    // it on OK (before the shared settings are written).
    std::function<void(CompilerOptionsRecord& record)> fillCompilerOptions;
    std::function<void(COrvelMainFrame& frame, const CCompilerOptions& dialog)> storeCompilerOptions;
    // After the dialog closed, with OK or Cancel.
    std::function<void(COrvelMainFrame& frame)> compilerOptionsClosed;
    // Settings: a fourth directory; with it all four are written on every OK.
    std::function<std::string()> driverDirectory;
    std::function<void(const std::string& directory)> setDriverDirectory;
    // The frame asks the device for the process states itself.
    bool frameProcessPoll = true;
    // Made once the frame's menus and bars exist: the variant's own commands.
    std::function<std::unique_ptr<CFrameExtension>(COrvelMainFrame& frame)> makeExtension;
};

const GuiVariant& CurrentGuiVariant();
// Before the main frame is made.
void SetGuiVariant(GuiVariant variant);
