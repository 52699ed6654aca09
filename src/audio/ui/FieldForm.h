#pragma once
// Controls of a settings window found by the control numbers of the
// original window ("id<number>" object names, so tests and help texts find
// them), with the standard checks of a dialog's OK: a number that does not
// parse or lies outside its range is refused with a message and the focus
// goes to its field.
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pvui {

// What a Browse button asks of the file chooser.
struct FileRequest {
    QString title;
    QString initialName;
    QString filter;  // Qt filter text
    QString folder;  // where the window starts
    bool save = false;
};
// Returns the chosen path, or an empty string for Cancel.
using FileChooser = std::function<QString(QWidget* parent, const FileRequest&)>;
// The desktop's file window.
QString chooseFileWithDialog(QWidget* parent, const FileRequest& request);

class FieldForm {
public:
    explicit FieldForm(QWidget* owner) : owner_(owner) {}

    QLineEdit* addEdit(int id, bool readOnly = false);
    QCheckBox* addCheck(int id, const QString& text);
    QPushButton* addButton(int id, const QString& text);

    QLineEdit* edit(int id) const;
    QCheckBox* check(int id) const;
    QPushButton* button(int id) const;
    QWidget* control(int id) const;

    void setText(int id, const QString& text);
    void setNumber(int id, double v);
    void setNumber(int id, int v);
    void setChecked(int id, bool on);
    bool checked(int id) const;
    QString text(int id) const;

    // The field as a number: nullopt (after the message) when it does not
    // parse or is outside low..high.
    std::optional<int> intValue(int id, std::optional<int> low = {}, std::optional<int> high = {}) const;
    std::optional<double> doubleValue(int id, std::optional<double> low = {}, std::optional<double> high = {}) const;

private:
    void refuse(int id, const QString& message) const;
    QWidget* owner_;
    std::map<int, QWidget*> controls_;
};

}  // namespace pvui
