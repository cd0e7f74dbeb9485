// The commands of the window that open the dialogs of ide/dialogs. Each one
// hands its dialog the current values, runs it and stores what OK returned;
// the dialogs themselves never touch the settings.
#include "child_frame.h"
#include "dialogs.h"
#include "frame_bars.h"
#include "gui_texts.h"
#include "gui_variant.h"
#include "ide_globals.h"
#include "main_frame_window.h"
#include "orvel_doc.h"
#include "orvel_view.h"
#include "output_pane.h"
#include "settings.h"
#include "trace_window.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QTabWidget>

// The parameter pane creates this window on the first request, so a call can bring it into being.
// Where only an existing window matters, ask HasDebugMessages first.
CDebugMeldungen* COrvelMainFrame::DebugMessages() {
    return m_leftPane->ParameterPane()->DebugMessages();
}

bool COrvelMainFrame::HasDebugMessages() const {
    return m_leftPane->ParameterPane()->HasDebugMessages();
}

// Current values go into a record for the dialog, OK copies the choices into the globals, and the
// profile is written from those globals. Signals and bar updates come last, so their receivers
// already see the new values.
void COrvelMainFrame::OnCompilerOptions() {
    if (IsBuildRunning()) return; // the build reads these
    COrvel2View* view = GetActiveSourceView();
    // The trace window is released and dismissed before the dialog runs, so it is gone after
    // Cancel as well.
    if (view && view->m_traceWindow) {
        view->m_traceWindow->ReleaseTraceData();
        view->m_traceWindow->Dismiss();
    }
    const CompilerSettings settings = CompilerSettings::Current();
    CompilerOptionsRecord r;
    r.processor = ProcessorNameOf(settings.processorCode, g_InterfaceT9Enabled);
    r.autostart = settings.autostart;
    r.deviceNumber = settings.deviceNumber;
    r.memory = settings.boardMemorySize;
    r.debugMode = settings.debugMode;
    r.sorel = settings.tarvoSorelFlag;
    // Reads as (view && optLevel != 0) ? 1 : 0; without an active source the dialog gets 0.
    r.optimisation = view && view->Settings().optLevel != 0 ? 1 : 0;
    r.bootMode = g_BootMode;
    r.systemModel = settings.systemModel;
    r.rememberDevice = g_RememberDeviceNumber;
    const GuiVariant& variant = CurrentGuiVariant();
    // The variant's hook runs after the common fields are filled, so it can replace them as well
    // as add its own.
    if (variant.fillCompilerOptions) variant.fillCompilerOptions(r);
    CCompilerOptions dialog;
    dialog.LoadSettings(r);
    if (dialog.DoModal() != QDialog::Accepted) {
        if (variant.compilerOptionsClosed) variant.compilerOptionsClosed(*this);
        return;
    }

    // Kept before the globals are overwritten; the comparisons near the end decide from them which
    // signals go out.
    const int oldDevice = g_DeviceNumber, oldCode = g_ProcessorCode;
    // An unknown name gives 0 and leaves both model and Sorel flag as they were. The flag follows
    // the model: 4000 gives 1, any other known model 0.
    if (const int model = SystemModelOf(dialog.m_systemName)) {
        g_SystemModel = model;
        g_TarvoSorelFlag = model == 4000 ? 1 : 0;
    }
    if (const int code = ProcessorCodeOfName(dialog.m_processorName)) g_ProcessorCode = code;
    g_DeviceNumber = DeviceNumberOfText(dialog.m_deviceText);
    // An index of -1 or one past the table keeps the present memory size.
    if (dialog.m_memoryChoice >= 0 && dialog.m_memoryChoice < static_cast<int>(kMemorySizes.size()))
        g_BoardMemorySize = kMemorySizes[dialog.m_memoryChoice].value;
    if (dialog.m_autostartChoice >= 0) g_Autostart = dialog.m_autostartChoice;
    // The choice index is the reverse of the stored flag: choice 0 is stored as 1, choice 1 as 0.
    // A negative index means no choice and keeps the old value; the next line works the same way.
    if (dialog.m_standardChoice >= 0) g_BootMode = dialog.m_standardChoice == 0 ? 1 : 0;
    if (dialog.m_rememberChoice >= 0) g_RememberDeviceNumber = dialog.m_rememberChoice == 0 ? 1 : 0;
    // Has to come before the profile is written, so that globals changed by the hook are saved
    // with the rest.
    if (variant.storeCompilerOptions) variant.storeCompilerOptions(*this, dialog);

    settings::Settings& p = settings::Profile();
    // The profile holds the processor's index from ProcessorSettingIndex, not the code itself.
    p.WriteInt("Prozessor", "Prozessor", ProcessorSettingIndex(g_ProcessorCode));
    p.WriteInt("Prozessor", "TarvoSystem", g_SystemModel);
    p.WriteInt("Prozessor", "TarvoSorel", g_TarvoSorelFlag);
    p.WriteString("Prozessor", "IBOARDSIZE", std::to_string(g_BoardMemorySize));
    p.WriteInt("Autostart", "Autostart", g_Autostart);
    p.WriteInt("Option", "Bootmode", g_BootMode);
    p.WriteInt("Option", "Remember_devicno", g_RememberDeviceNumber);
    p.WriteInt("Addressen", "Linkaddresse", g_DeviceNumber);

    // The windows that read the old device or family go.
    if (g_DeviceNumber != oldDevice) {
        // HasDebugMessages is tested first because DebugMessages would otherwise create a window
        // just to find it closed.
        if (HasDebugMessages() && DebugMessages()->IsOpen()) DebugMessages()->Close();
        emit deviceNumberChanged(oldDevice, g_DeviceNumber);
    }
    // Reduces a code to 1 for Sharc, 2 for Tiger and 0 for the rest. Changing between two Sharc
    // processors compares 1 with 1 and emits nothing; Sharc to Tiger compares 2 with 1 and emits.
    const auto family = [](int code) { return IsSharcCode(code) ? 1 : IsTigerCode(code) ? 2 : 0; };
    if (family(g_ProcessorCode) != family(oldCode)) emit processorFamilyChanged(oldCode, g_ProcessorCode);
    SwitchStatusBarLayout();
    if (view) view->UpdateProcessBar();
    UpdateCommandStates();
    if (variant.compilerOptionsClosed) variant.compilerOptionsClosed(*this);
}

