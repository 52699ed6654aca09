#pragma once
// The window "Speech Processor Design (Vocoder)": edits a CSpeechProcessor.
// The settings are copied in when the window is made and written back on
// OK; Cancel leaves the processor as it was. Controls are named "id<number>"
// after the control numbers of the original window, so tests and help texts
// can find them.
#include <QDialog>
#include <functional>
#include <map>
#include <string>

#include "audio/SpeechProcessor.h"
#include "audio/ui/FieldForm.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CSkinButton;

class CSpeechProcessorDialog : public QDialog {
    Q_OBJECT
public:
    // What a Browse button asks of the file chooser.
    struct FileRequest {
        QString title;
        QString initialName;
        QString filter;  // Qt filter text
        QString defaultSuffix;
    };
    // Returns the chosen path, or an empty string for Cancel.
    using FileChooser = std::function<QString(QWidget* parent, const FileRequest&)>;

    CSpeechProcessorDialog(CSpeechProcessor& processor, QWidget* parent = nullptr);
    ~CSpeechProcessorDialog() override;

    // Replaces the file-open window of the Browse buttons (tests).
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    // The settings being edited (what OK will store).
    const CSpeechProcessor& working() const { return work_; }

    void accept() override;

private:
    QLineEdit* addEdit(int id);
    QRadioButton* addRadio(int id, const char* text);
    QCheckBox* addCheck(int id, const char* text);
    QLineEdit* edit(int id) const;
    QRadioButton* radio(int id) const;
    QCheckBox* check(int id) const;

    void buildLayout();
    void showFields();
    // Takes the controls into the working fields; false (with the message
    // of the option pages, focus on the control) when a value does not parse
    // or is outside what the status file takes back.
    bool takeFields();
    void enableAnalysisColumn();
    void enableCarrierColumn();

    void onAnalysisAllocation(int allocation);
    void onCarrierAllocation(int allocation);
    void onSingle();
    void onBilateral();
    void onEar(int ear);
    void onBrowseAnalysis();
    void onBrowseCarrier();

    CSpeechProcessor& target_;
    CSpeechProcessor work_;
    pvui::FieldForm fields_;
    FileChooser chooser_;
    std::map<int, QWidget*> controls_;
    CSkinButton* ok_ = nullptr;
    CSkinButton* cancel_ = nullptr;
};
