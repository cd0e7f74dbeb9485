// The configuration dialogs under the offscreen platform: typed entries,
// real focus changes, one box per refusal, and a Cancel that changes nothing.
#include "channel_config_form.h"
#include "common.h"
#include "config_math_form.h"
#include "configuration.h"
#include "digital_config_form.h"
#include "display_config_form.h"
#include "recording_config_form.h"
#include "test_application.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace fenrik {
namespace {

// Each test starts from a rebuilt global GConfiguration of four default channels and one display
// window, whose three lines show channels 1 to 3. The dialogs read that global when they are
// prepared and are expected to write to it on OK, so a test changes GConfiguration first, opens
// the form, acts on it, and then compares either the global or its saved text.
class Dialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    // The order matters: SetDefaults clears what the previous test left behind, and the channels
    // are in place before the window and its graphs are built from the same configuration.
    void SetUp() override {
        // The separator is global state. The tests type texts such as "0.09" and expect "100.0",
        // so it has to be a point whatever ran before.
        SetDecimalSeparator('.');
        GConfiguration.SetDefaults();
        Channels(4);
        GConfiguration.DisplayWindows[0] = NewDisplayWindow(GConfiguration);
        GConfiguration.DisplayWindows[0].Graphs = {NewGraph(GConfiguration, 1), NewGraph(GConfiguration, 2),
                                                   NewGraph(GConfiguration, 3)};
        // The line count is stored apart from the Graphs vector, so a change to one needs the same
        // change to the other.
        GConfiguration.DisplayWindows[0].GraphsSize = 3;
    }
    // Position k holds channel number k + 1, so a Source of 1 means Channels[0]. With four
    // channels, 5 is the first number that is not defined.
    static void Channels(int n) {
        GConfiguration.SetChannelCount(n);
        for (int k = 0; k < n; ++k)
            GConfiguration.Channels[k] = DefaultChannel(k + 1);
    }
    // Repeats the event processing so that work a handler posts, such as moving the focus back
    // after a refusal, has a chance to run before the test looks at the result.
    static void Settle() {
        for (int k = 0; k < 3; ++k)
            QApplication::processEvents();
    }
    // Types into a field and leaves it with the Tab key.
    static void TypeAndLeave(QLineEdit* edit, const QString& text) {
        // The field must really gain and then lose the focus, because the checks under test run
        // when it is left. An empty text sends no keys, so the field is then left empty.
        edit->setFocus(Qt::TabFocusReason);
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        Settle();
    }
    static void Show(QDialog& d) {
        d.show();
        // Qt gives the keyboard focus only to a widget of the active window; without activation
        // the hasFocus checks and the focus-out checks would not work.
        d.activateWindow();
        Settle();
    }
    // Must be declared before scope, which holds its address: members are destroyed in reverse
    // order, so the message service is given back before the recorder goes.
    MessageRecorder messages;
    ScopedMessageService scope{&messages};
};

// Escape and Cancel write nothing, whatever was changed first.
TEST_F(Dialogs, CancelAndEscapeLeaveTheConfigurationAsSaved) {
    GConfiguration.DisplayWindows[0].Graphs[2].Source = 9; // shows "not defined"
    GConfiguration.DisplayWindows[0].DigitalDisplays[0].Source = 9;
    // Taken after the two undefined sources are set. Each dialog therefore also has to leave those
    // as they are, and not replace them with a channel that exists.
    const std::string saved = GConfiguration.SaveText(false);
    {
        // Each dialog lives in its own block and is destroyed before the next one opens, so a
        // write made while closing or destroying it would show in the final comparison too.
        TConfigForm1 form;
        form.FormShow();
        Show(form);
        form.BNewChannelClick();
        form.SG1->setCurrentCell(0, 1);
        form.BDeleteChannelClick();
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }
    {
        TConfigForm2 form;
        form.Prepare(0, false);
        Show(form);
        form.BNewGraphClick();
        form.BNewWindowClick();
        form.BCancel->click();
    }
    {
        TConfigForm4 form;
        form.FormShow();
        Show(form);
        TypeAndLeave(form.EDFilename, "Other.dat");
        form.CXUseDefaultEXT->click();
        QTest::keyClick(&form, Qt::Key_Escape);
    }
    {
        TConfigDigitalForm form;
        form.ShowForWindow(GConfiguration.DisplayWindows[0]);
        Show(form);
        form.BUseGraphClick();
        form.BCancel->click();
    }
    EXPECT_EQ(GConfiguration.SaveText(false), saved);
}

