// The Orvel main window: MDI area with the source windows, toolbar, main
// dialog bar, left pane, output pane and status bar. It is the frame the
// compilers report to while it lives (SetMainFrame).
#pragma once

#include "build_output.h"
#include "compiler_registry.h"
#include "local_variables.h"
#include "project_file.h"
#include "recent_files.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class CChildFrame;
class CMDILeftToolBar;
class CMyDialogBar;
class COrvel2View;
class COutputPane;
class CBuildRunner;

class COrvelMainFrame : public QMainWindow, public BuildOutput {
    Q_OBJECT
public:
    explicit COrvelMainFrame(QWidget* parent = nullptr);
    ~COrvelMainFrame() override;

    // Documents.
    CChildFrame* NewDocument();
    // Opens a source (or a project for .RUV); an open file is activated.
    // nullptr when it failed (the message was shown).
    CChildFrame* OpenDocumentFile(const QString& path);
    CChildFrame* FindFrame(const std::string& path) const;
    CChildFrame* ActiveFrame() const;
    COrvel2View* GetActiveSourceView() const;
    QList<CChildFrame*> Frames() const;
    void MaximizeActiveChild();

    // Projects (.RUV).
    bool OpenProject(const QString& path);
    bool SaveProject(const QString& path);
    void CloseProject();
    void OnOpenProject();
    // An empty project in place of the open one; Save Project names it.
    void NewProject();
    // Save Project (under its own name when it has one) and Save Project As.
    bool SaveProjectAs(bool askName);
    // Saves every modified document of the project.
    void SaveProjectFiles();
    COrvel2Projekt* Project() const { return m_project.get(); }
    void AddActiveToProject();

    CRecentFileList& RecentFiles() { return m_recent; }
    CRecentFileList& RecentProjects() { return m_recentProjects; }
    void LoadRecentFileList();
    // False when the profile did not take the lists.
    bool SaveRecentFileList() const;

    // Bars and panes.
    COutputPane* OutputPane() const { return m_output; }
    CMDILeftToolBar* LeftPane() const { return m_leftPane; }
    CMyDialogBar* DialogBar() const { return m_dialogBar; }
    QMdiArea* MdiArea() const { return m_mdi; }
    QLabel* CaretPane() const { return m_caretPane; }
    void SwitchStatusBarLayout();
    // Workload and memory panes from g_DeviceWorkload and g_DeviceMemoryValues.
    void RefreshDevicePanes();
    void ShowStatusText(const QString& text);

    // Output pane. Safe from the build thread: text is queued to the window.
    void AppendPaneText(const QString& text);
    void ClearOutputPane();
    // Opens the file of a message (its bytes) and puts the caret on its line.
    bool GoToMessage(const QByteArray& file, int compilerLine);

    // Commands.
    void OnFileNew() { NewDocument(); }
    void OnFileOpen();
    bool OnFileSave() { return SaveActive(false); }
    // Reads anew every unmodified document whose file changed on disk (when
    // the window becomes active again).
    void ReloadChangedDocuments();
    // Tells of a modified document's changed file, or of any document's
    // vanished one, once, with the choice of what to do.
    void TellDiskNews(CChildFrame* frame);
    bool OnFileSaveAs() { return SaveActive(true); }
    void OnFilePrint();
    // Prints the active source; false, said in a box, when nothing was printed.
    bool PrintActiveTo(class QPrinter& printer);
    void OnFilePrintPreview();
    // The printer and page that Print, Print Preview and Print Setup share.
    void OnFilePrintSetup();
    class QPrinter& Printer();
    // Opens every file the active source's #INCLUDE lines name.
    void OnOpenAllIncludes();
    // Edit > Replace: the modeless dialog on the active source.
    void OnEditReplace();
    class CReplaceDialog* ReplaceDialog() const {
        return m_replace;
    }
    void OnCompile();
    void OnMakeBinFile();
    void OnMakeLibFile();
    void OnBoot();
    void OnStart();
    void OnStop();
    void OnShowProcessesWindow();
    void OnDebugMode(); // toggles g_DebugMode and stores it (Option/Save_Compil)
    // The dialog commands: each loads the settings, runs its dialog and
    // stores what OK returned.
    void OnCompilerOptions();
    void OnProcessOptions();
    void OnSettings();
    void OnConnect();
    void OnClearData();
    void OnClearProcess();
    void OnTraceSetup();
    void OnShowTrace();
    // The second trace option, handed to the compile drivers.
    void OnTraceOption();
    // Trace windows close when the device or the processor family changes.
    void CloseTraceWindows();
    // Opens the view's trace window (at `geometry` when it is valid).
    void OpenTraceWindow(COrvel2View* view, const QRect& geometry = {});
    void OnShowResources();
    void OnShowDebugWindow();
    // The debug-errors window of the parameter pane (made on first need).
    class CDebugMeldungen* DebugMessages();
    bool HasDebugMessages() const;
    class QDockWidget* ResourceWindow() const {
        return m_resourceDock;
    }
    // The build's progress window while a build runs.
    class CProgressDlgWindow* ProgressDialog() const {
        return m_progress;
    }
    void OnCyclicUpdate(); // toggles g_CyclicUpdate
    // The language changed: every text the window shows, and the device
    // library's messages, follow it at once.
    void ApplyLanguage();
    // A window never starts larger than the screen's available area, nor off it;
    // one not placed yet starts in its middle.
    void FitIntoScreen();
    void NameDockToggles();
    // "Arrange Icons": the minimised source windows in a row along the bottom.
    void ArrangeIcons();
    // Files dropped on the frame (sources and projects).
    void OpenDroppedFiles(const QList<QUrl>& urls);

