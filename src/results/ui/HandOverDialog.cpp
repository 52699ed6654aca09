#include "results/ui/HandOverDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

HandOverDialog::HandOverDialog(std::shared_ptr<PageHandOver> handOver, QWidget* parent)
    : QDialog(parent), handOver_(std::move(handOver))
{
    setObjectName("handOver");
    setWindowTitle("Print");
    auto* layout = new QVBoxLayout(this);
    auto* status = new QLabel("Handing the page over to the print service ...", this);
    status->setObjectName("status");
    layout->addWidget(status);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // Cancel is no default: Return does not take it (keyPressEvent).
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &HandOverDialog::reject);
    outcome_.result = PrintOutcome::Result::NotAnswering;
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, &HandOverDialog::look);
    timer_.start();
}

HandOverDialog::~HandOverDialog()
{
    if (handOver_) handOver_->giveUp();
}

void HandOverDialog::look()
{
    if (handOver_ && handOver_->ready()) {
        end(handOver_->outcome());
        accept();
    }
}

void HandOverDialog::end(PrintOutcome outcome)
{
    outcome_ = std::move(outcome);
    handOver_.reset();
    timer_.stop();
}

void HandOverDialog::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter give nothing up: the one that started the printing,
    // repeated by a key held a moment, lands here once the window is up.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void HandOverDialog::reject()
{
    // Cancel, Escape or the window closed: the moment the two sides agree on.
    if (handOver_) {
        end(handOver_->giveUp());
        cancelled_ = outcome_.result == PrintOutcome::Result::NotAnswering;
    }
    QDialog::reject();
}

PrintOutcome handOverShowing(std::shared_ptr<PageHandOver> handOver, QWidget* parent, bool& cancelled)
{
    cancelled = false;
    if (handOver->ready()) return handOver->outcome();  // done at once (no thread of its own)
    HandOverDialog dlg(std::move(handOver), parent);
    dlg.exec();
    cancelled = dlg.cancelled();
    return dlg.outcome();
}

}  // namespace pv
