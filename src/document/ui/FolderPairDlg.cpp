/*
 * Asks for two folder paths in plain line edits; the typed text reaches the public strings only in
 * accept, so after Cancel they still hold what they held before.
 */
#include "document/ui/FolderPairDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "platform/Path.h"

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
    // Both strings are filled before the base accept ends the dialog, so they are set when exec
    // returns.
    SourceFolder = pv::path::toStored(source_->text().trimmed());
    TargetFolder = pv::path::toStored(target_->text().trimmed());
    QDialog::accept();
}