TEST_F(Dialogs, HelpButtonsAskForTheirContexts) {
    std::vector<int32_t> contexts;
    // The handler keeps a reference to the local vector, so it has to be removed again before the
    // test ends.
    SetFormHelp([&contexts](int32_t context) { contexts.push_back(context); });
    // The forms are neither prepared nor shown: the help buttons have to work straight after
    // construction.
    TConfigForm1 channels;
    TConfigForm2 display;
    TConfigForm4 recording;
    TConfigMathForm maths;
    TConfigDigitalForm digital;
    for (QPushButton* b : {channels.BHelp, display.BHelp, recording.BHelp, maths.BHelp, digital.BHelp})
        b->click();
    SetFormHelp(nullptr);
    EXPECT_EQ(contexts, (std::vector<int32_t>{2000, 3000, 4000, 6000, 8000}));
}

TEST_F(Dialogs, MathDialogRefusesOneBoxAtATimeAndChecksAtOk) {
    TConfigMathForm form;
    MathRecord none;
    // An empty record stands for no function, for which the value fields and channel lists stay
    // hidden.
    form.Prepare(1, none, {"Channel 1"});
    Show(form);
    EXPECT_EQ(form.CBFunction->currentText(), "none");
    EXPECT_FALSE(form.EDValue[0]->isVisible());
    EXPECT_FALSE(form.CBChannel1->isVisible());

    // A float parameter is typed in an edit box as an integer one is.
    const int integration = form.CBFunction->findText("Integration");
    form.CBFunction->setCurrentIndex(integration);
    // Setting the index from code does not emit Qt's activated signal, so the test calls the
    // handler itself. PopupToIndex turns the list position into the function number that
    // MathRecord stores; the two must not be mixed up.
    form.ChangeMathFunction(PopupToIndex(integration));
    EXPECT_EQ(form.LBLValue[0]->text(), "Scale factor");
    EXPECT_TRUE(form.EDValue[0]->isVisible());

    MathRecord filter;
    filter.FIndex = 3;
    filter.FValue[0] = 200;
    // Channel 5 is not among the three names given to Prepare, so the list falls back to its first
    // entry. The count of 4 is that entry plus the three channels.
    filter.FChannel1 = 5;
    // With AdditionalMath off, the warning label is expected once the moving average is chosen.
    GConfiguration.AdditionalMath = false;
    form.Prepare(3, filter, {"Channel 1", "Channel 2", "Channel 3"});
    EXPECT_EQ(form.CBChannel1->currentText(), "-- self --");
    EXPECT_EQ(form.CBChannel1->count(), 4);
    const int sma = form.CBFunction->findText("Moving Average Filter");
    form.CBFunction->setCurrentIndex(sma);
    form.ChangeMathFunction(PopupToIndex(sma));
    // Choosing a function keeps the number already in the field, even though 200 is above the
    // limit of 100 that this filter has.
    EXPECT_EQ(form.EDValue[0]->text(), "200");
    EXPECT_TRUE(form.LBLWarning->isVisible());

    // Entering the edit remembers 200; 300 is refused and 200 comes back.
    form.EDValue[0]->setFocus(Qt::TabFocusReason);
    Settle();
    // Selecting the text lets the typed keys replace 200; without it they would be added to the
    // old number.
    form.EDValue[0]->selectAll();
    QTest::keyClicks(form.EDValue[0], "300");
    form.BOk->setFocus(Qt::TabFocusReason);
    Settle();
    // Exactly one box is expected, although the refusal moves the focus back into the field and so
    // causes further focus changes.
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"Please enter an Integer value between 1 and 100."});
    EXPECT_EQ(form.EDValue[0]->text(), "200");
    EXPECT_TRUE(form.EDValue[0]->hasFocus());

    // The carried-over 200 does not pass OK either.
    form.BOkClick();
    EXPECT_TRUE(form.isVisible());
    // OK runs the range check again on the field's present text. This catches a value that was
    // never typed here, so a second box appears and the form stays open.
    EXPECT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(messages.boxes.back().text, "Please enter an Integer value between 1 and 100.");
    // Setting the text from code passes by the focus check, so the check at OK alone decides that
    // 20 lies within 1 to 100.
    form.EDValue[0]->setText("20");
    form.BOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    MathRecord out;
    form.GetMathRecord(out);
    EXPECT_EQ(out.FValue[0], 20);
    EXPECT_EQ(out.FIndex, PopupToIndex(sma));
}