// Edits a copy of the active source's process settings. The view's own settings are reached
// through the reference s and are handed to StoreProcessOptions only after OK.
void COrvelMainFrame::OnProcessOptions() {
    CChildFrame* frame = ActiveFrame();
    if (!frame || IsBuildRunning()) return;
    COrvel2View* view = frame->View();
    ProcessSettings& s = view->Settings();
    bool raised = false;
    ProcessOptionValues values = LoadProcessOptions(s, g_ProcessorCode, g_DebugMode, raised);
    bool ok = false;
    // Decides both which dialog opens and how the values are stored, so the same flag is passed to
    // StoreProcessOptions below.
    const bool transputer = IsTransputerCode(g_ProcessorCode);
    if (transputer) {
        CProcessOptionsT8 dialog(this);
        dialog.LoadSettings(values);
        ok = dialog.DoModal() == QDialog::Accepted;
        // The dialog lives only in this block, so its values are copied out before it is
        // destroyed.
        values = dialog.m_values;
    } else {
        CProzessoption dialog(g_SpecialUserMode ? 143 : 106, this);
        dialog.LoadSettings(values, raised);
        ok = dialog.DoModal() == QDialog::Accepted;
        values = dialog.m_values;
    }
    if (!ok) return;
    // Only a true result marks the document as modified; the bar and the caption are refreshed
    // after every OK.
    if (StoreProcessOptions(values, s, transputer)) frame->Document()->SetModifiedFlag(true);
    if (view == m_parameterView) FollowParameterWindow(view);
    view->UpdateProcessBar();
    frame->UpdateCaption();
}

