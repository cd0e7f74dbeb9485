/*
 * Builds the windows of the Orvel GUI as Qt widgets and moves values between their controls and
 * plain members. An option dialog typically receives its values before it opens, carries them to
 * and from the controls in one DoDataExchange that serves both directions, and sets its enable
 * rules when it is initialised or shown. Radio groups are exchanged by button index, so the order
 * in which buttons are created is part of the data format. Calls into the device library drop out
 * when TARVO_DIALOGS_NO_DEVICE_LIBRARY is defined. The progress window can hand its updates to a
 * poster, and the debug-errors window is created on demand around a log that outlives it.
 */
#include "dialogs.h"

#include "gui_texts.h"
#include "ide_globals.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>

#ifndef TARVO_DIALOGS_NO_DEVICE_LIBRARY
#include "tarvo32_client.h"
#endif

namespace {

// Sets the object name to "c" and the number, so id 1086 becomes "c1086", and returns the same
// pointer with its own type so that creation and naming fit in one expression.
template <class W> W* Named(W* widget, int id) {
    widget->setObjectName(QStringLiteral("c%1").arg(id));
    return widget;
}

QLineEdit* Edit(QWidget* parent, int id) {
    return Named(new QLineEdit(parent), id);
}

// The items are added in the order given, and that order is what an index exchange such as
// DDX_CBIndex stores.
QComboBox* Combo(QWidget* parent, int id, const QStringList& items, bool editable = false) {
    auto* c = Named(new QComboBox(parent), id);
    c->setEditable(editable);
    c->addItems(items);
    return c;
}

// A group box of radios with the given ids; their indices are the choices.
QButtonGroup* Radios(QGroupBox* box, const std::vector<std::pair<int, const char*>>& radios,
                     QBoxLayout* layout = nullptr) {
    // The group numbers its buttons 0, 1, 2 in list order, not by control id: with {{1186, "No"},
    // {1059, "Yes"}} choice 1 is "Yes", the button named c1059. Reordering a list therefore
    // changes the meaning of stored choices.
    auto* group = new QButtonGroup(box);
    // A caller that wants more widgets beside the radios passes the layout it has already set on
    // the box; a second layout for the same box would be refused by Qt.
    if (!layout) layout = new QHBoxLayout(box);
    int index = 0;
    for (const auto& [id, text] : radios) {
        auto* r = Named(new QRadioButton(QString::fromUtf8(text), box), id);
        group->addButton(r, index++);
        layout->addWidget(r);
    }
    return group;
}

QGroupBox* Group(QWidget* parent, const char* title) {
    return new QGroupBox(QString::fromUtf8(title), parent);
}

// Names the buttons c1 and c2 and makes the first one the default, so Enter confirms. accept and
// reject are virtual slots, so a dialog that overrides one of them is still reached through these
// connections.
QDialogButtonBox* OkCancel(COrvelDialog* dialog, const char* okText = "OK") {
    auto* box = new QDialogButtonBox(dialog);
    auto* ok = Named(box->addButton(QString::fromUtf8(okText), QDialogButtonBox::AcceptRole), 1);
    ok->setDefault(true);
    Named(box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), 2);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// The group "Process": radios "1" to `count`, five a row; choice = number - 1.
QButtonGroup* ProcessRadios(QWidget* parent, QBoxLayout* layout, int count) {
    static const int ids[] = {1003, 1004, 1024, 1025, 1051, 1052, 1053, 1054,
                              1055, 1056, 1057, 1058, 1060, 1063, 1064};
    auto* process = Group(parent, "Process");
    auto* grid = new QGridLayout(process);
    auto* group = new QButtonGroup(process);
    // The ids table has fifteen entries, so count must not exceed 15. For i = 7 the button reads
    // "8", is named c1054 and sits in row 1, column 2, while its index in the group is 7.
    for (int i = 0; i < count; ++i) {
        auto* r = Named(new QRadioButton(QString::number(i + 1), process), ids[i]);
        group->addButton(r, i);
        grid->addWidget(r, i / 5, i % 5);
    }
    layout->addWidget(process);
    return group;
}

// An index without a button is ignored, so callers may pass positions that a particular group does
// not have.
void Enable(QButtonGroup* group, int index, bool on) {
    if (QAbstractButton* b = group->button(index)) b->setEnabled(on);
}
// A choice of -1 finds no button and leaves the current selection alone; this function cannot
// clear a group.
void Check(QButtonGroup* group, int index) {
    if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

// The device library's texts are bare phrases ("remote device servers are
// not supported"); a message box says a sentence.
QString Sentence(QString text) {
    text = text.trimmed();
    // The return for an empty text has to come before text[0] is touched. It also lets OnConnect
    // recognise that the library had nothing to say.
    if (text.isEmpty()) return text;
    text[0] = text[0].toUpper();
    if (!text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?')) text += u'.';
    return text;
}

} // namespace

// --- build progress ---------------------------------------------------------

CProgressDlgWindow::CProgressDlgWindow(int captionId, Poster post)
    : QDialog(nullptr), m_captionId(captionId ? captionId : 107), m_post(std::move(post)) {
    setObjectName(QStringLiteral("ProgressDialog"));
    auto* layout = new QVBoxLayout(this);
    m_bar = Named(new QProgressBar(this), 1003);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(230);
    m_percent = Named(new QLabel(QStringLiteral(" 0 %"), this), 1004);
    m_percent->setAlignment(Qt::AlignCenter);
    auto* status = Named(new QLabel(this), 1005);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), 2);
    cancel->hide();
    cancel->setEnabled(false);
    layout->addWidget(m_bar);
    layout->addWidget(m_percent);
    layout->addWidget(status);
    layout->addWidget(cancel);
}

CProgressDlgWindow::~CProgressDlgWindow() {
    ReEnableOwner();
}

// Shows the window and locks the owner for as long as the window lives. The caption follows the id
// given to the constructor: 108 is the bin file title, any other id the compile title.
bool CProgressDlgWindow::Create(QWidget* owner) {
    m_owner = owner;
    // Only an owner that was enabled is disabled and remembered. One that something else had
    // already disabled stays that way when this window goes, because m_ownerDisabled is not set
    // for it.
    if (owner && owner->isEnabled()) {
        owner->setEnabled(false);
        m_ownerDisabled = 1;
    }
    m_bar->setValue(0);
    setWindowTitle(m_captionId == 108 ? QStringLiteral("Make Bin File") : QStringLiteral("Compile"));
    show();
    return true;
}

// Clearing the flag makes a second call harmless: an owner disabled by others in the meantime is
// not switched on again.
void CProgressDlgWindow::ReEnableOwner() {
    if (m_ownerDisabled && m_owner) m_owner->setEnabled(true);
    m_ownerDisabled = 0;
}

