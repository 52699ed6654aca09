#pragma once
// The left pane of the main frame: the task bar with one button for the main
// screen ("Main Window") and one per task group of the current module,
// stacked from the top, in the look of the task-bar settings. What a button
// opens comes with the task-list screen.
#include <QWidget>
#include <array>

class CPravolinDoc;
class CShadedButton;

class CTaskBarView : public QWidget {
    Q_OBJECT
public:
    explicit CTaskBarView(CPravolinDoc& doc, QWidget* parent = nullptr);
    ~CTaskBarView() override;

    CPravolinDoc& document() { return doc_; }

    static constexpr int FirstButtonId = 10800;
    // Button i (command 10800 + i): 0 Main Window, g + 1 task group g;
    // nullptr when the layout made none.
    CShadedButton* GroupButton(int i) const;
    int ButtonCount() const { return count_; }
    int PickedButton = 0;

    // Lays the buttons out again for the pane's size and the document.
    void OnSize();
    void OnCommand(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CPravolinDoc& doc_;
    std::array<CShadedButton*, 51> buttons_{};
    int count_ = 0;
};