// Most values are compared with their globals after OK, and only those that differ are stored and
// written. The colours hang on the dialog's own change flag, the directories on whether the driver
// directory is shown.
void COrvelMainFrame::OnSettings() {
    EditorProfile& profile = CurrentEditorProfile();
    CompilerSettings settings = CompilerSettings::Current();
    EditorSettingsRecord r;
    r.language = settings.languageEnglish;
    r.tabSize = g_TabSize;
    r.extDefaultName = g_ExtDefaultName;
    r.bootDirectory = g_BootLoaderDirectory;
    // Moving is possible because settings is a local copy; the comparison further down uses the
    // globals, not these emptied strings.
    r.includeDirectory = std::move(settings.includeDirectory);
    r.libraryDirectory = std::move(settings.libraryDirectory);
    const GuiVariant& variant = CurrentGuiVariant();
    // The variant may have no driver directory function. The flag tells the dialog whether to show
    // that field, and later whether the directories are written unconditionally.
    r.driverDirectoryShown = static_cast<bool>(variant.driverDirectory);
    if (r.driverDirectoryShown) r.driverDirectory = variant.driverDirectory();
    r.coloring = profile.colours.enabled;
    for (int i = 0; i < 10; ++i) {
        r.colors[i] = static_cast<int>(profile.colours.color[i]);
        r.bold[i] = profile.colours.bold[i];
        r.italic[i] = profile.colours.italic[i];
    }
    COptionsOrvel dialog(this);
    dialog.LoadSettings(r);
    if (dialog.DoModal() != QDialog::Accepted) return;
    const EditorSettingsRecord& v = dialog.m_values;
    settings::Settings& p = settings::Profile();
    // A negative language means none was chosen. The global is set before ApplyLanguage, which is
    // called without an argument.
    if (v.language >= 0 && v.language != g_LanguageEnglish) {
        g_LanguageEnglish = v.language;
        p.WriteInt("Option", "Language", v.language);
        ApplyLanguage();
    }
    if (v.extDefaultName != g_ExtDefaultName) {
        g_ExtDefaultName = v.extDefaultName;
        p.WriteInt("Option", "ExtDefaultName", v.extDefaultName);
    }
    if (v.tabSize != g_TabSize) {
        // The tab size is held in the global and in the editor profile; both must change together,
        // as the views get the profile at the end.
        g_TabSize = v.tabSize;
        profile.tabSize = v.tabSize;
        p.WriteInt("Option", "Tabesize", v.tabSize);
    }
    // One flag covers the whole colour page: a single changed colour rewrites Enabled and the ten
    // Color, Bold and Italic entries, 31 in all.
    if (dialog.m_changed) {
        profile.colours.enabled = v.coloring;
        g_SyntaxColoring = v.coloring;
        p.WriteInt("Color", "Enabled", v.coloring);
        for (int i = 0; i < 10; ++i) {
            const std::string n = std::to_string(i);
            profile.colours.color[i] = static_cast<uint32_t>(v.colors[i]);
            profile.colours.bold[i] = v.bold[i];
            profile.colours.italic[i] = v.italic[i];
            g_SyntaxColors[i] = v.colors[i];
            g_SyntaxBold[i] = v.bold[i];
            g_SyntaxItalic[i] = v.italic[i];
            p.WriteInt("Color", "Color" + n, v.colors[i]);
            p.WriteInt("Color", "Bold" + n, v.bold[i]);
            p.WriteInt("Color", "Italic" + n, v.italic[i]);
        }
    }
    // Pairs each dialog value with its global. The order must match keys below: index 0 is the
    // boot directory and "BTL", index 2 the library and "LIB".
    const std::pair<const std::string*, std::string*> dirs[] = {{&v.bootDirectory, &g_BootLoaderDirectory},
                                                                {&v.includeDirectory, &g_IncludeDirectory},
                                                                {&v.libraryDirectory, &g_LibraryDirectory}};
    const char* const keys[] = {"BTL", "INCLUDE", "LIB"};
    // With the driver directory all four are written on every OK.
    const bool always = v.driverDirectoryShown;
    for (int i = 0; i < 3; ++i) {
        // Compares the text as entered with the stored directory; DirectoryForProfile is applied
        // only to what gets stored.
        if (!always && *dirs[i].first == *dirs[i].second) continue;
        *dirs[i].second = DirectoryForProfile(*dirs[i].first);
        p.WriteString("Directory", keys[i], *dirs[i].second);
    }
    if (always && variant.setDriverDirectory) {
        const std::string drv = DirectoryForProfile(v.driverDirectory);
        variant.setDriverDirectory(drv);
        p.WriteString("Directory", "DRV", drv);
    }
    // Open views get the profile after every OK, even when no colour or tab size changed.
    for (CChildFrame* f : Frames())
        f->View()->ApplyProfile(profile);
}