// Records the position at once and returns the one recorded before, even if that one has not been
// displayed yet. With a poster the widgets are touched only when the posted closure runs, so the
// caller may be on a thread that must not use widgets; the window has to outlive closures still
// waiting.
int CProgressDlgWindow::SetPos(int position) {
    const int previous = m_pos.exchange(position);
    if (!m_post)
        ShowPos(position);
    else
        m_post([this, position] { ShowPos(position); });
    return previous;
}

void CProgressDlgWindow::SelectCaption(int makeBinFile) {
    // The flag is captured by value because the closure may run after this call has returned.
    auto apply = [this, makeBinFile] {
        setWindowTitle(makeBinFile ? QStringLiteral("Make Bin File") : QStringLiteral("Compile"));
    };
    if (!m_post)
        apply();
    else
        m_post(apply);
}

// The bar is clamped but the text is computed from the raw position: 135 fills the bar to 100
// while the label reads "35%".
void CProgressDlgWindow::ShowPos(int position) {
    m_bar->setValue(std::clamp(position, 0, 100));
    const QString text = QString::fromStdString(ProgressPercentText(position));
    // Setting an unchanged text is skipped, which spares the label needless updates when positions
    // arrive quickly.
    if (m_percent->text() != text) m_percent->setText(text);
}

CWaitforStop::CWaitforStop() : QDialog(nullptr) {
    setObjectName(QStringLiteral("WaitForStop"));
    setWindowTitle(QStringLiteral("Wait"));
    setMinimumSize(250, 90);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Wait for stop"), this);
    label->setAlignment(Qt::AlignCenter);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), 2);
    layout->addWidget(label);
    layout->addWidget(cancel, 0, Qt::AlignCenter);
    connect(cancel, &QPushButton::clicked, this, &CWaitforStop::reject);
}

// The Cancel button, Esc and the close button of the title bar all end here, so the one flag
// covers every way the user can abandon the wait. It is set before the dialog ends, so code that
// runs after the dialog finds it in place.
void CWaitforStop::reject() {
    m_bCancel = 1;
    QDialog::reject();
}

// --- compiler options ---------------------------------------------------------------

