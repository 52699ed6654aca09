// The frame's bars around the panes: the toolbar, the rebar with the project
// bar, the four status panes; loading a configuration through the subject
// dialog and choosing a project in the selector. The frame is also the
// document's view host and the run's frame host.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>

#include "document/PravolinDoc.h"
#include "document/ui/SubjectConfigDialog.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ProjectBar.h"
#include "frame/ui/ShowHtmlView.h"
#include "frame/ui/TaskBarView.h"
#include "platform/Text1252.h"
#include "platform/WorkWait.h"
#include "platform/ui/Picture.h"
#include "run/ui/PravolinView.h"

namespace {

std::string trimBlanks(const std::string& s)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

void CMainFrame::createProjectBar()
{
    // The toolbar: 64 x 48 pictures; its buttons are added per command.
    toolBar_ = new QToolBar("Toolbar", this);
    toolBar_->setObjectName("ToolBar");
    toolBar_->setIconSize(QSize(64, 48));
    addToolBar(Qt::TopToolBarArea, toolBar_);
    addToolBarBreak(Qt::TopToolBarArea);

    // The rebar below it holds the project bar; its grip lets it be moved.
    reBar_ = new QToolBar("ReBar", this);
    reBar_->setObjectName("ReBar");
    projectBar_ = new CProjectBar(reBar_);
    reBar_->addWidget(projectBar_);
    addToolBar(Qt::TopToolBarArea, reBar_);
    connect(projectBar_, &CProjectBar::projectChosen, this, &CMainFrame::OnProjectSelected);

    // Status bar: pane 0 stretches, panes 1 to 3 are 160 pixels wide.
    for (int i = 0; i < 4; ++i) {
        auto* pane = new QLabel(statusBar());
        pane->setObjectName(QString("StatusPane%1").arg(i));
        if (i == 0) {
            pane->setMinimumWidth(50);
            statusBar()->addWidget(pane, 1);
        } else {
            pane->setFixedWidth(160);
            statusBar()->addWidget(pane);
        }
        statusPanes_[i] = pane;
    }

    // Load Configuration is not offered while a run is going.
    commands_.add(
        pvcmd::LoadConfiguration, [this] { OnLoadConfiguration(); },
        [this](pv::CommandState& s) { s.enabled = !(view_ && view_->ResponseButtonsExist() && doc_.Running); });
}

// The run engine of the view keeps its status texts, progress and selector
// switch and announces changes; the bars follow them.
void CMainFrame::followViewRunBar()
{
    connect(view_, &CPravolinView::statusPaneChanged, this, [this](int pane, const QString& text) {
        if (QLabel* l = StatusPane(pane))
            l->setText(text);
    });
    connect(view_, &CPravolinView::runBarChanged, this, [this] {
        SetProgressRange(view_->ProgressMaximum);
        SetProgressPos(view_->ProgressPosition);
        SetRunText(view_->DialogBarText);
        // Only a change of the view's switch counts, so that a selector
        // disabled by a status-file load stays so while progress moves.
        if (view_->ProjectSelectorEnabled != viewSelectorEnabled_) {
            viewSelectorEnabled_ = view_->ProjectSelectorEnabled;
            EnableProjectSelector(viewSelectorEnabled_);
        }
    });
}

QLabel* CMainFrame::StatusPane(int pane) const
{
    return pane >= 0 && pane < 4 ? statusPanes_[pane] : nullptr;
}

QIcon CMainFrame::ToolBarIcon(int index)
{
    // Each strip holds the pictures side by side, 64 x 48 each; light grey
    // (192, 192, 192) becomes the button face and black is left out.
    constexpr int W = 64, H = 48;
    const QColor face = QApplication::palette().color(QPalette::Button);
    QIcon icon;
    const std::pair<int, QIcon::Mode> strips[] = {
        {161, QIcon::Normal}, {162, QIcon::Active}, {163, QIcon::Disabled}};
    for (const auto& [id, mode] : strips) {
        const QImage strip = pv::bitmapResource(id).image().convertToFormat(QImage::Format_ARGB32);
        if (strip.width() < (index + 1) * W || strip.height() < H)
            continue;
        QImage cell = strip.copy(index * W, 0, W, H);
        for (int y = 0; y < H; ++y) {
            auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
            for (int x = 0; x < W; ++x) {
                const QRgb c = line[x] & 0xFFFFFF;
                if (c == 0xC0C0C0)
                    line[x] = face.rgb();
                else if (c == 0)
                    line[x] = 0;
            }
        }
        icon.addPixmap(QPixmap::fromImage(cell), mode);
    }
    return icon;
}

void CMainFrame::fillToolBar()
{
    // Log In | Print, Confusion Matrix, Progress Charts | Preview | Begin,
    // Pause, Stop: the pictures of the strips in this order. The run's
    // buttons share the Test menu's items.
    addToolBarCommand(pvcmd::LogIn, "Log In", ToolBarIcon(0));
    toolBar_->addSeparator();
    addToolBarCommand(CPravolinView::PrintDirectId, "Print Results", ToolBarIcon(1));
    addToolBarCommand(32775, "Confusion Matrix", ToolBarIcon(2));
    QAction* charts = addToolBarCommand(pvcmd::ProgressCharts, "Progress Charts", ToolBarIcon(3));
    charts->setStatusTip("Subject's Training and Testing Progress");
    toolBar_->addSeparator();
    addToolBarCommand(32817, "Preview", ToolBarIcon(4));
    toolBar_->addSeparator();
    addToolBarCommand(32771, "Begin Test", ToolBarIcon(5));
    addToolBarCommand(32773, "Pause Test", ToolBarIcon(6));
    addToolBarCommand(32772, "Stop Test", ToolBarIcon(7));
}

QAction* CMainFrame::addToolBarCommand(int id, const QString& text, const QIcon& icon)
{
    QAction* a = action(id);
    if (!a) {
        a = new QAction(text, toolBar_);
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] {
            commands_.dispatch(id);
            updateCommandStates();
        });
        toolBarOnly_.push_back(a);
    }
    if (!icon.isNull()) {
        // The toolbar's big pictures are not for the menus.
        a->setIcon(icon);
        a->setIconVisibleInMenu(false);
    }
    toolBar_->addAction(a);
    updateAction(a);
    return a;
}

