#include "zentrel_window.h"

#include "dialog_logic.h"
#include "frame_bars.h"
#include "frame_globals.h"
#include "gui_variant.h"
#include "main_frame_window.h"
#include "mibo_channel.h"
#include "parameter_pane.h"
#include "zentrel_frame.h"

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
    QObject::connect(&bar, &CProcesseBar::delayEntered, &frame, [&frame, &bar](int p, int) {
        // Only a whole number goes out: "abc" is no delay of 0, "12x" no 12.
        QLineEdit* field = bar.DelayEdit(p);
        int32_t delay = 0;
        if (!IsMiboProcess(p) || !field || frame.IsBuildRunning() ||
            !ParseDialogInt(field->text().toStdString(), delay))
            return;
        ZentrelProcessCalls().setDelay(p, delay);
    });
}

void CyclicUpdateChanged(COrvelMainFrame&, bool on) {
    CZentrelParameterPane* pane = ZentrelParameterPane();
    if (!pane) return;
    if (on)
        pane->StartCyclicUpdate();
    else
        pane->EnableValueEdits(false);
    if (pane->enableRegisterFields) pane->enableRegisterFields(on);
}

} // namespace

void InstallZentrelWindow() {
    GuiVariant v;
    v.makeParameterContent = [](CParaDialogBar* pane) -> QWidget* { return new CZentrelParameterPane(pane); };
    v.connectProcessesWindow = ConnectProcessesWindow;
    v.cyclicUpdateChanged = CyclicUpdateChanged;
    v.frameProcessPoll = false; // the parameter pane's tick feeds the processes window
    v.makeExtension = [](COrvelMainFrame& frame) { return std::make_unique<CZentrelFrame>(frame); };
    SetGuiVariant(std::move(v));
}