CCompilerOptions::CCompilerOptions(QWidget* parent) : COrvelDialog(parent) {
    setWindowTitle(QStringLiteral("Compiler Options"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Sorting gives Dorka, Nilo16, Sorel, Vedra, which is not the order of the model codes. The
    // system is therefore exchanged by name, never by index.
    QStringList systems = {"Tarvo-Vedra", "Tarvo-Sorel", "Tarvo-Nilo16", "Tarvo-Dorka"};
    systems.sort(); // a sorted list
    m_system = Combo(this, 1185, systems);
    m_processor = Combo(this, 1086, {});
    QStringList memories;
    for (const MemorySize& m : kMemorySizes)
        memories << QString::fromLatin1(m.text);
    m_memory = Combo(this, 1043, memories);
    // These entries remain only when the device library cannot list its devices; otherwise
    // OnInitDialog replaces them.
    m_device =
        Combo(this, 1045,
              {"NONE", "0x150", "0x190", "0x200", "0x210", "0x220", "0x240", "0x300", "0x310", "0x320"});
    form->addRow(QStringLiteral("System :"), m_system);
    form->addRow(QStringLiteral("Processor :"), m_processor);
    form->addRow(QStringLiteral("Memory :"), m_memory);
    form->addRow(QStringLiteral("Device No.:"), m_device);
    QStringList cards, processors;
    for (int i = 1; i <= 15; ++i)
        cards << QString::number(i);
    for (int i = 1; i <= 4; ++i)
        processors << QString::number(i);
    m_cardIdBox = Combo(this, 1217, cards, true);
    m_processorIdBox = Combo(this, 1218, processors, true);
    m_host = Combo(this, 1238, {"Tarvo-Sorel T11", "Tarvo-Vedra T11"}, true);
    form->addRow(QStringLiteral("Card ID:"), m_cardIdBox);
    form->addRow(QStringLiteral("Prozessor ID:"), m_processorIdBox);
    form->addRow(QStringLiteral("System:"), m_host);
    m_form = form;
    layout->addLayout(form);
    auto* standard = m_standardGroup = Group(this, "Load Standardprocesses");
    // "No" comes first here, whereas the groups below start with "Yes", so an index from one group
    // must not be carried over to another.
    m_standard = Radios(standard, {{1186, "No"}, {1059, "Yes"}});
    auto* autostart = m_autostartGroup = Group(this, "Autostart");
    m_autostart = Radios(autostart, {{1020, "Yes"}, {1021, "No"}});
    auto* remember = Group(this, "Remember Device No.");
    m_remember = Radios(remember, {{1216, "Yes"}, {1057, "No"}});
    auto* debug = Group(this, "Debug  Mode");
    m_debug = Radios(debug, {{1065, "Yes"}, {1066, "No"}});
    debug->hide();
    // Both edits stay hidden and disabled. They serve as carriers that let the device number and
    // the memory size pass through the same text exchange as visible fields.
    m_deviceEdit = Edit(this, 1008);
    m_memoryEdit = Edit(this, 1042);
    for (QLineEdit* e : {m_deviceEdit, m_memoryEdit}) {
        e->hide();
        e->setEnabled(false);
    }
    for (QWidget* w : {static_cast<QWidget*>(standard), static_cast<QWidget*>(autostart),
                       static_cast<QWidget*>(remember), static_cast<QWidget*>(debug)})
        layout->addWidget(w);
    layout->addWidget(OkCancel(this));
    // activated is emitted for a choice by the user and not for setCurrentIndex, so the model
    // hears of real picks only. The m_filling test additionally shuts out anything that arrives
    // while ShowModel rebuilds the lists.
    connect(m_system, &QComboBox::activated, this, [this](int index) {
        if (m_filling) return;
        m_model.PickSystem(m_system->itemText(index).toStdString());
        ShowModel();
    });
    connect(m_processor, &QComboBox::activated, this, [this](int index) {
        if (m_filling) return;
        m_model.PickProcessor(m_processor->itemText(index).toStdString());
        ShowModel();
    });
}

// Turns the stored record into what the controls exchange: indices for radios and the memory list,
// a name for the system. Nothing appears on screen until UpdateData(false) runs in OnInitDialog.
void CCompilerOptions::LoadSettings(const CompilerOptionsRecord& r) {
    m_processorName = r.processor;
    m_autostartChoice = r.autostart;
    m_deviceNumber = r.deviceNumber;
    m_memoryValue = r.memory;
    m_memoryChoice = MemoryChoiceOf(r.memory);
    // "Yes" is index 0 in this group, so a non-zero flag becomes 0 and zero becomes 1. The
    // remember choice below is turned round in the same way.
    m_debugChoice = r.debugMode ? 0 : 1;
    m_optimisation = r.optimisation;
    m_standardChoice = r.bootMode ? 0 : 1;
    m_systemName = SystemNameOf(r.systemModel);
    m_rememberChoice = r.rememberDevice ? 0 : 1;
    m_mibo = r.mibo;
    m_cardId = r.cardId;
    m_processorId = r.processorId;
    m_hostSystem = r.hostSystem;
}

void CCompilerOptions::DoDataExchange(CDataExchange& dx) {
    if (dx.m_bSaveAndValidate) {
        // Only the index is stored: the hidden value follows the chosen size,
        // so that a stored value outside the table cannot block OK.
        const int index = m_memory->currentIndex();
        // Without a selection, as with a processor that has no memory choice, the hidden edit
        // keeps the value it was loaded with.
        if (index >= 0 && index < static_cast<int>(kMemorySizes.size()))
            m_memoryEdit->setText(QString::number(kMemorySizes[index].value));
    }
    DDX_Radio(dx, m_autostart, m_autostartChoice);
    DDX_Text(dx, m_deviceEdit, m_deviceNumber);
    DDX_Text(dx, m_memoryEdit, m_memoryValue, 0, 2000000);
    // On loading, the index goes into the list first and the last statement may then clear the
    // list again. m_memoryChoice keeps the stored index meanwhile, and ShowModel needs it when the
    // user returns to a transputer.
    DDX_CBIndex(dx, m_memory, m_memoryChoice);
    DDX_CBString(dx, m_device, m_deviceText);
    DDX_Radio(dx, m_debug, m_debugChoice);
    DDX_CBString(dx, m_processor, m_processorName);
    DDX_CBString(dx, m_system, m_systemName);
    DDX_Radio(dx, m_standard, m_standardChoice);
    DDX_Radio(dx, m_remember, m_rememberChoice);
    // The addressing fields take part only when their rows are shown, so a hidden entry can
    // neither block OK nor overwrite the stored addressing.
    if (m_mibo) {
        DDX_CBInt(dx, m_cardIdBox, m_cardId);
        DDX_CBInt(dx, m_processorIdBox, m_processorId);
        DDX_CBString(dx, m_host, m_hostSystem);
    }
    // Only the transputers have a memory choice; the others show none.
    if (!dx.m_bSaveAndValidate && !IsTransputerName(m_processorName)) m_memory->setCurrentIndex(-1);
}

// The order matters: the members go to the controls, then the device list is replaced and its
// selection restored, and last the model is seeded from the members and decides what is listed and
// enabled.
void CCompilerOptions::OnInitDialog() {
    UpdateData(false);
#ifndef TARVO_DIALOGS_NO_DEVICE_LIBRARY
    // The entry is looked up before it is called; a library that lacks it leaves the list from the
    // constructor in place.
    if (tarvo32::OrdinalEntry(555)) {
        int32_t count = 0;
        // The first call passes no buffer and only asks for the count; the second fills a buffer
        // of that size.
        tarvo32::Ord555_KnownDevices(nullptr, &count);
        // The count comes from outside, so it is limited before it sizes memory: -1 becomes 0 and
        // leaves an empty list, 100000 becomes 4096.
        std::vector<int16_t> numbers(static_cast<size_t>(std::clamp(count, 0, 4096)));
        if (!numbers.empty()) {
            int32_t filled = static_cast<int32_t>(numbers.size());
            tarvo32::Ord555_KnownDevices(numbers.data(), &filled);
            // The second call may report a different number. The limit lets the vector shrink but
            // never grow, since growing would append zeros that look like devices.
            numbers.resize(static_cast<size_t>(std::clamp(filled, 0, static_cast<int32_t>(numbers.size()))));
        }
        m_devices = SortDeviceNumbers(numbers);
        m_device->clear();
        // The cast keeps numbers from 0x8000 upwards positive: a stored -32768 is shown as 32768,
        // that is 8000 in hexadecimal, and not as a negative number.
        for (int16_t n : m_devices)
            m_device->addItem(QString::fromStdString(DeviceText(static_cast<uint16_t>(n))));
        m_device->addItem(QStringLiteral("NONE"));
    }
#endif
    // Refilling the list has lost its selection, so the stored number is turned into text and
    // selected once more.
    m_deviceText = DeviceText(m_deviceNumber);
    CDataExchange load;
    DDX_CBString(load, m_device, m_deviceText);
    // Reads back what the list really shows. A stored device that is not listed would otherwise
    // stay in m_deviceText although the user sees something else.
    m_deviceText = m_device->currentText().toStdString();
    // The model must hold the system, the processor, both flags and the standard choice before
    // Open applies its rules to them.
    m_model.system = m_systemName;
    m_model.processor = m_processorName;
    m_model.interfaceT9Enabled = g_InterfaceT9Enabled;
    m_model.miboOnly = m_mibo;
    m_model.standardChoice = m_standardChoice;
    // The co-processor's addressing shows only in Zentrel, which has no system,
    // autostart or standard-process choice.
    for (QWidget* field : {static_cast<QWidget*>(m_cardIdBox), static_cast<QWidget*>(m_processorIdBox),
                           static_cast<QWidget*>(m_host)})
        m_form->setRowVisible(field, m_mibo);
    m_form->setRowVisible(m_system, !m_mibo);
    m_standardGroup->setVisible(!m_mibo);
    m_autostartGroup->setVisible(!m_mibo);
    m_model.Open();
    ShowModel();
}

// Copies the state of the model into the controls, after opening and after each pick. The model is
// the authority: the processor list is rebuilt from it every time rather than adjusted.
void CCompilerOptions::ShowModel() {
    m_filling = true;
    if (m_system->currentText().toStdString() != m_model.system)
        m_system->setCurrentIndex(m_system->findText(QString::fromStdString(m_model.system)));
    m_processor->clear();
    for (const std::string& item : m_model.processorItems)
        m_processor->addItem(QString::fromStdString(item));
    // findText gives -1 for a name that is not listed, and index -1 leaves the combo without a
    // selection, which is how an empty processor name appears.
    m_processor->setCurrentIndex(m_processor->findText(QString::fromStdString(m_model.processor)));
    m_memory->setEnabled(m_model.memoryEnabled);
    // The stored choice is restored only when the list has no selection, so a size picked by the
    // user survives a change between transputers. The clamp turns an index of -1 into 0, the first
    // size.
    if (m_model.memoryCleared)
        m_memory->setCurrentIndex(-1);
    else if (m_memory->currentIndex() < 0) // a transputer again: the stored choice comes back
        m_memory->setCurrentIndex(std::clamp(m_memoryChoice, 0, static_cast<int>(kMemorySizes.size()) - 1));
    // A choice of -1 means that the model has no opinion, and the radios then keep their current
    // state.
    if (m_model.standardChoice >= 0) Check(m_standard, m_model.standardChoice);
    Enable(m_standard, 0, m_model.standardNoEnabled);
    Enable(m_standard, 1, m_model.standardYesEnabled);
    m_filling = false;
}

// With optimisation on, debug mode is forced to "No" and both of its radios are locked.
void CCompilerOptions::showEvent(QShowEvent* event) {
    COrvelDialog::showEvent(event);
    if (m_optimisation) {
        // The member is changed before UpdateData(false), because that call loads the controls
        // from the members. It reloads the other exchanged fields as well, so they must be up to
        // date at this point.
        m_debugChoice = 1;
        UpdateData(false);
        Enable(m_debug, 0, false);
        Enable(m_debug, 1, false);
    } else {
        Enable(m_debug, 0, true);
        Enable(m_debug, 1, true);
    }
}

// --- process options -------------------------------------------------------------

CProzessoption::CProzessoption(int templateId, QWidget* parent) : COrvelDialog(parent) {
    setWindowTitle(QStringLiteral("Process Options"));
    // Template 143 offers fifteen processes and its own captions; any other id gives ten processes
    // and the group for the external event of the co-processor.
    const bool fifteen = templateId == 143;
    auto* layout = new QVBoxLayout(this);
    m_process = ProcessRadios(this, layout, fifteen ? 15 : 10);
    auto* event = Group(this, fifteen ? "Event" : "Eventsource");
    m_event = Radios(event, {{1028, "Timer"}, {1029, "External"}, {1032, "None"}});
    // "None" starts hidden and ApplyRules brings it back for processor code 0x9001. The button
    // exists in either case, so index 2 stays valid.
    m_event->button(2)->hide();
    layout->addWidget(event);
    auto* priority = Group(this, "Priority");
    // The layout is created here and passed to Radios so that the level label and its list can
    // follow in the same row.
    auto* pl = new QHBoxLayout(priority);
    m_priority = Radios(priority, {{1026, "High"}, {1027, "Low"}}, pl);
    QStringList levels;
    for (int l = -10; l <= 10; ++l)
        levels << QString::number(l);
    m_level = Combo(priority, 1161, levels);
    pl->addWidget(new QLabel(fifteen ? QStringLiteral("Level:") : QStringLiteral("Level :"), priority));
    pl->addWidget(m_level);
    layout->addWidget(priority);
    auto* optimise = Group(this, "Optimize");
    auto* ol = new QHBoxLayout(optimise);
    m_optimise = Radios(optimise, {{1067, "Yes"}, {1068, "No"}}, ol);
    m_optLevel = Combo(optimise, 1050, {"0", "1", "2"}, true);
    ol->addWidget(new QLabel(fifteen ? QStringLiteral("Level:") : QStringLiteral("Level :"), optimise));
    ol->addWidget(m_optLevel);
    layout->addWidget(optimise);
    auto* form = new QFormLayout;
    m_delay = Edit(this, 1005);
    m_version = Edit(this, 1036);
    form->addRow(fifteen ? QStringLiteral("Delay:") : QStringLiteral("Initial Processdelay :"), m_delay);
    form->addRow(QStringLiteral("Version :"), m_version);
    layout->addLayout(form);
    auto* location = Named(Group(this, fifteen ? "Process in SRam" : "Process location"), 1215);
    m_location = Radios(location, {{1030, fifteen ? "No" : "Intern"}, {1059, fifteen ? "Yes" : "Extern"}});
    location->hide();
    layout->addWidget(location);
    // The fifteen-process form has no such group, which is why later code tests m_external before
    // using it.
    if (!fifteen) {
        m_external = Group(this, "External Event");
        auto* ef = new QFormLayout(m_external);
        static const std::pair<int, const char*> rows[] = {
            {1233, "Source:"}, {1234, "Mask:"}, {1235, "Value:"}, {1236, "Operation:"}};
        for (int i = 0; i < 4; ++i)
            ef->addRow(QString::fromLatin1(rows[i].second), m_extEvent[i] = Edit(m_external, rows[i].first));
        m_external->hide();
        layout->addWidget(m_external);
    }
    layout->addWidget(OkCancel(this));
    // idClicked reports clicks by the user only, so states set while loading do not pass through
    // here; ApplyRules covers those. "High" locks the level and permits the external source, "Low"
    // does the opposite.
    connect(m_priority, &QButtonGroup::idClicked, this, [this](int id) {
        m_level->setEnabled(id == 1);
        Enable(m_event, 1, id == 0);
    });
    // This is the other half of the same rule: choosing the external source locks "Low", and
    // choosing the timer releases it. Together the two handlers keep an external event from being
    // combined with low priority.
    connect(m_event, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == 1) Enable(m_priority, 1, false);
        if (id == 0) Enable(m_priority, 1, true);
        if (m_external) m_external->setEnabled(id == 1);
    });
}

