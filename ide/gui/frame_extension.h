// What a program built on the shared window adds to it (Zentrel: the
// register window, its device commands and the Tools menu). The frame makes
// its extension through the window variant once its menus and bars exist,
// and asks it first for the commands it may take over.
#pragma once

class CFrameExtension {
public:
    virtual ~CFrameExtension() = default;
    // True when the extension ran the command; the frame's own does not run then.
    virtual bool OnBoot() { return false; }
    virtual bool OnStartStop(int /*process*/, bool /*start*/) { return false; }
    virtual bool OnDelayEdited(int /*process*/, int /*delay*/) { return false; }
};