void COrvelMainFrame::OnConnect() {
    CConnect_Net dialog;
    dialog.DoModal();
}

void COrvelMainFrame::OnClearData() {
    Clear_Array dialog;
    dialog.DoModal();
}

// Does nothing for processors outside the Sharc and Tiger families.
void COrvelMainFrame::OnClearProcess() {
    if (!IsSharcCode(g_ProcessorCode) && !IsTigerCode(g_ProcessorCode)) return;
    CClearProcess dialog;
    dialog.DoModal();
}

// The trace settings belong to the active view and are stored back only on OK; the command states
// are refreshed after Cancel too.
void COrvelMainFrame::OnTraceSetup() {
    COrvel2View* view = GetActiveSourceView();
    if (!view || IsBuildRunning()) return;
    TracingEnable dialog(this);
    dialog.LoadSettings(view->Trace());
    if (dialog.DoModal() == QDialog::Accepted) dialog.StoreSettings(view->Trace());
    UpdateCommandStates();
}

void COrvelMainFrame::OnShowDebugWindow() {
    if (!g_DebugMode) return;
    CDebugMeldungen* d = DebugMessages();
    if (!d->IsOpen()) d->Open(OutputPane());
    UpdateCommandStates();
}

// The dock is built on the first call and reused later. The signal is connected in the same block,
// since connecting on each call would refresh the pages several times per activation.
void COrvelMainFrame::OnShowResources() {
    if (!m_resourceDock) {
        m_resourceDock = new QDockWidget(QStringLiteral("Resources"), this);
        m_resourceDock->setObjectName(QStringLiteral("ResourceWindow"));
        auto* sheet = new QTabWidget(m_resourceDock);
        sheet->setObjectName(QStringLiteral("ResourceSheet"));
        m_resourceDock->setWidget(sheet);
        addDockWidget(Qt::RightDockWidgetArea, m_resourceDock);
        // Pages follow the sources.
        connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] { RefreshResourcePages(); });
    }
    RefreshResourcePages();
    m_resourceDock->show();
}

// Builds the wanted tab captions, one per open source and "Shared" at the end, and rebuilds the
// pages only if they differ from the tabs shown. The cast relies on OnShowResources having set a
// QTabWidget.
void COrvelMainFrame::RefreshResourcePages() {
    if (!m_resourceDock) return;
    auto* sheet = static_cast<QTabWidget*>(m_resourceDock->widget());
    // The "*" is removed from the titles, so "Demo *" and "Demo" give the same tab and editing a
    // source does not rebuild the pages.
    QStringList captions;
    for (CChildFrame* f : Frames())
        if (f->View()) captions << f->windowTitle().remove(QStringLiteral("*")).trimmed();
    captions << QStringLiteral("Shared");
    QStringList shown;
    for (int i = 0; i < sheet->count(); ++i)
        shown << sheet->tabText(i);
    // Activating another window usually changes no caption; returning here keeps the existing
    // pages and their state.
    if (shown == captions) return;
    while (sheet->count() > 0) {
        // removeTab only takes the page out of the widget and does not delete it, so the page is
        // deleted by hand.
        QWidget* page = sheet->widget(0);
        sheet->removeTab(0);
        delete page;
    }
    for (const QString& caption : captions) {
        auto* page = new CPropPageProc;
        page->SetCaptionAndTypePages(caption);
        sheet->addTab(page, caption);
    }
}
