// The main window's configuration commands: files, default configurations
// and what follows a confirmed configuration dialog.
#include "buffers.h"
#include "calc_record.h"
#include "common_methods.h"
#include "configuration.h"
#include "cursor_form.h"
#include "default_config_forms.h"
#include "ini_file.h"
#include "main_window.h"
#include "message_service.h"
#include "program_folder.h"
#include "transfer.h"

#include <QMenu>
#include <QMenuBar>

#include <filesystem>

namespace fenrik {

namespace {

// The first text is the submenu's caption, the second the group name stored in a configuration
// file. The order matches GroupMenus.
const char* const kGroupItems[4][2] = {{"Tarvo Nilo16", "Nilo16"},
                                       {"Tarvo Sorel", "Sorel"},
                                       {"Tarvo Vedra", "Vedra"},
                                       {"Tarvo VedraII", "VedraII"}};

// A group "Lab" and a name "Fast" give "Lab - Fast"; without a group the name stands alone.
std::string DefaultTitle() {
    return (GConfiguration.ConfigGroup.empty() ? "" : GConfiguration.ConfigGroup + " - ") +
           GConfiguration.ConfigName;
}

} // namespace

// Creates the fixed part of the menu. The pointers kept here let ActBuildDefaultConfigListExecute
// add and remove the file entries later.
void TMainForm::BuildConfigMenu(QMenu* file) {
    file->addAction("New configuration", this, [this] { ActNewExecute(); })
        ->setShortcut(QKeySequence("Ctrl+N"));
    file->addAction("Load configuration...", this, [this] { ActLoadConfigExecute(); });
    file->addAction("Save configuration", this, [this] { ActSaveConfigExecute(); })
        ->setShortcut(QKeySequence("Ctrl+S"));
    file->addAction("Save configuration as...", this, [this] { ActSaveConfigAsExecute(); });
    DefaultConfigMenu = file->addMenu("Default configurations");
    DefaultConfigMenu->addAction("Save as default configuration...", this,
                                 [this] { ActSaveAsDefaultConfigExecute(); });
    N8 = DefaultConfigMenu->addSeparator();
    for (int i = 0; i < 4; ++i)
        GroupMenus[size_t(i)] = DefaultConfigMenu->addMenu(kGroupItems[i][0]);
    // Entries without a known group are appended to the menu's end and so appear below this
    // separator.
    DefaultConfigMenu->addSeparator();
    file->addSeparator();
    file->addAction("Exit", this, [this] { close(); })->setShortcut(QKeySequence("Alt+F4"));
}

// True means the caller may go on: either nothing was running, or the user agreed and the stop was
// carried out.
bool TMainForm::ConfirmStop() {
    if (!Transferring()) return true;
    if (!AskOkCancel(MessageIcon::Warning, "Communication active. Stop communication and proceed?"))
        return false;
    ActTransferStopExecute();
    return true;
}

void TMainForm::ActNewExecute() {
    if (!ConfirmStop()) return;
    GConfiguration.SetDefaults();
    // A new configuration takes the program's own .ads name, so the next Save does not write to
    // the file loaded before.
    GConfigFileName = ProgramPath() + ".ads";
    UpdateOptionalMenus();
    if (initialSize_.isValid()) resize(initialSize_);
    DefaultConfigLoaded = false;
    ApplyConfiguration(true);
}

// The common end of both ways to load a file. Unlike ActNewExecute, it also restores the window
// layout.
void TMainForm::ApplyLoaded() {
    UpdateOptionalMenus();
    ApplyConfiguration(true);
    RestoreWindowLayout();
}

void TMainForm::ActLoadConfigExecute() {
    // Asked before the file dialog, so communication is already stopped even if that dialog is
    // then cancelled.
    if (!ConfirmStop()) return;
    const QString name = AskOpenFile(ToQ(GConfigFileName));
    if (name.isEmpty()) return;
    std::string file = FromQ(name);
    if (!GConfiguration.LoadChosenFile(file)) return;
    // The name changes only after a successful load; a failed one leaves Save pointing at the
    // earlier file.
    GConfigFileName = file;
    DefaultConfigLoaded = false;
    ApplyLoaded();
}

void TMainForm::ActSaveConfigExecute() {
    // The layout has to be stored first to be part of what is saved.
    StoreWindowLayout();
    SaveConfiguration();
}

bool TMainForm::SaveConfiguration() {
    // A save that fails has said what failed and why in its own box.
    return GConfiguration.SaveToFile(GConfigFileName, false);
}

void TMainForm::ActSaveConfigAsExecute() {
    const QString picked = AskSaveFile(ToQ(GConfigFileName));
    if (picked.isEmpty()) return;
    std::filesystem::path path(FromQ(picked));
    // Any extension the user gave is replaced: "run.txt" becomes "run.ads".
    path.replace_extension(".ads");
    std::string name;
    GConfiguration.BuildFileName(path.string(), false, name);
    // A name that took nothing is not the configuration's file: the next
    // Save and the one at Exit go where they went before.
    const std::string before = GConfigFileName;
    // SaveConfiguration writes to GConfigFileName, so the new name must be in place before the
    // call.
    GConfigFileName = name;
    StoreWindowLayout();
    if (!SaveConfiguration()) GConfigFileName = before;
    UpdateCaption();
}

void TMainForm::ActSaveAsDefaultConfigExecute() {
    // The form is created on first use and kept, so loading a default configuration can fill in
    // its fields beforehand.
    if (!DefaultConfigSaveForm) DefaultConfigSaveForm = std::make_unique<TDefaultConfigSaveForm>(this);
    if (!RunDefaultConfigSave(*DefaultConfigSaveForm)) return;
    // Rebuilt so that the menu reflects the file just saved.
    ActBuildDefaultConfigListExecute();
    DefaultConfigTitle = DefaultTitle();
    DefaultConfigLoaded = true;
    UpdateCaption();
}

// Reads the Config folder again and rebuilds the entries. An entry's tag is its index in
// DefaultConfigFiles plus one, so list and menu must be rebuilt together.
void TMainForm::ActBuildDefaultConfigListExecute() {
    // Only file entries carry a positive tag; separators, submenus and the save command have no
    // data, which reads as 0, and stay.
    for (QAction* a : DefaultConfigMenu->actions())
        if (a->data().toInt() > 0) {
            DefaultConfigMenu->removeAction(a);
            delete a;
        }
    for (QMenu* m : GroupMenus)
        m->clear();
    DefaultConfigFiles.clear();
    std::error_code ec;
    const std::filesystem::path folder = ProgramFolder() + "Config";
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_directory(ec)) continue;
        std::string ext = entry.path().extension().string();
        // Lower case lets "X.ADD" match as well.
        for (char& c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".add") DefaultConfigFiles.push_back(entry.path().filename().string());
    }
    for (size_t i = 0; i < DefaultConfigFiles.size(); ++i) {
        IniFile ini;
        ini.Load((folder / DefaultConfigFiles[i]).string());
        // A file without a ConfigName is listed under its file name.
        const std::string caption = ini.ReadString("Version", "ConfigName", DefaultConfigFiles[i]);
        const std::string group = ini.ReadString("Version", "ConfigGroup", "");
        // A group that matches none of the four leaves the entry in the main submenu.
        QMenu* target = DefaultConfigMenu;
        for (int g = 0; g < 4; ++g)
            if (group == kGroupItems[g][1]) target = GroupMenus[size_t(g)];
        const int tag = int(i) + 1;
        QAction* item = target->addAction(ToQ(caption), this, [this, tag] { MDefaultConfigEntryClick(tag); });
        item->setObjectName("MDS" + QString::number(tag));
        item->setData(tag);
    }
    N8->setVisible(!DefaultConfigFiles.empty());
}

