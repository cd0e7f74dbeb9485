// What Zentrel adds to the shared main window: the register window and its
// View command, the Tools menu (Load Bootloader, the boot-loader switch),
// Help Topics, and the device commands on the co-processor's channel.
#pragma once

#include "frame_extension.h"
#include "register_bar.h"

#include <QObject>
#include <QPointer>
#include <QString>

class COrvelMainFrame;
class QAction;
class QMenu;

class CZentrelFrame : public QObject, public CFrameExtension {
    Q_OBJECT
public:
    explicit CZentrelFrame(COrvelMainFrame& frame);
    ~CZentrelFrame() override;

    bool OnBoot() override;
    bool OnStartStop(int process, bool start) override;
    bool OnDelayEdited(int process, int delay) override;

    // "Show Register Window": opens the window, or closes the open one.
    void OnShowRegisterWindow();
    // "Restore Default Layout": the processes, output and register windows
    // close, the project pane is 100 pixels high again.
    void OnRestoreDefaultLayout();
    CRegisterBar* RegisterWindow() const { return m_register; }
    // Load Bootloader of a chosen file (the command asks for it first).
    void LoadBootloader(const QString& path);
    void OnEnableBootloader();
    // The Tools item after a query of the co-processor.
    void UpdateEnableBootloader();
    void OnHelpTopics();

private:
    COrvelMainFrame& m_frame;
    QPointer<CRegisterBar> m_register;
    QAction* m_showRegister = nullptr;
    QAction* m_enableBootloader = nullptr;
    int m_bootloaderAction = 1;
};

// The Zentrel window's extension while its frame lives.
CZentrelFrame* TheZentrelFrame();
