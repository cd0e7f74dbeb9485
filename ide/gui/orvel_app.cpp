/*
 * Asks the main window for its active view; without one, nullptr.
 */
#include "orvel_app.h"

#include "main_frame_window.h"

COrvel2View* COrvel2App::GetActiveSourceView() {
    COrvelMainFrame* f = TheMainFrame();
    return f ? f->GetActiveSourceView() : nullptr;
}