// The text of grid cell (row, column of the given kind).
std::string Cell(TConfigForm1& f, int row, ChannelColumn c) {
    // Takes the column from its kind rather than a fixed number, so the tests do not depend on the
    // order of the columns. Rows count from 0, so row 1 is channel 2.
    return CellText(f.SG1, row, f.ColumnOf(c));
}

TEST_F(Dialogs, ChannelTableEditsChecksAndOk) {
    // Channel 2 gets values that differ from what OK is expected to store. An index of 0 means
    // that none is set and shows as "-".
    GConfiguration.Channels[1].Index = 0;
    GConfiguration.Channels[1].AnalogGain = 3;
    GConfiguration.Channels[1].RecordFormat = "0.0";
    GConfiguration.Channels[1].Source = 1;
    // Channel 9 does not exist among the four, so the X-axis list shows its entry 0, and OK then
    // stores 0.
    GConfiguration.XChannel = 9;
    TConfigForm1 form;
    form.FormShow();
    Show(form);
    EXPECT_EQ(form.SG1->columnCount(), 11);
    EXPECT_EQ(Cell(form, 1, ChannelColumn::Index), "-");
    EXPECT_EQ(form.CBXAxis->currentIndex(), 0);

    // Index: a refusal restores the text and keeps the focus; one box each.
    const int index = form.ColumnOf(ChannelColumn::Index);
    // CellClick counts rows and columns from one, while Cell and ColumnOf count from zero: the
    // click on (2, index + 1) edits the cell that Cell(form, 1, Index) reads.
    form.CellClick(2, index + 1);
    ASSERT_TRUE(form.Editors->EditSG->isVisible());
    QTest::keyClicks(form.Editors->EditSG, "300");
    QTest::keyClick(form.Editors->EditSG, Qt::Key_Return);
    Settle();
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"Please enter an index value between 1 and 256."});
    EXPECT_EQ(form.Editors->EditSG->text(), "-");
    EXPECT_TRUE(form.Editors->EditSG->hasFocus());
    // A text that is no number gets another message than a number outside 1 to 256, and it too
    // brings up just one more box.
    form.Editors->EditSG->setText("x");
    QTest::keyClick(form.Editors->EditSG, Qt::Key_Return);
    Settle();
    EXPECT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(messages.boxes.back().text, "Please enter a valid index value.");
    form.Editors->EditSG->setText("-");
    // The refusal has put "-" back, so the field is emptied first; otherwise the typed 7 would be
    // added to that text.
    form.Editors->EditSG->setText("");
    QTest::keyClicks(form.Editors->EditSG, "7");
    QTest::keyClick(form.Editors->EditSG, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Cell(form, 1, ChannelColumn::Index), "7");

    // Digit Gain takes an exponent and shows it as a number text.
    const int gain = form.ColumnOf(ChannelColumn::DigitGain);
    form.CellClick(1, gain + 1);
    ASSERT_TRUE(form.Editors->ComboBoxSG->isVisible());
    form.Editors->ComboBoxSG->setEditText("1e-6");
    // Moving the focus to the grid is what ends the edit: the combo box text is checked and, if
    // valid, written to the cell.
    form.SG1->setFocus();
    Settle();
    EXPECT_EQ(Cell(form, 0, ChannelColumn::DigitGain), "1E-6");
    form.CellClick(1, gain + 1);
    form.Editors->ComboBoxSG->setEditText("word");
    form.SG1->setFocus();
    Settle();
    EXPECT_EQ(messages.boxes.back().text, "Please enter a valid gain value.");
    EXPECT_EQ(messages.boxes.size(), 3u);
    // The refused text leaves the editor open, so a valid gain is entered before the test goes on
    // to another cell. This 1 is also the gain expected for channel 1 after OK.
    form.Editors->ComboBoxSG->setEditText("1");
    form.SG1->setFocus();
    Settle();

    // Renaming shows in the X-axis list at once.
    const int name = form.ColumnOf(ChannelColumn::Name);
    form.CellClick(3, name + 1);
    form.Editors->EditSG->setText("Pressure");
    form.SG1->setFocus();
    Settle();
    // Entry 0 of the list stands for no channel, so channel n is found at position n.
    EXPECT_EQ(form.CBXAxis->itemText(3), "Pressure");

    form.BOkClick();
    const Channel& c = GConfiguration.Channels[1];
    EXPECT_EQ(c.Index, 7);
    // OK also resets fields that were not edited here: the analog gain of 3 becomes 1.0, the
    // format "0.0" becomes "0.0000" and source 1 becomes 0.
    EXPECT_EQ(c.AnalogGain, 1.0);
    EXPECT_EQ(c.TransType, 1);
    EXPECT_EQ(c.ValType, 0);
    EXPECT_EQ(c.RecordFormat, "0.0000");
    EXPECT_EQ(c.Source, 0);
    EXPECT_EQ(GConfiguration.Channels[0].Gain, 1.0);
    EXPECT_EQ(GConfiguration.XChannel, 0);
}

