#include "zentrel_window.h"

#include "dialogs.h"
#include "frame_bars.h"
#include "frame_globals.h"
#include "gui_variant.h"
#include "ide_globals.h"
#include "main_frame_window.h"
#include "mibo_channel.h"
#include "parameter_pane.h"
#include "port.h"
#include "settings.h"
#include "zentrel_device.h"
#include "zentrel_frame.h"
#include "zentrel_startup.h"

#include <QLineEdit>

MiboProcessCalls& ZentrelProcessCalls() {
    static MiboProcessCalls calls{StartMiboProcess, StopMiboProcess, SetMiboProcessDelay};
    return calls;
}

namespace {

void ConnectProcessesWindow(COrvelMainFrame& frame, CProcesseBar& bar) {
    // The results are not looked at: the next poll shows what the co-processor did.
    QObject::connect(&bar, &CProcesseBar::startRequested, &frame, [&frame](int p) {
        if (IsMiboProcess(p) && !frame.IsBuildRunning()) ZentrelProcessCalls().start(p);
    });
    QObject::connect(&bar, &CProcesseBar::stopRequested, &frame, [&frame](int p) {
        if (IsMiboProcess(p) && !frame.IsBuildRunning()) ZentrelProcessCalls().stop(p);
    });
    QObject::connect(&bar, &CProcesseBar::delayEntered, &frame, [&frame, &bar](int p, int delay) {
        // The leading digits are the delay ("77xyz" is 77); a text without
        // any is no delay of 0: it goes nowhere and the old delay shows again.
        QLineEdit* field = bar.DelayEdit(p);
        if (!IsMiboProcess(p) || !field || frame.IsBuildRunning()) return;
        size_t digits = 0;
        port::StrToL32(field->text().toStdString(), 10, &digits);
        if (digits == 0) {
            bar.ShowDelayAgain(p);
            return;
        }
        ZentrelProcessCalls().setDelay(p, delay);
    });
}

void CyclicUpdateChanged(COrvelMainFrame&, bool on) {
    CZentrelParameterPane* pane = ZentrelParameterPane();
    if (!pane) return;
    if (on) {
        CheckMiboDevice(); // reports nothing; a silent device stops the poll itself
        pane->StartCyclicUpdate();
    } else {
        pane->EnableValueEdits(false);
    }
    if (pane->enableRegisterFields) pane->enableRegisterFields(on);
}

void FillCompilerOptions(CompilerOptionsRecord& r) {
    r.mibo = true;
    r.cardId = g_MiboCardId;
    r.processorId = g_MiboProcessorId;
    r.hostSystem = g_MiboHostSystem;
}

void StoreCompilerOptions(COrvelMainFrame& frame, const CCompilerOptions& dialog) {
    g_MiboCardId = dialog.m_cardId;
    g_MiboProcessorId = dialog.m_processorId;
    // Boot loads the driver of the host chosen now, not of the one at start-up.
    g_MiboHostSystem = dialog.m_hostSystem;
    // The channel's device; the core cannot see the window's.
    g_MiboDeviceNumber = g_DeviceNumber;
    settings::Settings& p = settings::Profile();
    p.WriteInt("Addressen", "CardId", dialog.m_cardId);
    p.WriteInt("Addressen", "prozessor_id", dialog.m_processorId);
    p.WriteString("Prozessor", "HOST", dialog.m_hostSystem);
    p.WriteInt("Option", "Opti_Compil", g_OptimizeOption);
    if (g_DeviceNumber == 0 && g_CyclicUpdate) frame.OnCyclicUpdate();
}

} // namespace

void InstallZentrelWindow() {
    GuiVariant v;
    v.makeParameterContent = [](CParaDialogBar* pane) -> QWidget* { return new CZentrelParameterPane(pane); };
    v.connectProcessesWindow = ConnectProcessesWindow;
    v.cyclicUpdateChanged = CyclicUpdateChanged;
    // The colours of a Parameter Scan belong to the source it scanned.
    v.documentLoaded = [](COrvelMainFrame&) {
        if (CZentrelParameterPane* pane = ZentrelParameterPane()) pane->ClearParameterColours();
    };
    v.fillCompilerOptions = FillCompilerOptions;
    v.storeCompilerOptions = StoreCompilerOptions;
    v.compilerOptionsClosed = [](COrvelMainFrame&) {
        if (g_DeviceNumber != 0 && g_CyclicUpdate) CheckMiboDevice();
    };
    v.driverDirectory = [] { return g_DriverDirectory; };
    v.setDriverDirectory = [](const std::string& d) { g_DriverDirectory = d; };
    v.frameProcessPoll = false; // the parameter pane's tick feeds the processes window
    v.makeExtension = [](COrvelMainFrame& frame) { return std::make_unique<CZentrelFrame>(frame); };
    SetGuiVariant(std::move(v));
}