void CMainFrame::FillProjectSelector(bool enable)
{
    const CSubjectConfigDlg& subject = doc_.SubjectConfigDlg;
    projectBar_->setProjects(subject.ProjectNameList(), subject.ChosenProject);
    EnableProjectSelector(enable && !doc_.Running);
}

void CMainFrame::OnLoadConfiguration()
{
    // A configuration read under a running test would change it mid-run.
    if (doc_.Running)
        return;
    CSubjectConfigDialog dialog(doc_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CSubjectConfigDlg& subject = doc_.SubjectConfigDlg;
    subject.SubjectLastName = trimBlanks(subject.SubjectLastName);
    subject.SubjectFirstName = trimBlanks(subject.SubjectFirstName);
    // OK read the chosen project when a new file was chosen and its project
    // list could be read (the list is enabled exactly then). A failed read
    // has shown its message and leaves the selector as it was.
    if (dialog.settings().ProjectListRead && dialog.projectList()->isEnabled() && doc_.ProjectLoaded) {
        FillProjectSelector(true);
        view_->update();
    }
    updateCommandStates();
}

void CMainFrame::OnProjectSelected(int index)
{
    CSubjectConfigDlg& subject = doc_.SubjectConfigDlg;
    if (index < 0 || index == subject.ChosenProject)
        return;
    // No project is read inside work that is waited for (the selector
    // chosen by a screen reader); nor during a run.
    if (doc_.Running || pv::WorkWait::active()) {
        // The selector is disabled during a run; a late choice is undone.
        SelectProject(subject.ChosenProject);
        return;
    }
    const int previous = subject.ChosenProject;
    const int wasLoaded = doc_.ProjectLoaded;
    subject.ChosenProject = index;
    if (!doc_.ReadConfiguration()) {
        // The reader has said why. Its tables still hold the previous
        // project, which stays the chosen and loaded one.
        subject.ChosenProject = previous;
        doc_.ProjectLoaded = wasLoaded;
        SelectProject(previous);
    }
    view_->update();
    updateCommandStates();
}

void CMainFrame::RefreshPane(int outer, int row, int repaint)
{
    QWidget* pane = nullptr;
    if (outer == 0)
        pane = taskBar_;
    else if (row == 0)
        pane = view_;
    else if (row == 1)
        pane = htmlView_;
    if (!pane)
        return;
    if (repaint)
        pane->update();
    // The pane lays itself out again for its present size.
    QResizeEvent event(pane->size(), pane->size());
    QCoreApplication::sendEvent(pane, &event);
}

void CMainFrame::ShowProjectSelector(const std::vector<std::string>& names, int chosen)
{
    projectBar_->setProjects(names, chosen);
    EnableProjectSelector(false);
}

void CMainFrame::EnableProjectSelector(bool enable)
{
    projectBar_->projectSelector()->setEnabled(enable);
}

bool CMainFrame::ProjectSelectorEnabled() const
{
    return projectBar_->projectSelector()->isEnabled();
}

void CMainFrame::SelectProject(int index)
{
    QComboBox* selector = projectBar_->projectSelector();
    selector->setCurrentIndex(index >= 0 && index < selector->count() ? index : -1);
}

int CMainFrame::SelectedProject() const
{
    return projectBar_->projectSelector()->currentIndex();
}

void CMainFrame::SetProgressRange(int maximum)
{
    projectBar_->setProgressRange(maximum);
}

void CMainFrame::SetProgressPos(int position)
{
    projectBar_->setProgressPos(position);
}

void CMainFrame::SetRunText(const std::string& text)
{
    projectBar_->runText()->setText(pv::fromLatin(text));
}

void CMainFrame::SetStatusPaneText(int pane, const std::string& text)
{
    if (QLabel* l = StatusPane(pane))
        l->setText(pv::fromLatin(text));
}