    bool IsBuildRunning() const;
    // Runs the event loop until the running build has ended (tests, exit).
    void WaitForBuild();
    // A download waits for its running process to stop: the "Wait for stop"
    // dialog is shown, and Stop stays usable so that the wait can end.
    bool IsWaitingForStop() const { return m_waiting.load(); }
    class QDialog* WaitDialog() const;
    // Asks the device for the running flags the processes window shows.
    void PollProcesses();

signals:
    void buildFinished(bool ok);
    // Compiler options changed the device number or the processor family:
    // the windows that read the old device or family close on these.
    void deviceNumberChanged(int oldDevice, int newDevice);
    void processorFamilyChanged(int oldCode, int newCode);

protected:
    void OnMessage(const BuildMessage& message) override;
    // Called on the build thread by the download.
    bool WaitForStopPoll(int poll) override;
    void EndWaitForStop() override;
    void OnAppend(std::string_view text) override;
    void closeEvent(QCloseEvent* event) override;
    // A menu or tool bar that loses the hover sends an empty status tip: the
    // last message comes back instead of a blank bar.
    bool event(QEvent* event) override;
    // A passing status text goes with the next key or click.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A status text that stands for a few seconds, or until the next action.
    void ShowPassingStatusText(const QString& text);
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // False, said in a box, when a print to `file` was cut short.
    bool PrintedWhole(const QString& file);
    void CreateActions();
    void CreateBars();
    void RebuildRecentMenu();
    void UpdateCommandStates();
    void OnActiveFrameChanged(QMdiSubWindow* window);
    void RefreshProjectPane();
    void StartBuild(BuildKind kind);
    void StartOrStop(int process, bool start);
    void FinishBuild(bool ok);
    // The keys go to the frame's source view again.
    void FocusSource(CChildFrame* frame);
    void ShowWaitDialog(bool show);
    bool QuerySaveAll();
    CChildFrame* AddFrame(CChildFrame* frame); // takes ownership
    // A file or a project goes to the top of its list, or off it.
    void UpdateRecent(const std::string& path);
    void RemoveRecent(const std::string& path);
    bool SaveActive(bool saveAs);

    QMdiArea* m_mdi = nullptr;
    COutputPane* m_output = nullptr;
    CMDILeftToolBar* m_leftPane = nullptr;
    CMyDialogBar* m_dialogBar = nullptr;
    QLabel* m_caretPane = nullptr;
    QLabel* m_processorPane = nullptr;
    QLabel* m_workloadPane = nullptr;
    QLabel* m_memoryPanes[3] = {};
    class QProgressBar* m_busy = nullptr;
    QMenu* m_recentMenu = nullptr;
    QMenu* m_recentProjectsMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    class CReplaceDialog* m_replace = nullptr;
    std::unique_ptr<class QPrinter> m_printer;
    QMenu* m_windowMenu = nullptr;
    class QDockWidget* m_outputDock = nullptr;
    void RebuildWindowMenu();
    struct Actions;
    std::unique_ptr<Actions> m_actions;
    CRecentFileList m_recent;
    CRecentFileList m_recentProjects{CRecentFileList::kSize, 30, CRecentFileList::kProjectSection};
    std::unique_ptr<COrvel2Projekt> m_project;
    std::unique_ptr<CBuildRunner> m_runner;
    int m_untitledCount = 0;
    // The last search, from Find or from the Replace dialog: Find Next goes
    // on with it, and the Replace dialog opens with its text.
    QString m_findText;
    bool m_findCase = false, m_findWord = false;
    QString m_statusText;    // the message a status tip gives way to again
    QString m_passingStatus; // a ShowPassingStatusText text while it stands
    bool m_checkingDisk = false;
    int m_statusLayout = 0;
    // The document of the running or last build, and the file it was built
    // from (the scratch copy for Compile). Messages of that file name the
    // document (its path, or its title while untitled) and its editor lines.
    QPointer<CChildFrame> m_buildFrame;
    QRect m_traceReopen; // where a Compile closed the build view's trace window
    std::string m_buildFile;
    std::string m_buildDocName;
    std::string m_buildDocPath;
    std::atomic<bool> m_waiting{false};
    std::atomic<bool> m_waitCancelled{false};
    class CWaitforStop* m_waitDialog = nullptr;
    class CProgressDlgWindow* m_progress = nullptr;
    class QDockWidget* m_resourceDock = nullptr;
    void RefreshResourcePages();
    class QTimer* m_processPoll = nullptr;
    std::shared_ptr<struct GuiBuildJob> m_buildJob;
    std::string m_buildSavedBytes; // what the build saved of the document
    // Online windows (online_commands.cpp).
    void CreateOnlineCommands(class QMenu* view, class QMenu* debug);
    void UpdateOnlineCommands();
    void SetOnlinePolling(bool on);
    void DestroyOnlineWindows();
    bool LocalBarShown() const;
    void ShowParameterWindow(class COrvel2View* v);
    // An open parameter window follows the focused view and its process options.
    void FollowParameterWindow(class COrvel2View* v);
    QMetaObject::Connection m_parameterViewGone;
    class QAction *m_timingInfoAction = nullptr, *m_timingAnalyserAction = nullptr;
    class CDebugLovalVars* m_localBar = nullptr;
    QPointer<class COrvel2View> m_parameterView;
    std::map<std::string, std::string> m_localSymbols; // the bar's copy of the bound view's symbols
    LocalVariableSource m_localSource;
    std::string m_colouredPath; // the source whose used parameters the pane shows
    std::unique_ptr<class CFrameExtension> m_extension;
};

// The one main window while it exists.
COrvelMainFrame* TheMainFrame();
