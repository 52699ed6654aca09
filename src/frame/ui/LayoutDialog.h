#pragma once
// Base of the two layout dialogs: the form that holds their controls (named
// by their control numbers), the pattern behind them, and the closing and
// saving steps they share. Each dialog reads its controls into its own
// working copy of the settings (UpdateData).
#include <functional>
#include <string>
#include <vector>

#include "frame/ui/TiledDialog.h"

class COptionForm;
class QButtonGroup;

class CLayoutDialog : public CTiledDialog {
    Q_OBJECT
public:
    COptionForm* form() const { return form_; }

public slots:
    // OK: the controls are read; a refused value keeps the dialog open.
    void accept() override;

protected:
    CLayoutDialog(const char* title, int helpId, QWidget* parent);

    // Controls -> the working copy; false (after the message) when a value
    // is refused, and then the copy is as it was.
    virtual bool UpdateData() = 0;
    // The controls read, `saveFlag` set and the dialog closed with OK.
    void AcceptSaving(int& saveFlag);
    // The controls read, a save dialog started at `start`; the chosen name
    // completed by `complete` and written by `store`, or the message when it
    // cannot be written. The dialog stays open.
    void SaveCopyAs(const char* title, const char* filter, const std::string& start,
                    const std::function<std::string(const std::string&)>& complete,
                    const std::function<bool(const std::string&)>& store);

    COptionForm* form_ = nullptr;
    std::vector<QButtonGroup*> radios_;
};
