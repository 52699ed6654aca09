#pragma once
// The two folders of the batch re-save of status files: where the files are
// read and where they are stored again.
#include <QDialog>

#include <string>

class QLineEdit;

class CFolderPairDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFolderPairDlg(QWidget* parent = nullptr);
    std::string SourceFolder;  // edit 1225
    std::string TargetFolder;  // edit 1226
    QLineEdit* sourceEdit() const { return source_; }
    QLineEdit* targetEdit() const { return target_; }

public slots:
    void accept() override;

private:
    QLineEdit* source_ = nullptr;
    QLineEdit* target_ = nullptr;
};