// An editor open when Escape closes the form is gone at the next opening,
// and every header and cell text shows whole, ten rows and more included.
TEST_F(Dialogs, ChannelTableEditorEndsWithTheFormAndTextsFit) {
    Channels(12);
    TConfigForm1 form;
    // The same form object is opened twice, because an editor left over from the first opening can
    // only show in the second.
    for (int opening = 0; opening < 2; ++opening) {
        form.FormShow();
        Show(form);
        EXPECT_FALSE(form.Editors->ComboBoxSG->isVisible()) << opening;
        EXPECT_FALSE(form.Editors->EditSG->isVisible()) << opening;
        // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, so it is
        // called through a pointer to the base class.
        const QAbstractItemView* view = form.SG1;
        for (int c = 0; c < form.SG1->columnCount(); ++c) {
            EXPECT_GE(form.SG1->columnWidth(c), view->sizeHintForColumn(c)) << c;
            EXPECT_GE(form.SG1->columnWidth(c), form.SG1->horizontalHeader()->sectionSizeHint(c)) << c;
        }
        form.CellClick(1, form.ColumnOf(ChannelColumn::DigitGain) + 1);
        ASSERT_TRUE(form.Editors->ComboBoxSG->isVisible());
        // The key goes to the widget that has the focus, inside the open editor, and not to the
        // form. It must still get through and close the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        Settle();
        EXPECT_FALSE(form.isVisible());
    }
    // Escape stored nothing.
    EXPECT_EQ(GConfiguration.ChannelCount, 12);
    EXPECT_TRUE(messages.boxes.empty());
}

// A name cell keeps at most 64 characters, in the channel table and in the digital displays' table alike.
TEST_F(Dialogs, TextCellsTakeAtMost64Characters) {
    Channels(2);
    TConfigForm1 form;
    form.FormShow();
    Show(form);
    form.CellClick(2, form.ColumnOf(ChannelColumn::Name) + 1);
    ASSERT_TRUE(form.Editors->EditSG->isVisible());
    form.Editors->EditSG->clear();
    // Of the 70 typed letters the field drops the last six by itself, so 64 are stored and no
    // message box appears.
    QTest::keyClicks(form.Editors->EditSG, QString(70, 'N'));
    QTest::keyClick(form.Editors->EditSG, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Cell(form, 1, ChannelColumn::Name), std::string(64, 'N'));
    EXPECT_TRUE(messages.boxes.empty());

    TConfigDigitalForm digital;
    EXPECT_EQ(digital.Editors->EditSG->maxLength(), 64);
}

