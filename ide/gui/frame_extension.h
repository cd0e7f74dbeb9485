// What a program built on the shared window adds to it (Zentrel: the
// register window, its device commands and the Tools menu). The frame makes
// its extension from the installed factory once its menus and bars exist,
// and asks it first for the commands it may take over.
#pragma once

#include <functional>
#include <memory>

class COrvelMainFrame;

class CFrameExtension {
public:
    virtual ~CFrameExtension() = default;
    // True when the extension ran the command; the frame's own does not run then.
    virtual bool OnBoot() { return false; }
    virtual bool OnStartStop(int /*process*/, bool /*start*/) { return false; }
    virtual bool OnDelayEdited(int /*process*/, int /*delay*/) { return false; }
    // Cyclic update was switched.
    virtual void OnCyclicUpdate(bool /*on*/) {}
};

using FrameExtensionFactory = std::function<std::unique_ptr<CFrameExtension>(COrvelMainFrame&)>;
// Set once at start-up, before the frame is made.
void SetFrameExtensionFactory(FrameExtensionFactory factory);
