#pragma once
// The left pane of the main frame: the task bar with one button for the main
// screen ("Main Window") and one per task group of the current module,
// stacked from the top, in the look of the task-bar settings. A group's
// button opens its task list and help page, Main Window the main screen;
// during a run the pane shows a live summary of the run instead.
#include <QWidget>
#include <array>

class CPravolinDoc;
class CShadedButton;
class QPainter;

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

    // Start-up: with pictures fitted automatically, the column's width and the
    // space under the buttons follow the screen's resolution.
    void OnInitialUpdate();
    // Lays the buttons out again for the pane's size and the document.
    void OnSize();
    void OnCommand(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The client area less the overall margins of the task-bar settings.
    QRect buttonArea() const;
    // During a run: the buttons hidden, the run's live summary drawn.
    void paintRunSummary(QPainter& p);

    CPravolinDoc& doc_;
    std::array<CShadedButton*, 51> buttons_{};
    int count_ = 0;
};
