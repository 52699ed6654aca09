#pragma once
// The left pane of the main frame: the task bar with one button for the main
// screen and one per task group of the current module.
#include <QWidget>

class CPravolinDoc;

class CTaskBarView : public QWidget {
    Q_OBJECT
public:
    explicit CTaskBarView(CPravolinDoc& doc, QWidget* parent = nullptr);
    ~CTaskBarView() override;

    CPravolinDoc& document() { return doc_; }

private:
    CPravolinDoc& doc_;
};
