#include "orvel_app.h"

#include "main_frame_window.h"

COrvel2View* COrvel2App::GetActiveSourceView() {
    COrvelMainFrame* f = TheMainFrame();
    return f ? f->GetActiveSourceView() : nullptr;
}

void COrvel2App::MaximizeActiveChild() {
    if (COrvelMainFrame* f = TheMainFrame()) f->MaximizeActiveChild();
}

COrvelMainFrame* COrvel2App::MainWindow() {
    return TheMainFrame();
}