// The values arrive with the priority already raised by LoadProcessOptions; the flag only decides
// whether the user is told. The message therefore changes nothing in the dialog.
void CProzessoption::LoadSettings(const ProcessOptionValues& values, bool priorityRaised) {
    m_values = values;
    if (priorityRaised) ShowMessage(this, QString::fromStdString(PriorityRaisedText(g_LanguageEnglish)));
}

void CProzessoption::DoDataExchange(CDataExchange& dx) {
    ProcessOptionValues& v = m_values;
    DDX_Radio(dx, m_priority, v.priorityChoice);
    DDX_Radio(dx, m_event, v.eventChoice);
    DDX_Radio(dx, m_process, v.processChoice);
    DDX_Text(dx, m_version, v.version);
    DDX_Text(dx, m_delay, v.delay);
    DDX_Radio(dx, m_location, v.locationChoice);
    DDX_Radio(dx, m_optimise, v.optimiseChoice);
    // The exact exchange suits these lists, in which one entry can be the beginning of another:
    // "1" must not select "10" in the level list.
    DDX_CBStringExact(dx, m_optLevel, v.optLevelText);
    DDX_CBStringExact(dx, m_level, v.levelText);
    // For other processors the four fields are hidden and stay out of the exchange, so their
    // content cannot stop OK.
    if (m_external && v.processorCode == 0x9001)
        for (int i = 0; i < 4; ++i)
            DDX_Text(dx, m_extEvent[i], v.extEvent[size_t(i)]);
}

