#include "document/ui/FolderPairDlg.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>

CFolderPairDlg::CFolderPairDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Dialog");
    auto* layout = new QFormLayout(this);
    source_ = new QLineEdit(this);
    source_->setObjectName("id1225");
    target_ = new QLineEdit(this);
    target_->setObjectName("id1226");
    layout->addRow("Source folder", source_);
    layout->addRow("Target folder", target_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(box);
    connect(box, &QDialogButtonBox::accepted, this, &CFolderPairDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CFolderPairDlg::accept() {
    SourceFolder = QFile::encodeName(source_->text().trimmed()).toStdString();
    TargetFolder = QFile::encodeName(target_->text().trimmed()).toStdString();
    QDialog::accept();
}
