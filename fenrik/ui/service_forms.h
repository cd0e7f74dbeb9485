// The password query, the service window, the about box and the help.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <string>

namespace fenrik {

// The service password: a machine-wide setting ("kelpo" when unset), a gate
// for the service window and nothing more.
std::string ServicePassword();

class TPasswordForm : public QDialog {
public:
    explicit TPasswordForm(QWidget* parent = nullptr);
    void BOkClick();
    QLineEdit* EDPassword;
    QPushButton *BOk, *BCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

class TDebugForm : public QDialog {
public:
    explicit TDebugForm(QWidget* parent = nullptr);
    void FormShow();
    // False (with the box) when the points are no integer; the check boxes
    // are stored already.
    bool FormClose();
    QPlainTextEdit* Memo1;
    QCheckBox *CXComProtocol, *CXComDisplay, *CXCalcRecordThread, *CXObsoleteProcessors, *CXAutoConfig,
        *CXExtra, *CXTable, *CXOPC, *CXAnalogGain, *CXPrecCalcSelection, *CXPrecTransferSelection,
        *CXAdditionalMath, *CXRecordFormat, *CXStartStopSignal;
    QLineEdit* EDPoints;
    QPushButton *BClear, *BClose;
    // The options that show at once (menu items) after a change.
    std::function<void()> OnOptionsChanged;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};

class TAboutForm : public QDialog {
public:
    explicit TAboutForm(QWidget* parent = nullptr);
    QLabel* LBL3;

protected:
    void showEvent(QShowEvent* event) override;
};

// Opens a help file at a context; false when it cannot. The program opens
// the file with the desktop's viewer; tests record the calls.
class HelpService {
public:
    virtual ~HelpService() = default;
    virtual bool Open(const std::string& file, int context) = 0;
};
HelpService& Help();
void SetHelpService(HelpService* service);
// "Fenrik_ger.chm" for German (1031), else "Fenrik_eng.chm".
std::string HelpFileName(int32_t helpLanguage);

} // namespace fenrik