void TMainForm::MDefaultConfigEntryClick(int tag) {
    if (tag < 1 || size_t(tag) > DefaultConfigFiles.size() || !ConfirmStop()) return;
    std::string file = ProgramFolder() + "Config/" + DefaultConfigFiles[size_t(tag - 1)];
    // Loading overwrites the processor and device settings, so the present ones are kept and put
    // back afterwards.
    const std::string cpu = GConfiguration.Process.CPU;
    const int32_t device = GConfiguration.Process.DeviceNo;
    if (!GConfiguration.LoadChosenFile(file)) return;
    if (!DefaultConfigSaveForm) DefaultConfigSaveForm = std::make_unique<TDefaultConfigSaveForm>(this);
    DefaultConfigSaveForm->SetConfigInfo(GConfiguration.ConfigName, GConfiguration.ConfigGroup);
    DefaultConfigSaveForm->EDFilename->setText(ToQ(std::filesystem::path(file).stem().string()));
    GConfiguration.Process.CPU = cpu;
    GConfiguration.Process.DeviceNo = device;
    int result;
    {
        TDefaultConfigLoadForm load(this);
        // While the load form is open, the device list belongs to its combo box. The earlier list
        // is put back before the block ends, as the form is destroyed there.
        TDeviceNoList* previous = Tarvo1.DeviceNoComboBox();
        Tarvo1.SetDeviceNoComboBox(&load.CBDeviceNo->List());
        result = RunDefaultConfigLoad(load);
        Tarvo1.SetDeviceNoComboBox(previous);
    }
    // Plain Save then writes to the program's own file, not over the default configuration.
    GConfigFileName = ProgramPath() + ".ads";
    DefaultConfigTitle = DefaultTitle();
    DefaultConfigLoaded = true;
    if (CursorForm->isVisible()) CursorForm->close();
    // The configuration is applied whatever the dialog returned; communication starts only
    // afterwards, and only on request.
    ApplyLoaded();
    if (result == TDefaultConfigLoadForm::StartCommunication) ActTransferStartExecute();
}