// Derives the enabled and visible state from the loaded choices. The click handlers handle only
// later changes, so this has to run once the radios have been set.
void CProzessoption::ApplyRules() {
    Enable(m_optimise, 0, true);
    Enable(m_optimise, 1, true);
    m_optLevel->setEnabled(true);
    // checkedId is -1 when nothing is selected. The level and "Low" are then enabled while
    // "External" is locked, because only an explicit "High" permits it.
    const int event = m_event->checkedId(), priority = m_priority->checkedId();
    Enable(m_priority, 1, event != 1);
    m_level->setEnabled(priority != 0);
    Enable(m_event, 1, priority == 0);
    // The co-processor runs processes 1 to 4, and may run one without an event.
    const bool mibo = m_values.processorCode == 0x9001;
    m_event->button(2)->setVisible(mibo);
    for (int i = 4; i < 10; ++i)
        m_process->button(i)->setVisible(!mibo);
    if (m_external) {
        m_external->setVisible(mibo);
        // Visibility follows the processor, but the fields can be edited only while the external
        // source is selected, matching the handler in the constructor.
        m_external->setEnabled(event == 1);
    }
}

// The rules run at show time because they need both the loaded radios and the processor code in
// m_values.
void CProzessoption::showEvent(QShowEvent* event) {
    COrvelDialog::showEvent(event);
    ApplyRules();
}

CProcessOptionsT8::CProcessOptionsT8(QWidget* parent) : COrvelDialog(parent) {
    setWindowTitle(QStringLiteral("Process Options"));
    auto* layout = new QVBoxLayout(this);
    auto* event = Group(this, "Event");
    // Here "None" is offered from the start; this form has no rule that hides it or ties the event
    // to the priority.
    m_event = Radios(event, {{1028, "Timer"}, {1029, "External"}, {1032, "None"}});
    layout->addWidget(event);
    m_process = ProcessRadios(this, layout, 10);
    auto* form = new QFormLayout;
    m_loops = Edit(this, 1023);
    m_version = Edit(this, 1036);
    m_delay = Edit(this, 1005);
    form->addRow(QStringLiteral("Number of Loops:"), m_loops);
    form->addRow(QStringLiteral("Version :"), m_version);
    form->addRow(QStringLiteral("Initial Processdelay :"), m_delay);
    layout->addLayout(form);
    auto* priority = Group(this, "Priority");
    m_priority = Radios(priority, {{1026, "High"}, {1027, "Low"}});
    auto* longDelay = Group(this, "Control long Delays for Stop");
    m_longDelay = Radios(longDelay, {{1061, "No"}, {1062, "Yes"}});
    auto* optimise = Group(this, "Optimize");
    m_optimise = Radios(optimise, {{1067, "Yes"}, {1068, "No"}});
    for (QGroupBox* g : {priority, longDelay, optimise})
        layout->addWidget(g);
    layout->addWidget(OkCancel(this));
}

// Keeps the same value record as the other process form but exchanges a different part of it:
// loops and long delay instead of levels, location and external event.
void CProcessOptionsT8::DoDataExchange(CDataExchange& dx) {
    ProcessOptionValues& v = m_values;
    DDX_Text(dx, m_loops, v.loops);
    DDX_Radio(dx, m_longDelay, v.longDelayChoice);
    DDX_Radio(dx, m_process, v.processChoice);
    DDX_Radio(dx, m_optimise, v.optimiseChoice);
    DDX_Radio(dx, m_priority, v.priorityChoice);
    DDX_Radio(dx, m_event, v.eventChoice);
    DDX_Text(dx, m_version, v.version);
    DDX_Text(dx, m_delay, v.delay);
}

void CProcessOptionsT8::showEvent(QShowEvent* event) {
    COrvelDialog::showEvent(event);
    // The T2 board runs four processes.
    for (int i = 4; i < 10; ++i)
        Enable(m_process, i, m_values.processorCode != 200);
    Enable(m_optimise, 0, true);
    Enable(m_optimise, 1, true);
}

// --- settings ----------------------------------------------------------------------

COptionsOrvel::COptionsOrvel(QWidget* parent) : COrvelDialog(parent) {
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    m_sheet = new QTabWidget(this);
    layout->addWidget(m_sheet);

    auto* editor = new QWidget;
    auto* ef = new QFormLayout(editor);
    m_tabSize = Edit(editor, 1031);
    ef->addRow(QStringLiteral("Tabsize :"), m_tabSize);
    m_extNames = Named(new QCheckBox(QStringLiteral("Extended default names"), editor), 1209);
    ef->addRow(m_extNames);
    m_sheet->addTab(editor, QStringLiteral("Editor"));

    auto* syntax = new QWidget;
    auto* grid = new QGridLayout(syntax);
    // The row number ties together the label, the preview, both check boxes and the entry in the
    // colors, bold and italic arrays, so these must all keep one order.
    static const char* const labels[] = {
        "Standard :", "Comment :", "Keyword :", "external Keyword :", "Identifier :"};
    static const int previews[] = {1052, 1053, 1054, 1056, 1057};
    grid->addWidget(new QLabel(QStringLiteral("Bold"), syntax), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Italic"), syntax), 0, 4);
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), syntax), i + 1, 0);
        m_preview[i] = Edit(syntax, previews[i]);
        m_preview[i]->setText(QStringLiteral("TEST"));
        grid->addWidget(m_preview[i], i + 1, 1);
        // The index i is captured by value and names the row to the handler. The button ids run
        // from 1059 to 1063.
        auto* button = Named(new QPushButton(QStringLiteral("Change Color..."), syntax), 1059 + i);
        connect(button, &QPushButton::clicked, this, [this, i] { ChangeColor(i); });
        grid->addWidget(button, i + 1, 2);
        // Bold and italic alternate in the numbering: row 2 has 1071 for bold and 1072 for italic.
        m_boldBox[i] = Named(new QCheckBox(syntax), 1067 + 2 * i);
        m_italicBox[i] = Named(new QCheckBox(syntax), 1068 + 2 * i);
        grid->addWidget(m_boldBox[i], i + 1, 3);
        grid->addWidget(m_italicBox[i], i + 1, 4);
        for (QCheckBox* b : {m_boldBox[i], m_italicBox[i]})
            connect(b, &QCheckBox::clicked, this, [this, i] { StyleChanged(i); });
    }
    m_enabled = Named(new QCheckBox(QStringLiteral("Syntax Color and Autoindent enabled"), syntax), 1081);
    connect(m_enabled, &QCheckBox::clicked, this, [this] { m_changed = 1; });
    grid->addWidget(m_enabled, 6, 0, 1, 5);
    m_sheet->addTab(syntax, QStringLiteral("Syntax Color"));

    auto* language = new QWidget;
    auto* lg = Group(language, "");
    // Number 1057 also names the last preview on the syntax page, so a lookup by object name
    // should start from the page and not from the dialog.
    m_language = Radios(lg, {{1000, "Deutsch"}, {1057, "English"}});
    (new QVBoxLayout(language))->addWidget(lg);
    m_sheet->addTab(language, QStringLiteral("Language"));

    auto* dirs = new QWidget;
    auto* df = m_dirForm = new QFormLayout(dirs);
    static const std::pair<int, const char*> dirRows[] = {{1014, "BTL-Directory :"},
                                                          {1013, "Include-Directory :"},
                                                          {1044, "Lib-Directory :"},
                                                          {1237, "Drv-Directory :"}};
    for (int i = 0; i < 4; ++i) {
        m_dirs[i] = Edit(dirs, dirRows[i].first);
        df->addRow(QString::fromLatin1(dirRows[i].second), m_dirs[i]);
    }
    // Hidden until LoadSettings finds the flag for the driver directory in the record.
    df->setRowVisible(m_dirs[3], false);
    m_sheet->addTab(dirs, QStringLiteral("Directory"));
    layout->addWidget(OkCancel(this));
}

