// "File recording configuration": where and how data files are written,
// their size limit, the recording start and the trigger times.
#pragma once

#include "config_forms.h"
#include "form_support.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <vector>

namespace fenrik {

class TConfigForm4 : public QDialog {
public:
    explicit TConfigForm4(QWidget* parent = nullptr);
    ~TConfigForm4() override;

    // Edits GConfiguration's Storage; true when OK wrote it.
    bool Execute();

    void FormShow();
    void BOkClick();
    void UpdateFilePath();
    void EnableFilesizeEdits(int kind);
    void BDirectoryClick();
    void RBRecordClick();
    void CBTriggerModeClick();
    void CBFormatChange();

    // The folder browser (caption, start): the chosen folder or empty.
    std::function<QString(const QString& caption, const QString& start)> ChooseDirectory;

    QLabel* Label2;
    QLineEdit *EDDirectory, *EDFilename, *EDBinaryDefaultEXT, *EDASCIIDefaultEXT, *EDFileLines, *EDFileKB,
        *EDOverwriteCount, *EDPretriggerTime, *EDPosttriggerTime;
    QPushButton *BDirectory, *BOk, *BCancel, *BHelp;
    QRadioButton *RBFilenameCounter, *RBFilenameTimestamp, *RBFilesize[3], *RBRecord[3];
    QCheckBox *CXUseDefaultEXT, *CXASCIIHeader, *CXOverwrite, *CXPretrigger, *CXPosttrigger, *CXResetXAxis,
        *CXRealDate;
    QComboBox *CBFormat, *CBASCIISeparator, *CBASCIIFormat, *CBTriggerChannel, *CBTriggerMode, *CBXFormat;

private:
    std::vector<FieldCheck*> checks_;
};

} // namespace fenrik