void TMainForm::ChannelSetupConfirmed() {
    if (Transferring()) {
        communication_->ReloadChannels = true;
        // With the sample index as X axis, the displayed data rate follows the process delay read
        // from the device.
        if (GConfiguration.XChannel <= 0) {
            const int32_t d = TarvoGetProcessDelay(0, GConfiguration.Process.ProcessNumber);
            if (d == -1) return;
            ShowDataRate(d);
        }
    }
    if (calcRecord_) calcRecord_->ReloadChannels = true;
    // Slot 0 stands for DataForm, slots 1 to 8 for the further windows; empty slots are skipped.
    for (int n = 0; n <= 8; ++n)
        if (TDataForm* w = n == 0 ? DataForm : windows_[size_t(n)]) {
            if (w->DisplayRunning())
                w->Rebuild();
            else
                w->BuildChart();
        }
    DefaultConfigLoaded = false;
    UpdateCaption();
}

void TMainForm::OpenDisplayConfiguration(int startWindow, bool openDigital) {
    if (!RunDisplaySetup || !RunDisplaySetup(startWindow, openDigital)) return;
    if (CursorForm->isVisible()) CursorForm->close();
    for (int n = 0; n <= 8; ++n) {
        TDataForm* w = n == 0 ? DataForm : windows_[size_t(n)];
        if (!w) continue;
        // With a count of 3, existing windows in slots 0 to 2 are refreshed, and those in 3 to 8
        // are stopped and deleted.
        if (n < GConfiguration.DisplayWindowCount) {
            if (w->DisplayRunning())
                w->Rebuild();
            else
                w->BuildChart();
        } else {
            // The stop is requested and finished before the window is deleted, and the slot is
            // cleared so that later loops skip it.
            w->RequestStop();
            w->FinishStop();
            delete w;
            windows_[size_t(n)] = nullptr;
        }
    }
    UpdateWindowMenu();
    DefaultConfigLoaded = false;
    UpdateCaption();
}

void TMainForm::ProcessSetupConfirmed() {
    // Cleared first, since the settings no longer match the default configuration that was loaded.
    DefaultConfigLoaded = false;
    ApplyConfiguration(false);
}

void TMainForm::RecordSetupConfirmed() {
    DefaultConfigLoaded = false;
    UpdateCaption();
}

} // namespace fenrik