// m_changed starts at 0 for each load and is raised by the controls of the syntax page: a style
// box, a different color or the enable box.
void COptionsOrvel::LoadSettings(const EditorSettingsRecord& record) {
    m_values = record;
    m_changed = 0;
    m_dirForm->setRowVisible(m_dirs[3], record.driverDirectoryShown);
}

void COptionsOrvel::DoDataExchange(CDataExchange& dx) {
    EditorSettingsRecord& v = m_values;
    // The tab size goes through a local copy, so a refused entry, such as 0 or 33, never reaches
    // the record. Returning early also leaves the remaining fields unstored.
    int32_t tab = v.tabSize;
    DDX_Text(dx, m_tabSize, tab, 1, 32);
    if (dx.failed) return;
    v.tabSize = tab;
    DDX_Check(dx, m_extNames, v.extDefaultName);
    for (int i = 0; i < 5; ++i) {
        DDX_Check(dx, m_boldBox[i], v.bold[i]);
        DDX_Check(dx, m_italicBox[i], v.italic[i]);
    }
    DDX_Check(dx, m_enabled, v.coloring);
    DDX_Radio(dx, m_language, v.language);
    DDX_Text(dx, m_dirs[0], v.bootDirectory);
    DDX_Text(dx, m_dirs[1], v.includeDirectory);
    DDX_Text(dx, m_dirs[2], v.libraryDirectory);
    // The row must be visible to take part; otherwise the record keeps its driver directory
    // untouched.
    if (v.driverDirectoryShown) DDX_Text(dx, m_dirs[3], v.driverDirectory);
    // The previews read the check boxes, so they can be drawn only after the boxes have been
    // loaded above.
    if (!dx.m_bSaveAndValidate)
        for (int i = 0; i < 5; ++i)
            ShowPreview(i);
}

// Takes the style from the check boxes but the color from m_values, because a color has no control
// of its own in which it could be kept.
void COptionsOrvel::ShowPreview(int i) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(m_boldBox[i]->isChecked());
    font.setItalic(m_italicBox[i]->isChecked());
    m_preview[i]->setFont(font);
    const int c = m_values.colors[i];
    QPalette p = m_preview[i]->palette();
    // Colors are packed with red in the lowest byte, then green, then blue: 33023 is 0x0080FF,
    // which gives red 255, green 128 and blue 0.
    p.setColor(QPalette::Text, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    m_preview[i]->setPalette(p);
}

// Writes both styles into m_values at once, not only on OK, so the record and the preview agree
// while the dialog is open.
void COptionsOrvel::StyleChanged(int i) {
    m_values.bold[i] = m_boldBox[i]->isChecked() ? 1 : 0;
    m_values.italic[i] = m_italicBox[i]->isChecked() ? 1 : 0;
    m_changed = 1;
    ShowPreview(i);
}

// Lets the user choose a color for one row, through the m_chooseColor callback when one is set and
// through the standard color dialog otherwise.
void COptionsOrvel::ChangeColor(int i) {
    int color = m_values.colors[i];
    bool ok = false;
    if (m_chooseColor) {
        ok = m_chooseColor(color);
    } else {
        const int c = color;
        QColor chosen = QColorDialog::getColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), this);
        // A cancelled color dialog returns an invalid color; the row and m_changed then stay as
        // they were.
        ok = chosen.isValid();
        // Packs the color in the same byte order in which it was unpacked: red 255, green 128 and
        // blue 0 give 255 + 128 * 256 = 33023.
        if (ok) color = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    }
    if (!ok) return;
    // The comparison has to come before the assignment. Confirming the color already in use does
    // not count as a change.
    if (color != m_values.colors[i]) m_changed = 1;
    m_values.colors[i] = color;
    ShowPreview(i);
}

// --- connect, clear ------------------------------------------------------------------

CConnect_Net::CConnect_Net(QWidget* parent) : COrvelDialog(parent) {
    setWindowTitle(QStringLiteral("Connect"));
    // The first protocol is the preselection; the text must match an entry of the table for
    // ProtocolSequenceOf to find it later.
    m_protocol = kConnectProtocols[0].text;
    auto* layout = new QVBoxLayout(this);
    auto* info = Named(new QPlainTextEdit(this), 1031);
    info->setReadOnly(true);
    info->setPlainText(
        QString::fromStdString(ConnectInformationText()).replace(QStringLiteral("\r\n"), "\n"));
    layout->addWidget(info);
    auto* form = new QFormLayout;
    QStringList protocols;
    for (const ConnectProtocol& p : kConnectProtocols)
        protocols << QString::fromUtf8(p.text);
    // The combo is editable, so its text can be something that is not in the table;
    // ProtocolSequenceOf answers that with an empty sequence.
    m_protocolCombo = Combo(this, 1009, protocols, true);
    m_endpointEdit = Edit(this, 1007);
    m_serverEdit = Edit(this, 1008);
    m_passwordEdit = Edit(this, 1010);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Protocol :"), m_protocolCombo);
    form->addRow(QStringLiteral("Endpoint :"), m_endpointEdit);
    form->addRow(QStringLiteral("Server :"), m_serverEdit);
    form->addRow(QStringLiteral("Password :"), m_passwordEdit);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* connectButton = Named(new QPushButton(QStringLiteral("Connect"), this), 1011);
    auto* disconnect = Named(new QPushButton(QStringLiteral("Disconnect"), this), 1012);
    auto* close = Named(new QPushButton(QStringLiteral("Close"), this), 1);
    close->setDefault(true);
    // Without this, a focused push button in a Qt dialog takes over the role of default, and Enter
    // would connect or disconnect instead of closing.
    connectButton->setAutoDefault(false);
    disconnect->setAutoDefault(false);
    connect(connectButton, &QPushButton::clicked, this, &CConnect_Net::OnConnect);
    connect(disconnect, &QPushButton::clicked, this, &CConnect_Net::OnDisconnect);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    for (QPushButton* b : {connectButton, disconnect, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
}

void CConnect_Net::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, m_endpointEdit, m_endpoint);
    DDX_Text(dx, m_passwordEdit, m_password);
    DDX_CBString(dx, m_protocolCombo, m_protocol);
    DDX_Text(dx, m_serverEdit, m_server);
}

