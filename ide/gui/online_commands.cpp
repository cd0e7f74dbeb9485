// The frame's commands of the online windows: Parameter, Timing Information,
// the timing analyser switch and the local-variable bar.
#include "main_frame_window.h"

#include "frame_bars.h"
#include "ide_globals.h"
#include "ide_variant.h"
#include "local_bar.h"
#include "orvel_doc.h"
#include "orvel_view.h"
#include "parameter_rows.h"
#include "parameter_window.h"
#include "timing_window.h"

#include <QAction>
#include <QMenu>

void COrvelMainFrame::CreateOnlineCommands(QMenu* view, QMenu* debug) {
    g_ParameterDialog = new CParameter;
    g_TimingInfoDialog = new CTimingInfo;
    // Tool windows of the frame: a click into the editor leaves them above it.
    for (QWidget* w : {static_cast<QWidget*>(g_ParameterDialog), static_cast<QWidget*>(g_TimingInfoDialog)})
        w->setParent(this, (w->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    // The device's parameter window and the local variables are no
    // co-processor's: the variant without the debug commands has neither.
    const bool shown = CurrentIdeVariant().debugCommands;
    view->addAction("P&arameter", this,
                    [this] {
                        if (COrvel2View* v = GetActiveSourceView()) ShowParameterWindow(v);
                    })
        ->setVisible(shown);
    view->addAction("Show &local varialbes", this,
                    [this] {
                        if (!m_localBar) {
                            m_localBar = new CDebugLovalVars(this);
                            addDockWidget(Qt::RightDockWidgetArea, m_localBar);
                        }
                        m_localBar->show();
                        UpdateOnlineCommands();
                    })
        ->setVisible(shown);
    m_timingAnalyserAction =
        debug->addAction("&Enable Timing Analyser", this, [] { g_TimingAnalyser = !g_TimingAnalyser; });
    m_timingAnalyserAction->setCheckable(true);
    m_timingInfoAction =
        debug->addAction("&Show Timing Information", this, [] { g_TimingInfoDialog->CreateWithToolTips(); });
    // "Compiler...": the timing window read the old device; the parameter
    // window of the other family has another layout, so it opens afresh.
    connect(this, &COrvelMainFrame::deviceNumberChanged, this, [] {
        if (g_TimingInfoDialog->IsOpen()) g_TimingInfoDialog->Close();
    });
    connect(this, &COrvelMainFrame::processorFamilyChanged, this, [this] {
        if (!g_ParameterDialog->IsCreated()) return;
        g_ParameterDialog->Dismiss();
        if (COrvel2View* v = m_parameterView ? m_parameterView.data() : GetActiveSourceView())
            ShowParameterWindow(v);
    });
}

void COrvelMainFrame::ShowParameterWindow(COrvel2View* v) {
    // The window writes the delay back into the view it is bound to: a view
    // that goes is released first. Only the bound view's connection lives
    // (its QPointer is already null when it signals).
    if (m_parameterView != v) {
        disconnect(m_parameterViewGone);
        m_parameterViewGone =
            connect(v, &QObject::destroyed, g_ParameterDialog, [] { g_ParameterDialog->ReleaseView(); });
    }
    m_parameterView = v;
    g_ParameterWindowOpen = 1;
    ProcessSettings& s = v->Settings();
    g_ParameterDialog->ShowForProcess(s.processNumber, &s.delay, g_ProcessorCode, s.priority,
                                      [v] { v->UpdateProcessBar(); });
}

void COrvelMainFrame::FollowParameterWindow(COrvel2View* v) {
    if (v && g_ParameterWindowOpen && g_ParameterDialog && g_ParameterDialog->IsCreated())
        ShowParameterWindow(v);
}

void COrvelMainFrame::UpdateOnlineCommands() {
    if (!m_timingInfoAction) return;
    m_timingAnalyserAction->setChecked(g_TimingAnalyser != 0);
    m_timingInfoAction->setEnabled(g_TimingAnalyser != 0 && g_TimingInfoDialog &&
                                   !g_TimingInfoDialog->IsOpen());
    COrvel2View* active = GetActiveSourceView();
    const std::string path = active ? active->GetDocument()->GetPathName() : std::string();
    if (path != m_colouredPath) {
        m_colouredPath = path;
        const ProcessSettings& s = active ? active->Settings() : ProcessSettings{};
        const int level = g_OptimizeOption && !g_DebugMode ? s.optLevel : 0;
        if (CParameterRows* rows = m_leftPane->ParameterPane()->Rows()) rows->ColourUsedRows(path, level);
    }
    if (!m_localBar) return;
    // The bar reads the focused view's last compile; it keeps a copy, as the
    // view may close between two polls.
    COrvel2View* v = GetActiveSourceView();
    if (!v || !v->m_localVariablesValid) {
        m_localBar->SetView(nullptr);
        return;
    }
    const bool renewed = !m_localBar->View() || m_localSymbols != v->m_symbolMap;
    if (renewed) m_localSymbols = v->m_symbolMap;
    m_localSource = {v->Settings().processNumber, g_ProcessorCode, &m_localSymbols, v->m_localAreaWords};
    m_localBar->SetView(&m_localSource);
    // Another view or a new compile: the typed name may have moved.
    if (renewed) m_localBar->Renew();
}

bool COrvelMainFrame::LocalBarShown() const {
    return m_localBar && !m_localBar->isHidden();
}

void COrvelMainFrame::SetOnlinePolling(bool on) {
    if (g_ParameterDialog) g_ParameterDialog->Logic().m_PollingEnabled = on ? 1 : 0;
    if (on) m_colouredPath.assign(1, '\n'); // a build may have changed the source: colour again
}

void COrvelMainFrame::DestroyOnlineWindows() {
    delete g_ParameterDialog;
    g_ParameterDialog = nullptr;
    delete g_TimingInfoDialog;
    g_TimingInfoDialog = nullptr;
}