TEST_F(Dialogs, ChannelTableLimitsMovesAndScan) {
    // 256 is the upper limit of the table: a further new channel is ignored and the row count
    // stays as it was.
    Channels(256);
    {
        TConfigForm1 form;
        form.FormShow();
        form.BNewChannelClick();
        EXPECT_EQ(form.ChannelRows(), 256);
    }
    // At the lower limit the last channel cannot be deleted, so the table is left with at least
    // one row.
    Channels(1);
    TConfigForm1 form;
    form.FormShow();
    EXPECT_FALSE(form.BDeleteChannel->isEnabled());

    Channels(3);
    // Channel 2 is now referred to by the X axis, a graph, the recording trigger and the maths of
    // channel 3. Moving its row has to renumber all of these together.
    GConfiguration.XChannel = 2;
    GConfiguration.DisplayWindows[0].Graphs[0].Source = 2;
    GConfiguration.Storage.SyncChannel = 2;
    GConfiguration.Channels[2].FIndex = 11; // Addition of channels 2 and self
    GConfiguration.Channels[2].FChannel1 = 2;
    form.FormShow();
    Show(form);
    form.SG1->setCurrentCell(1, 1);
    // Channel 2 trades places with channel 1, so references to 2 become 1. The second graph
    // already used channel 2 and follows as well, while the third keeps its source 3.
    form.BUpClick();
    EXPECT_EQ(form.CBXAxis->currentIndex(), 1);
    // Windows() is the form's working copy. The renumbered graphs are visible there before OK
    // writes anything to GConfiguration.
    EXPECT_EQ(form.Windows()[0].Graphs[0].Source, 1);
    EXPECT_EQ(form.Windows()[0].Graphs[1].Source, 1);
    EXPECT_EQ(form.Windows()[0].Graphs[2].Source, 3);
    form.BOkClick();
    EXPECT_EQ(GConfiguration.XChannel, 1);
    EXPECT_EQ(GConfiguration.Storage.SyncChannel, 1);
    EXPECT_EQ(GConfiguration.Channels[0].Name, "Channel 2");
    EXPECT_EQ(GConfiguration.Channels[2].FChannel1, 1);

    // A failing scan leaves the grid; a working one replaces the rows and
    // refreshes the X-axis list and Delete.
    GConfiguration.AutoConfig = true;
    form.FormShow();
    // ScanModules can be replaced, so no hardware is needed. A scan that fills in nothing counts
    // as failed, and the three rows stay.
    form.ScanModules = [](TChannelArray&) {};
    form.BAutoConfigClick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Auto config failed."});
    EXPECT_EQ(form.ChannelRows(), 3);
    form.ScanModules = [](TChannelArray& channels) { channels = {DefaultChannel(1)}; };
    form.BAutoConfigClick();
    EXPECT_EQ(form.ChannelRows(), 1);
    // One entry for no channel and one for the single channel found.
    EXPECT_EQ(form.CBXAxis->count(), 2);
    EXPECT_FALSE(form.BDeleteChannel->isEnabled());
}

TEST_F(Dialogs, ChannelTableCancelDropsTheMathsResult) {
    const std::string saved = GConfiguration.SaveText(false);
    TConfigForm1 form;
    form.FormShow();
    Show(form);
    // The click on the maths cell opens a modal dialog and does not return until that is closed.
    // The timer is therefore started beforehand and fires inside the dialog's own event loop,
    // where it chooses a function and presses OK.
    QTimer::singleShot(0, [&form] {
        form.ConfigMathForm->CBFunction->setCurrentIndex(1);
        form.ConfigMathForm->ChangeMathFunction(PopupToIndex(1));
        form.ConfigMathForm->BOkClick();
    });
    form.CellClick(1, form.ColumnOf(ChannelColumn::Math) + 1);
    // The accepted maths result reaches the grid cell but is still only held by the form, so
    // Cancel has to drop it.
    EXPECT_EQ(Cell(form, 0, ChannelColumn::Math), "Trigger");
    form.BCancel->click();
    EXPECT_EQ(GConfiguration.SaveText(false), saved);
}

