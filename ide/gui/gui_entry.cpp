#include "gui_entry.h"

#include "ide_variant.h"

#include "child_frame.h"
#include "device_commands.h"
#include "gui_texts.h"
#include "ide_globals.h"
#include "main_frame_window.h"
#include "orvel_view.h"
#include "settings.h"
#include "startup.h"

#include <QApplication>
#include <QFileInfo>

void LoadEditorProfile() {
    settings::Settings& s = settings::Profile();
    EditorProfile& p = CurrentEditorProfile();
    SyntaxColours defaults;
    p.colours.enabled = s.GetInt("Color", "Enabled", 1);
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        p.colours.color[i] =
            static_cast<uint32_t>(s.GetInt("Color", "Color" + n, static_cast<int>(defaults.color[i])));
        p.colours.bold[i] = s.GetInt("Color", "Bold" + n, defaults.bold[i]);
        p.colours.italic[i] = s.GetInt("Color", "Italic" + n, defaults.italic[i]);
    }
    p.tabSize = g_TabSize > 0 ? g_TabSize : s.GetInt("Option", "Tabesize", 2);
}

int RunOrvelGui(int argc, char** argv, const StartupOptions& options) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(CurrentIdeVariant().title));
    LoadEditorProfile();
    UseQtTranslations();
    COrvelMainFrame frame;
    if (!options.file.empty()) {
        // A name that does not exist as given is looked up without letter case.
        QString file = FromPath(ResolveSourceName(options.file));
        if (!QFileInfo::exists(file))
            ShowMessage(&frame, Tr("The file %1 does not exist.", "Die Datei %1 existiert nicht.").arg(file),
                        MessageKind::Error);
        else
            frame.OpenDocumentFile(file);
    }
    if (frame.Frames().isEmpty()) frame.NewDocument();
    if (COrvel2View* view = frame.GetActiveSourceView()) {
        // The document switches of the command line, as in a batch build.
        if (options.optLevel >= 0 && g_SpecialUserMode) view->Settings().optLevel = options.optLevel;
        if (options.traceOn) view->Trace().enabled = 1;
    }
    if (!frame.Project()) frame.MaximizeActiveChild();
    frame.FitIntoScreen();
    frame.show();
    TellDeviceLanguage();
    return app.exec();
}
