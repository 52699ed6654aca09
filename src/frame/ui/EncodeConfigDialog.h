#pragma once
// "Encode Configuration File": Browse picks a configuration file and shows
// the code made from its size and last change.
#include <QDialog>

#include "frame/EncodeConfigDlg.h"

class QLineEdit;
class QPushButton;

class CEncodeConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit CEncodeConfigDialog(QWidget* parent = nullptr);
    CEncodeConfigDlg Fields;
    QLineEdit* fileEdit() const { return file_; }
    QLineEdit* codeEdit() const { return code_; }
    QPushButton* browseButton() const { return browse_; }
    void OnBrowse();

private:
    QLineEdit* file_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* browse_ = nullptr;
};
