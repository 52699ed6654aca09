#pragma once
// The frame's project bar: the project selector (1008), the progress bar of
// a run (1000) and a short text field (1199). It only shows what it is told;
// the frame fills it and handles a project chosen in the selector.
#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;

class CProjectBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int ProgressBarId = 1000;
    static constexpr int ProjectSelectorId = 1008;
    static constexpr int RunTextId = 1199;

    explicit CProjectBar(QWidget* parent = nullptr);

    QComboBox* projectSelector() const { return selector_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* runText() const { return text_; }

    // Empties the selector, fills it with `names` (8-bit text) in order and
    // shows `chosen` (none when it names no entry).
    void setProjects(const std::vector<std::string>& names, int chosen);
    // The project names the selector holds, as 8-bit text.
    std::vector<std::string> projects() const;

    void setProgressRange(int maximum);
    void setProgressPos(int position);
    int progressMaximum() const { return maximum_; }
    int progressPosition() const { return position_; }

signals:
    // The user chose entry `index` in the selector (also when it was shown already).
    void projectChosen(int index);

private:
    QComboBox* selector_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* text_ = nullptr;
    int maximum_ = 0;
    int position_ = 0;
};