// Stores the fields, translates the protocol and calls the library. The dialog stays open whatever
// the result, and a message appears only on failure.
void CConnect_Net::OnConnect() {
    if (!UpdateData(true)) return;
    // Kept in a local so that the pointer from c_str() stays valid; the converted texts are
    // temporaries that live until the call below has returned.
    const std::string sequence = ProtocolSequenceOf(m_protocol);
#ifndef TARVO_DIALOGS_NO_DEVICE_LIBRARY
    // The device library takes Windows-1252 texts.
    if (tarvo32::Ord320_NetConnect(sequence.c_str(), ToAnsi(QString::fromStdString(m_server)).c_str(),
                                   ToAnsi(QString::fromStdString(m_endpoint)).c_str(),
                                   ToAnsi(QString::fromStdString(m_password)).c_str(), 1) == 0) {
        // A refused binding is said: the user would believe the device remote.
        const int32_t code = tarvo32::Ord611_LastError();
        // The unsupported case has a text in both languages. Other codes use the phrase of the
        // library, shaped by Sentence.
        QString text = code == TARVO_ERR_NET_UNSUPPORTED
                           ? Tr("Remote device servers are not supported.",
                                "Entfernte Ger\u00e4teserver werden nicht unterst\u00fctzt.")
                           : Sentence(FromAnsi(tarvo32::ErrorText(code)));
        // An unknown code may have no text at all, and an empty message box would tell the user
        // nothing.
        if (text.isEmpty()) text = Tr("The connection failed.", "Die Verbindung ist fehlgeschlagen.");
        ShowMessage(this, text, MessageKind::Error);
    }
#endif
}

void CConnect_Net::OnDisconnect() {
#ifndef TARVO_DIALOGS_NO_DEVICE_LIBRARY
    tarvo32::Ord321_NetDisconnect();
#endif
}

