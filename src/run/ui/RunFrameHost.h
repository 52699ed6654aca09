#pragma once
// What the main view and its run engine ask of the window around them: the
// project bar (project selector, progress bar, run text) and the status bar
// panes. The main frame implements it; the run code reaches it with
// RunFrameHost::of(view) and never includes the frame. Without a frame (a
// view on its own in a test) of() gives nullptr and the requests are dropped.
//
// Texts are the program's 8-bit text (Windows-1252); the host decodes them.
#include <QWidget>

#include <string>

class RunFrameHost {
public:
    virtual ~RunFrameHost() = default;

    // The project selector is enabled (idle) or disabled (a run is going).
    virtual void EnableProjectSelector(bool enable) = 0;
    virtual bool ProjectSelectorEnabled() const = 0;
    // Shows project `index` in the selector without reading it (the caller
    // reads the configuration when it wants the project loaded).
    virtual void SelectProject(int index) = 0;
    // The project the selector shows; -1 when it shows none.
    virtual int SelectedProject() const = 0;

    // The progress bar counts from 0 to `maximum` (0 or less: an empty bar).
    virtual void SetProgressRange(int maximum) = 0;
    virtual void SetProgressPos(int position) = 0;

    // The text field of the project bar.
    virtual void SetRunText(const std::string& text) = 0;

    // Status-bar pane 0 (the stretching message pane) to 3; other panes are ignored.
    virtual void SetStatusPaneText(int pane, const std::string& text) = 0;

    // The Module menu made again from the document's module list.
    virtual void BuildModuleMenu() {}

    // The host of the window that holds `w`, or nullptr.
    static RunFrameHost* of(const QWidget* w)
    {
        return w ? dynamic_cast<RunFrameHost*>(w->window()) : nullptr;
    }
};
