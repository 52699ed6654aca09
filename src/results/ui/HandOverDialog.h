#pragma once
// A small modal window of the program that says a page is being handed over
// to the print service (results/PrintService.h, startPrintOn...), while the
// hand-over runs on its own thread; the window's own event loop takes the
// user's input as always. A timer looks for the end of the hand-over, and
// the window closes by itself then, or once the limit has run out (the
// hand-over given up). Only a click on Cancel, Escape or closing the window
// gives the hand-over up (at once: a page whose sending had not begun is not
// sent); Return and Enter do nothing here.
#include <QDialog>
#include <QTimer>
#include <memory>

#include "results/PrintService.h"

namespace pv {

class HandOverDialog final : public QDialog {
    Q_OBJECT
public:
    HandOverDialog(std::shared_ptr<PageHandOver> handOver, QWidget* parent);
    ~HandOverDialog() override;

    // What became of the page (once closed).
    const PrintOutcome& outcome() const { return outcome_; }
    // The user gave the hand-over up before the page's sending began:
    // nothing of it was sent.
    bool cancelled() const { return cancelled_; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void look();
    void end(PrintOutcome outcome);

    std::shared_ptr<PageHandOver> handOver_;
    PrintOutcome outcome_;
    bool cancelled_ = false;
    QTimer timer_;
};

// Hands the page over with the window shown meanwhile; returns what became
// of it (`cancelled`: given up by the user before it was sent).
PrintOutcome handOverShowing(std::shared_ptr<PageHandOver> handOver, QWidget* parent, bool& cancelled);

}  // namespace pv
