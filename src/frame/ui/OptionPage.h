#pragma once
// Base of the option pages and the layout dialogs' forms: controls named by
// their control numbers ("id<number>", so tests find them), and the checks
// of a page's OK: a number that does not parse or lies outside its range is
// refused with a message and the focus goes to its field.
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class COptionPage : public QWidget {
    Q_OBJECT
public:
    explicit COptionPage(const QString& title, QWidget* parent = nullptr);

    // Controls -> the page's working copy; false (after the message, focus on
    // the field) when a value is refused.
    virtual bool takeValues() = 0;
    // The working copy -> the settings object the page edits.
    virtual void commit() = 0;

    QLineEdit* edit(int id) const;
    QCheckBox* check(int id) const;
    QComboBox* combo(int id) const;
    QRadioButton* radio(int id) const;
    QPushButton* button(int id) const;

    // A sheet's OK: every page's values taken first; at the first refusal
    // that page is shown in `tabs` and nothing is written (false).
    // Otherwise every page is committed (true).
    static bool takeAndCommit(const std::vector<COptionPage*>& pages, QTabWidget* tabs);

protected:
    // Makes a control named by its number; `layout` receives it (with a label
    // in front when one is given).
    QLineEdit* addEdit(QLayout* layout, int id, const QString& label = {});
    QCheckBox* addCheck(QLayout* layout, int id, const QString& text);
    QComboBox* addCombo(QLayout* layout, int id, const QString& label, const std::vector<QString>& items = {});
    QPushButton* addButton(QLayout* layout, int id, const QString& text);
    // A group of radio buttons with the values 0, 1, ... in the order given.
    QButtonGroup* addRadios(QLayout* layout, const std::vector<int>& ids, const std::vector<QString>& texts);

    void setInt(int id, int v);
    void setDouble(int id, double v);
    void setText(int id, const std::string& text);
    std::string text(int id) const;
    // A field that holds a path: shown, and taken back (`was` kept while the
    // field still shows it), as the path module says.
    void setPathText(int id, const std::string& stored);
    std::string pathText(int id, const std::string& was) const;
    void setChecked(int id, int on);
    int checked(int id) const;
    void setRadio(QButtonGroup* group, int value);
    int radioValue(QButtonGroup* group) const;
    void setIndex(int id, int index);
    // The combo box's selection; `keep` when nothing is selected.
    int index(int id, int keep) const;
    void fillCombo(int id, const std::vector<std::string>& items);

    std::optional<int> intValue(int id, std::optional<int> low = {}, std::optional<int> high = {}) const;
    std::optional<double> doubleValue(int id, std::optional<double> low = {}, std::optional<double> high = {}) const;

private:
    void refuse(int id, const std::string& message) const;
};

// The controls of a dialog that is not a page of a sheet (the layout
// dialogs): the same controls and checks, used by the dialog that owns the
// form; the dialog reads and writes its own settings.
class COptionForm : public COptionPage {
    Q_OBJECT
public:
    explicit COptionForm(QWidget* parent = nullptr) : COptionPage(QString(), parent) {}
    bool takeValues() override { return true; }
    void commit() override {}

    using COptionPage::addButton;
    using COptionPage::addCheck;
    using COptionPage::addCombo;
    using COptionPage::addEdit;
    using COptionPage::addRadios;
    using COptionPage::checked;
    using COptionPage::fillCombo;
    using COptionPage::index;
    using COptionPage::intValue;
    using COptionPage::radioValue;
    using COptionPage::setChecked;
    using COptionPage::setIndex;
    using COptionPage::setInt;
    using COptionPage::setRadio;
    using COptionPage::pathText;
    using COptionPage::setPathText;
    using COptionPage::setText;
    using COptionPage::text;
};
