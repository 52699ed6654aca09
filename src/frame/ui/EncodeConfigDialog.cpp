/*
 * Shows a file name, a Browse button and a code, and refills both edits from Fields whenever a
 * file is picked. The edits are only views: closing with OK reads nothing back, so text typed in
 * the file edit serves only as a starting point for the next Browse.
 */
#include "frame/ui/EncodeConfigDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frame/ui/Pickers.h"
#include "platform/Path.h"

CEncodeConfigDialog::CEncodeConfigDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Encode Configuration File");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("File name", this), 0, 0);
    file_ = new QLineEdit(this);
    file_->setObjectName("id1157");
    file_->setAccessibleName("File name");
    layout->addWidget(file_, 1, 0);
    browse_ = new QPushButton("&Browse", this);
    browse_->setObjectName("id1110");
    // Keeps Browse from becoming the button that Enter presses, as push buttons in a dialog are
    // auto-default otherwise.
    browse_->setAutoDefault(false);
    layout->addWidget(browse_, 1, 1);
    code_ = new QLineEdit(this);
    code_->setObjectName("id1158");
    code_->setAccessibleName("Code");
    layout->addWidget(code_, 2, 0, 1, 2);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box, 3, 0, 1, 2);
    connect(browse_, &QPushButton::clicked, this, &CEncodeConfigDialog::OnBrowse);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CEncodeConfigDialog::OnBrowse() {
    std::string path;
    if (!pvui::pickOpenFile(this, "Choosing Configuration File", "Pravolin (*.PV)|*.PV|All Files (*.*)|*.*||",
                            pv::path::toStored(file_->text(), Fields.FileName), path))
        return;
    // Both edits are refilled from Fields after Encode, not from path, so they show what was kept.
    Fields.Encode(path);
    file_->setText(pv::path::shown(Fields.FileName));
    code_->setText(QString::fromStdString(Fields.Code));
}
