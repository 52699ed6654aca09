#pragma once
// What the document asks of the windows that show it. The GUI installs one
// host on the document; without a host (tests, batch work) every request is
// simply dropped.
#include <string>
#include <vector>

class DocViewHost {
public:
    virtual ~DocViewHost() = default;
    // outer 0: the task-bar pane; otherwise row 0 the main view, row 1 the
    // HTML pane. repaint nonzero: invalidate (erasing) before the re-layout.
    virtual void RefreshPane(int outer, int row, int repaint) = 0;
    // The main frame's project selector: emptied, filled with `names`, set
    // to `chosen` and disabled.
    virtual void ShowProjectSelector(const std::vector<std::string>& names, int chosen) {}
    // Opens the text-to-speech dialog so a newly loaded voice can be applied.
    virtual void ShowTextToSpeechDialog() {}
    // Another task module is the current one: the Module menu checks its item.
    virtual void ModuleSelected() {}
    // The task list's picture buttons are hidden (another screen is shown).
    virtual void HideTaskPictureButtons() {}
    // The panes are sized again from the document (MainRowPercent, task bar).
    virtual void LayoutPanes() {}
};