TEST_F(Dialogs, DisplayFormLinesAxesAndWindows) {
    DisplayWindow& w = GConfiguration.DisplayWindows[0];
    // Source 5 lies just beyond the four channels, while SyncChannel 4 is the last valid one. The
    // form has to show the first as undefined and keep the second.
    w.Graphs[2].Source = 5;
    w.XAxis.SyncChannel = 4;
    w.XAxis.WidthTime = 100;
    w.XAxis.PretriggerTime = 20;
    // Channels 1 and 4 now share a name, which matters further down where a line's channel is
    // looked up by its text.
    GConfiguration.Channels[3].Name = "Channel 1";
    TConfigForm2 form;
    form.Prepare(0, false);
    Show(form);
    EXPECT_EQ(CellText(form.SG2, 2, 1), "not defined");
    // An undefined line is shown switched off, so that no warning comes up until the user switches
    // it on.
    EXPECT_EQ(CellText(form.SG2, 2, 6), "0");
    EXPECT_EQ(form.CBSynchronize->currentIndex(), 4);

    // Switching the undefined line on: Cancel of the warning stops the tab change.
    form.BNewWindowClick();
    ASSERT_EQ(form.TabControl1->count(), 2);
    form.TabControl1->setCurrentIndex(0);
    form.CellClick(form.SG2, 3, 7);
    // The answer is queued before the action, since the box is shown and answered while the tab
    // change is still running.
    messages.answers.push_back(MessageAnswer::Cancel);
    form.TabControl1->setCurrentIndex(1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Not defined channels will be deactivated."});
    EXPECT_EQ(form.TabControl1->currentIndex(), 0);
    EXPECT_FALSE(form.Windows()[0].Graphs[2].Active);

    // The width list offers 1 to 8, each drawn as a line; the choice goes in.
    form.CellClick(form.SG2, 1, 4);
    ASSERT_TRUE(form.LineEditors->ComboBoxSG->isVisible());
    EXPECT_EQ(form.LineEditors->ComboBoxSG->count(), 8);
    EXPECT_NE(dynamic_cast<WidthItemDelegate*>(form.LineEditors->ComboBoxSG->view()->itemDelegate()),
              nullptr);
    form.LineEditors->ComboBoxSG->setCurrentIndex(4);
    form.SG2->setFocus();
    Settle();
    EXPECT_EQ(CellText(form.SG2, 0, 3), "5");
    // The channel column uses the same combo box as the width column, so the delegate that draws
    // lines must be taken off again, or channel names would be drawn as widths.
    form.CellClick(form.SG2, 1, 2);
    EXPECT_EQ(dynamic_cast<WidthItemDelegate*>(form.LineEditors->ComboBoxSG->view()->itemDelegate()),
              nullptr);
    form.SG2->setFocus();
    Settle();

    // Width and pretrigger.
    TypeAndLeave(form.EDWidthTime, "0.09");
    EXPECT_EQ(messages.boxes.back().text, "Please enter a width value between 0.1 and 100000 ms.");
    EXPECT_EQ(form.EDWidthTime->text(), "100.0");
    // The limit is inclusive: 100 equals the width and is accepted without a box, and only 101 is
    // refused.
    TypeAndLeave(form.EDPretriggerTime, "100");
    EXPECT_EQ(messages.boxes.size(), 2u);
    TypeAndLeave(form.EDPretriggerTime, "101");
    EXPECT_EQ(messages.boxes.back().text, "Please enter a pretrigger value between 0 and 100.0.");
    EXPECT_EQ(messages.boxes.size(), 3u);
    form.EDPretriggerTime->setText("30");
    // A width of 10 is valid by itself but is now below the pretrigger of 30. The new width is
    // kept and the focus goes to the pretrigger field, which is the one to correct.
    TypeAndLeave(form.EDWidthTime, "10");
    EXPECT_EQ(messages.boxes.back().text, "Please check pretrigger time. Must be below width.");
    EXPECT_EQ(form.EDWidthTime->text(), "10");
    EXPECT_TRUE(form.EDPretriggerTime->hasFocus());

    // A right axis sorts behind the left ones; the line goes with its axis.
    form.BNewYAxisClick();
    SetCellText(form.SG2, 0, 5, "1");
    SetCellText(form.SG3, 0, 1, "right");
    SetCellText(form.SG3, 1, 2, "99");
    form.SortYAxes();
    EXPECT_EQ(CellText(form.SG3, 1, 1), "right");
    EXPECT_EQ(CellText(form.SG2, 0, 5), "2");

    // The same name twice resolves to the first channel.
    SetCellText(form.SG2, 1, 1, "Channel 1");
    // The undefined third line is still switched on, so storing the tab warns again; this time Ok
    // lets it go on. The width goes back to 100 because the pretrigger of 30 must fit below it.
    messages.answers.push_back(MessageAnswer::Ok);
    form.EDWidthTime->setText("100");
    ASSERT_TRUE(form.StoreWindowTab(0));
    EXPECT_EQ(form.Windows()[0].Graphs[1].Source, 1);

    // Deleting window 1 of three renames the last tab; window 0 stays.
    form.BNewWindowClick();
    form.TabControl1->setCurrentIndex(1);
    form.BDeleteWindowClick();
    EXPECT_EQ(form.TabControl1->count(), 2);
    EXPECT_EQ(form.TabControl1->tabText(1), "Window 1");
    form.TabControl1->setCurrentIndex(0);
    EXPECT_FALSE(form.BDeleteWindow->isEnabled());
    form.BOkClick();
    EXPECT_EQ(GConfiguration.DisplayWindowCount, 2);
    EXPECT_EQ(GConfiguration.DisplayWindows[0].Graphs[1].Source, 1);
}

// A new line goes below the others with the next channel, and is the one selected.
TEST_F(Dialogs, DisplayFormNewLineIsAddedBelowAndSelected) {
    TConfigForm2 form;
    form.Prepare(0, false);
    Show(form);
    form.BNewGraphClick();
    ASSERT_EQ(form.SG2->rowCount(), 4);
    EXPECT_EQ(CellText(form.SG2, 2, 1), "Channel 3");
    EXPECT_EQ(CellText(form.SG2, 3, 1), "Channel 4");
    EXPECT_EQ(form.SG2->currentRow(), 3);
}

TEST_F(Dialogs, DisplayFormTriggerChannelBeyondTheListShowsNone) {
    TConfigForm2 form;
    // Channel 4 is the last one defined and is shown at its own position; 5 is one too many and
    // falls back to entry 0.
    for (const auto& [sync, shown] : {std::pair{4, 4}, std::pair{5, 0}}) {
        GConfiguration.DisplayWindows[0].XAxis.SyncChannel = sync;
        form.Prepare(0, false);
        EXPECT_EQ(form.CBSynchronize->currentIndex(), shown) << sync;
    }
}

TEST_F(Dialogs, DisplayFormOpensTheDigitalDialogOnceWhenAsked) {
    TConfigForm2 form;
    int opened = 0;
    // Replaces the real dialog, which would block the test, with a counter that reports success.
    form.EditDigital = [&opened](DisplayWindow&) { return ++opened > 0; };
    form.Prepare(0, true);
    Show(form);
    // Waits long enough for a delayed opening to happen, and for an unwanted second one to be
    // counted.
    QTest::qWait(250);
    EXPECT_EQ(opened, 1);
}

TEST_F(Dialogs, RecordingFormPreviewChecksAndEnabling) {
    Storage& st = GConfiguration.Storage;
    st.ExtendFilename = false;
    st.Format = "Binary";
    st.RecordingMode = 2;
    st.TriggerMode = 1;
    st.SyncChannel = 4;
    // The stored "C:\\" is the home folder, where the recording goes.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/tester");
    // Puts HOME back even if the test ends early. It is declared before the form, so the form is
    // destroyed while the changed folder is still in force.
    struct Restore {
        QByteArray home;
        ~Restore() { qputenv("HOME", home); }
    } restore{home};
    TConfigForm4 form;
    form.FormShow();
    Show(form);
    // For the Binary format the preview replaces the extension of "Data.dat" with the binary one
    // and puts the counter before it.
    EXPECT_EQ(form.Label2->text(), "/home/tester/Data-0.bin");
    EXPECT_EQ(form.CBTriggerChannel->currentIndex(), 4);
    EXPECT_FALSE(form.CXPosttrigger->isEnabled());
    EXPECT_FALSE(form.EDPosttriggerTime->isEnabled());

    const std::string bad = "The filename may not contain the chars: \\ / : * ? \" < > |";
    TypeAndLeave(form.EDFilename, "a:b");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{bad});
    EXPECT_EQ(form.EDFilename->text(), "Data.dat");
    // A disabled field cannot take the focus or typed keys, so it is enabled by hand to reach its
    // check.
    form.EDBinaryDefaultEXT->setEnabled(true);
    TypeAndLeave(form.EDBinaryDefaultEXT, "b?n");
    EXPECT_EQ(messages.boxes.size(), 2u);
    TypeAndLeave(form.EDFilename, "");
    EXPECT_EQ(messages.boxes.size(), 2u);
    // No name: the counter and the extension, as the recorder forms it.
    EXPECT_EQ(form.Label2->text(), "/home/tester/-0.bin");

    form.CXPretrigger->setChecked(true);
    TypeAndLeave(form.EDPretriggerTime, "-1");
    EXPECT_EQ(messages.boxes.back().text, "Please enter a pretrigger time value >= 0.");
    form.CBTriggerMode->setCurrentIndex(0);
    // The posttrigger controls were disabled in trigger mode 1. The handler has to run for mode 0
    // before the time can be typed, and the value is then checked as a recording limit.
    form.CBTriggerModeClick();
    form.CXPosttrigger->setChecked(true);
    TypeAndLeave(form.EDPosttriggerTime, "0");
    EXPECT_EQ(messages.boxes.back().text, "Please enter a limited time value > 0.");
    TypeAndLeave(form.EDPosttriggerTime, "0.5");
    form.CXOverwrite->setChecked(true);
    TypeAndLeave(form.EDOverwriteCount, "0");
    EXPECT_EQ(messages.boxes.back().text, "Please enter a number of files value > 0.");
    // One box for each refusal: file name, extension, pretrigger, time limit and number of files.
    // The valid 0.5 and the empty name added none.
    EXPECT_EQ(messages.boxes.size(), 5u);

    form.RBFilenameTimestamp->click();
    EXPECT_TRUE(form.Label2->text().contains(ToQ(TodayText())));
    form.BOkClick();
    EXPECT_EQ(st.Filename, "");
    EXPECT_EQ(st.LimitedRecordingTime, 0.5);
    EXPECT_TRUE(st.ExtendFilename);
}