CClearDialog::CClearDialog(Kind kind, QWidget* parent) : COrvelDialog(parent), m_kind(kind) {
    setWindowTitle(kind == Data ? QStringLiteral("Clear Data") : QStringLiteral("Clear Process"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(
        kind == Data
            ? QStringLiteral("Please, insert the index of the allocated array, that shoud be deallocated :")
            : QStringLiteral("Please insert the processnumber :"),
        this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    m_edit = Edit(this, 1031);
    layout->addWidget(m_edit);
    layout->addWidget(OkCancel(this));
}

// The range depends on the kind: 1 to 255 for a data array, 1 to 15 for a process. Both fit the
// 16-bit number passed to the library.
void CClearDialog::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, m_edit, m_number, 1, m_kind == Data ? 255 : 15);
}

// Asks for confirmation and then clears the data or the process on the device.
void CClearDialog::OnOK() {
    // The qualified call ends the dialog directly, without going through an overriding accept, and
    // the question follows afterwards.
    QDialog::accept();
    // Device number 0 means "NONE", so there is nothing to clear and no question is asked.
    if (g_DeviceNumber == 0) return;
    const QString question = (m_kind == Data ? QStringLiteral(" Do You wand to delete Data No.: ")
                                             : QStringLiteral(" Do You wand to delete Process No.: ")) +
                             QString::number(m_number);
    if (!AskYesNo(this, question, false, true)) return;
    // Translated here because the delayed check further down needs its own copy of the text.
    const QString failure = Tr("The Tarvo-system does not respond,", "Das Tarvo-System meldet sich nicht");
#ifndef TARVO_DIALOGS_NO_DEVICE_LIBRARY
    const auto device = static_cast<uint16_t>(g_DeviceNumber);
    const auto number = static_cast<int16_t>(m_number);
    if (m_kind == Data) {
        if (tarvo32::Ord406_ClearData(number, device) == 0) ShowMessage(nullptr, failure, MessageKind::Error);
        return;
    }
    tarvo32::Ord68_StopProcess(number, device);
    // The process is cleared half a second after its stop.
    QTimer::singleShot(500, [number, device, failure] {
        if (tarvo32::Ord602_ClearProcess(number, device) != 0)
            ShowMessage(nullptr, failure, MessageKind::Error);
    });
#else
    ShowMessage(nullptr, failure, MessageKind::Error);
#endif
}

// --- parameter options, trace setup -------------------------------------------------------

CParaOptions::CParaOptions(QWidget* parent) : COrvelDialog(parent) {
    setWindowTitle(QStringLiteral("Parameter Options"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int k = 0; k < 14; ++k) {
        // Eight boxes fill the first column and six the second: k = 9 is "Hex Par_10", named
        // c1025, in row 1 of column 1.
        m_boxes[k] = Named(new QCheckBox(QStringLiteral("Hex Par_%1").arg(k + 1), this), 1016 + k);
        grid->addWidget(m_boxes[k], k < 8 ? k : k - 8, k < 8 ? 0 : 1);
    }
    layout->addLayout(grid);
    layout->addWidget(OkCancel(this));
}

// Reads fourteen values, so the caller must pass an array of at least that length.
void CParaOptions::SetHexFlags(const int32_t* flags) {
    for (int k = 0; k < 14; ++k)
        m_hex[k] = flags[k];
}

void CParaOptions::DoDataExchange(CDataExchange& dx) {
    for (int k = 0; k < 14; ++k)
        DDX_Check(dx, m_boxes[k], m_hex[k]);
}

TracingEnable::TracingEnable(QWidget* parent) : COrvelDialog(parent) {
    setWindowTitle(QStringLiteral("Trace Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* buffer = Group(this, "Tracebuffer");
    auto* form = new QFormLayout(buffer);
    m_dataNumber = Edit(buffer, 1170);
    m_length = Edit(buffer, 1171);
    m_dmLocal = Named(new QCheckBox(QStringLiteral("Dm_local:"), buffer), 1173);
    form->addRow(QStringLiteral("DataNo.:"), m_dataNumber);
    form->addRow(QStringLiteral("Length :"), m_length);
    form->addRow(m_dmLocal);
    layout->addWidget(buffer);
    m_enabled = Named(new QCheckBox(QStringLiteral("Enabled"), this), 1172);
    layout->addWidget(m_enabled);
    layout->addWidget(OkCancel(this));
}

// Copies the settings into the members of the dialog; StoreSettings is its counterpart. The dialog
// works on these copies, and the settings change only when the caller stores them.
void TracingEnable::LoadSettings(const TraceSettings& t) {
    dataNumber = t.dataNumber;
    length = t.bufferLength;
    dmLocal = t.dmLocal;
    enabled = t.enabled;
}

void TracingEnable::StoreSettings(TraceSettings& t) const {
    t.dataNumber = dataNumber;
    t.bufferLength = length;
    t.dmLocal = dmLocal;
    t.enabled = enabled;
}

void TracingEnable::DoDataExchange(CDataExchange& dx) {
    // The two flags pass through int locals and return to the members only if no field was
    // refused. On loading they come back unchanged.
    int dm = dmLocal, on = enabled;
    DDX_Check(dx, m_dmLocal, dm);
    DDX_Text(dx, m_length, length);
    DDX_Text(dx, m_dataNumber, dataNumber);
    DDX_Check(dx, m_enabled, on);
    if (dx.failed) return;
    dmLocal = dm;
    enabled = on;
}

// --- debug errors ---------------------------------------------------------------------------

namespace {
// The window behind CDebugMeldungen. It only displays: the text belongs to the log of the owner,
// and both closing and clearing are handed to the owner, so the messages survive the window.
class DebugWindow : public QDialog {
public:
    explicit DebugWindow(CDebugMeldungen* owner) : QDialog(nullptr), m_owner(owner) {
        setObjectName(QStringLiteral("DebugErrors"));
        setWindowTitle(QStringLiteral("Debug Errors"));
        setAttribute(Qt::WA_DeleteOnClose);
        edit = Named(new QPlainTextEdit(this), 1211);
        edit->setReadOnly(true);
        clear = Named(new QPushButton(QStringLiteral("Clear History"), this), 1212);
        connect(clear, &QPushButton::clicked, owner, &CDebugMeldungen::OnClearHistory);
        resize(400, 260);
    }
    QPlainTextEdit* edit;
    QPushButton* clear;

protected:
    // There is no layout, so this is the only place that positions the two children. At 400 x 260
    // the text takes 382 x 228 from (6, 6) and the button 80 x 19 at (308, 239), which leaves 5
    // pixels between them.
    void resizeEvent(QResizeEvent*) override {
        const int cx = width(), cy = height();
        edit->setGeometry(6, 6, cx - 18, cy - 32);
        clear->setGeometry(cx - 92, cy - 21, 80, 19);
    }
    // Esc and the close button of the title bar arrive here through reject. The owner hides the
    // window and schedules its deletion, so the base implementation is not called.
    void done(int) override { m_owner->Close(); }

private:
    CDebugMeldungen* m_owner;
};
} // namespace

CDebugMeldungen::CDebugMeldungen(QObject* parent) : QObject(parent) {}

CDebugMeldungen::~CDebugMeldungen() {
    // The window has no parent that would delete it. Deleting a null pointer is allowed, so a
    // window that was already closed needs no test.
    delete m_window.data();
}

// Creates the window if there is none, or reuses the existing one, and fills it with everything
// logged so far, including messages that came while it was closed.
void CDebugMeldungen::Open(QWidget* frame) {
    if (!m_window) m_window = new DebugWindow(this);
    if (frame) {
        // Covers the area of the frame in screen coordinates, extended downwards by 20 pixels,
        // because the window is a top-level one.
        QRect r(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        r.setBottom(r.bottom() + 20);
        m_window->setGeometry(r);
    }
    m_open = true;
    ShowHistory();
    m_window->show();
}

void CDebugMeldungen::Close() {
    m_open = false;
    if (m_window) {
        QDialog* w = m_window;
        // Cleared first, so that from here on ShowHistory finds no window and the next Open builds
        // a new one instead of reviving the one being deleted.
        m_window = nullptr;
        w->hide();
        // Close can be running inside done() of this very window, so deletion waits for the event
        // loop; an immediate delete would destroy the object while its own method is still active.
        w->deleteLater();
    }
}

// Stores the message whether or not the window is open. A process number outside 0 to 19 is
// dropped and the display stays as it is.
void CDebugMeldungen::AddProcessMessage(const std::string& message, int process) {
    if (!m_log.AddProcessMessage(message, process)) return; // no slot for it
    ShowHistory();
}

void CDebugMeldungen::OnClearHistory() {
    m_log.ClearHistory();
    ShowHistory();
}

void CDebugMeldungen::ShowHistory() {
    // The cast holds because Open is the only place that assigns a window, and it always creates a
    // DebugWindow.
    auto* w = static_cast<DebugWindow*>(m_window.data());
    if (!w) return;
    // The whole text is set anew each time. The log uses Windows line ends in its 8-bit text,
    // which are reduced to the plain line feed the edit works with.
    w->edit->setPlainText(FromAnsi(m_log.History()).replace(QStringLiteral("\r\n"), "\n"));
    // The newest ten lines in view.
    w->edit->verticalScrollBar()->setValue(w->edit->verticalScrollBar()->maximum());
}

// --- resources ---------------------------------------------------------------------------------

CPropPageTyp::CPropPageTyp(int kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setObjectName(Title());
    // Only kinds 1 and 2 have number labels; a page of another kind stays empty apart from its
    // object name.
    if (kind != 1 && kind != 2) return;
    for (int n = 1; n <= 80; ++n) {
        // Labels are named c1201 to c1280, the number shown plus 1200, so the label for a
        // parameter can be found from its number.
        auto* label = Named(new QLabel(QString::number(n), this), 1200 + n);
        label->setAlignment(Qt::AlignCenter);
        const LabelRect r = ResourceLabelRect(n);
        label->setGeometry(r.x, r.y, r.width, r.height);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        label->setPalette(p);
    }
    setMinimumSize(170, 330);
}

QString CPropPageTyp::Title() const {
    return m_kind == 1 ? QStringLiteral("Par") : m_kind == 2 ? QStringLiteral("FPar") : QStringLiteral("Typ");
}

// The tab sheet has a fixed place and size instead of a layout; it starts empty and receives its
// pages from SetCaptionAndTypePages.
CPropPageProc::CPropPageProc(QWidget* parent) : QWidget(parent) {
    m_sheet = new QTabWidget(this);
    m_sheet->setGeometry(0, 0, 170, 370);
    setMinimumSize(170, 370);
}

// Each call appends another "Par" and "FPar" page, so it is meant to be called once per object.
// The caption also becomes the object name.
void CPropPageProc::SetCaptionAndTypePages(const QString& caption) {
    m_caption = caption;
    setObjectName(caption);
    for (int kind : {1, 2}) {
        // Created without a parent; addTab takes the page over, and it is deleted together with
        // the sheet.
        auto* page = new CPropPageTyp(kind);
        m_sheet->addTab(page, page->Title());
    }
}