TEST_F(Dialogs, DigitalFormDisplaysFieldsAndCopy) {
    // The dialog works on this local window, not on the global one; the copy in before shows later
    // that Cancel left it unchanged.
    DisplayWindow w = GConfiguration.DisplayWindows[0];
    w.DigitalDisplays[0].Source = 5;
    w.DigitalDisplays[0].Color = "red";
    // 7 matches none of the three sizes, so no radio button is checked, and GetFontSize still has
    // to give a usable 0.
    w.DigitalDisplayFont = 7;
    w.DigitalDisplayWidth = 6;
    w.DigitalDisplayColumns = 1;
    const DisplayWindow before = w;
    TConfigDigitalForm form;
    form.ShowForWindow(w);
    Show(form);
    EXPECT_EQ(CellText(form.SG1, 0, 1), "not defined");
    EXPECT_EQ(CellText(form.SG1, 0, 5), "");
    EXPECT_FALSE(form.RBsmall->isChecked() || form.RBmedium->isChecked() || form.RBlarge->isChecked());
    QColor start;
    const ColorPicker previous = PickColor();
    PickColor() = [&start](const QColor& s, QColor&) {
        start = s;
        return false;
    };
    form.CellClick(1, 4);
    PickColor() = previous;
    EXPECT_EQ(TextOfColor(start), "255");

    // The entries lie one step outside each range, 4 to 20 and 1 to 10. Each refusal restores the
    // stored text, so the next entry starts from 6 digits again.
    TypeAndLeave(form.EDDigits, "3");
    TypeAndLeave(form.EDDigits, "21");
    TypeAndLeave(form.EDDisplayColumns, "0");
    TypeAndLeave(form.EDDisplayColumns, "11");
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Please enter a digit value between 4 and 20.",
                                                          "Please enter a digit value between 4 and 20.",
                                                          "Please enter a column value between 1 and 10.",
                                                          "Please enter a column value between 1 and 10."}));
    EXPECT_EQ(form.EDDigits->text(), "6");

    // Switched on while undefined: OK warns; Cancel of the warning stays.
    form.CellClick(1, 6);
    messages.answers.push_back(MessageAnswer::Cancel);
    form.BOkClick();
    EXPECT_EQ(messages.boxes.back().text, "Not defined channels will be deactivated.");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.GetFontSize(), 0);
    form.BCancel->click();
    EXPECT_FALSE(w.DigitalDisplays[0].Active != before.DigitalDisplays[0].Active);

    form.ShowForWindow(w);
    // Replaces the displays with one for each of the window's three graphs, taking over source and
    // colour.
    form.BUseGraphClick();
    ASSERT_EQ(form.GetDisplayCount(), 3);
    EXPECT_EQ(form.GetDisplays()[2].Source, 3);
    EXPECT_EQ(form.GetDisplays()[2].Color, w.Graphs[2].Color);
    EXPECT_EQ(form.GetDisplays()[2].NumberFormat, "0.0000");
    DisplayWindow empty;
    form.ShowForWindow(empty);
    form.BUseGraphClick();
    EXPECT_EQ(form.GetDisplayCount(), 0);
    // The grid keeps one row even without displays, so its row count must not be taken for the
    // number of displays.
    EXPECT_EQ(form.SG1->rowCount(), 1);
    EXPECT_FALSE(form.BDeleteDisplay->isEnabled());
}

} // namespace
} // namespace fenrik
