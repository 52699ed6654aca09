// The task-list screen of the main view: the tasks of the current task group
// as picture buttons, its title and captions, the commands that enter and
// leave it, and opening a task.
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/NewMenu.h"
#include "frame/ui/SkinButton.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Text1252.h"
#include "platform/TextLines.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/Picture.h"
#include "run/EndOfRun.h"
#include "run/TaskScreenLayout.h"
#include "run/ui/LevelDialogs.h"
#include "run/ui/PravolinView.h"
#include "run/ui/TextFit.h"

namespace {

QRect toQRect(const pv::LayoutRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

int taskCountOf(const CTaskGroup& g) { return std::clamp(g.TaskCount, 0, pv::MaxTasksPerGroup); }

}  // namespace

const CTaskGroup* CPravolinView::currentGroup() const
{
    const CPravolinDoc& d = document();
    if (d.CurrentTaskGroup < 0 || d.CurrentTaskGroup >= static_cast<int>(d.TaskGroups.size())) return nullptr;
    return &d.TaskGroups[static_cast<std::size_t>(d.CurrentTaskGroup)];
}

CSkinButton* CPravolinView::TaskButton(int i) const
{
    if (i < 0 || i >= pv::MaxTasksPerGroup) return nullptr;
    return taskButtons_[static_cast<std::size_t>(i)].data();
}

std::string CPravolinView::TaskScreenTitle() const
{
    const CPravolinDoc& d = document();
    const CTaskGroup* g = currentGroup();
    return pv::taskScreenTitle(d.ServerMode, d.SubjectConfigDlg.SubjectLastName, d.CurrentSessionName, g ? g->GroupTitle : "");
}

void CPravolinView::ShowTaskButtons(bool shown)
{
    const CTaskGroup* g = currentGroup();
    const int n = g ? taskCountOf(*g) : 0;
    for (int i = 0; i < pv::MaxTasksPerGroup; ++i) {
        CSkinButton* b = TaskButton(i);
        if (!b) continue;
        const bool want = shown && i < n;
        if (b->isVisible() != want) b->setVisible(want);
    }
}

void CPravolinView::LayoutTaskScreen()
{
    CPravolinDoc& d = document();
    const CTaskGroup* group = currentGroup();
    for (auto& b : taskButtons_) {
        if (!b) continue;
        // A button may be the one whose click led here: it goes once its
        // signal has returned.
        b->hide();
        b->FreeImages();
        b->deleteLater();
        b = nullptr;
    }
    if (!group) return;
    const CTaskLayoutDlg& s = d.TaskLayoutDlg;
    const pv::LayoutRect client{0, 0, width(), height()};
    auto pictureSize = [this](const std::string& file) {
        const QImage img = LoadBitmapFile(file);
        return pv::PictureSize{img.width(), img.height(), !img.isNull()};
    };
    pv::TaskScreenGeometry packed;
    const bool isPacked = pv::packTasksOnPictures(client, s, *group, pictureSize, packed);
    TaskGeometry = pv::layoutTaskGrid(client, s, *group, isPacked ? &packed : nullptr);
    const int W = client.width(), H = client.height();
    const int ys = H * s.TaskScreenYSeparation / 100;
    const int n = taskCountOf(*group);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        pv::LayoutRect& rect = TaskGeometry.TaskRects[k];
        const auto e = pv::taskMarginEdges(group->TaskMargins[k], W, H);
        const QImage hot = LoadBitmapFile(group->TaskPictures[k]);
        const QImage normal = LoadBitmapFile(group->TaskPictures2[k]);
        auto* b = new CSkinButton(this);
        b->setObjectName(QString("TaskButton%1").arg(i));
        const QString caption = pv::fromLatin(group->TaskCaptions[k]);
        b->setAccessibleName(caption);
        const bool pictures = !hot.isNull() && s.TaskScreenShowPictures;
        TaskHasPicture[k] = pictures ? 1 : 0;
        if (pictures) {
            if ((!isPacked && ys != 0) || e[0] + e[1] + e[2] + e[3] != 0)
                pv::fitTaskToPicture(rect, pictureSize(group->TaskPictures[k]));
            switch (s.TaskScreenPictureMode) {
            case 1: b->setText(caption); b->SetAlign(CSkinButton::AlignLeft, false); break;
            case 2: b->setText(caption); b->SetAlign(CSkinButton::AlignTop, false); break;
            case 3: b->setText(caption); b->SetAlign(CSkinButton::AlignOverlap, false); break;
            default: break;
            }
            const auto mask = static_cast<std::uint32_t>(s.TaskScreenMaskColor);
            b->SetBitmaps(hot, mask, normal, normal.isNull() ? 0u : mask);
        } else {
            b->setText(caption);
        }
        b->setGeometry(toQRect(rect));
        b->SetColor(CSkinButton::HotBack, static_cast<std::uint32_t>(s.TaskScreenPushedBackColor), false);
        b->SetColor(CSkinButton::HotText, static_cast<std::uint32_t>(s.TaskScreenPushedTextColor), false);
        b->SetColor(CSkinButton::NormalBack, static_cast<std::uint32_t>(s.TaskScreenBackColor), false);
        b->SetColor(CSkinButton::NormalText, static_cast<std::uint32_t>(s.TaskScreenTextColor), false);
        b->SetColor(CSkinButton::FocusBack, static_cast<std::uint32_t>(s.TaskScreenBackColor), false);
        b->SetColor(CSkinButton::FocusText, static_cast<std::uint32_t>(s.TaskScreenTextColor), false);
        const int texture = s.TaskScreenTexture, pushed = s.TaskScreenPushedTexture;
        if (texture > 0 && texture < 20) {
            b->SetPatternBackground(true);
            b->SetPatternBitmaps(pv::BackgroundBitmapIds[texture],
                                 pushed > 0 && pushed < 20 ? pv::BackgroundBitmapIds[pushed] : -1);
        } else {
            b->SetPatternBackground(false);
        }
        b->SetFlat(s.TaskScreenFlat == 1, false);
        b->SetTransparent(s.TaskScreenTransparent == 1);
        b->SetStretchImage(s.TaskScreenStretch != 0);
        b->SetBitmapComposeMode(true);
        b->SetHoverCursor(454, false);
        const int id = TaskButtonBaseId + i;
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        taskButtons_[k] = b;
    }
    // Picture-only buttons (the last one decides) carry no text to fit.
    if (!(n > 0 && TaskHasPicture[static_cast<std::size_t>(n - 1)] && s.TaskScreenPictureMode == 0)) FitTaskFont();
    const int previousLevel = PreviousTestLevel();
    const QFont taskFont = pv::FontMap::toQFont(TaskScreenLogFont(3));
    for (int i = 0; i < n; ++i) {
        CSkinButton* b = TaskButton(i);
        if (!b) continue;
        b->setEnabled(pv::taskEnabled(*group, i, previousLevel));
        b->setFont(taskFont);
        b->show();
    }
    FitTaskTitleFont();
    FitTaskCaptionFont();
    LayoutTaskCaptions();
    if (s.TaskScreenBackground > 0)
        TaskBackgroundRegion = pv::taskBackgroundRegion(client, TaskGeometry, n, TaskHasPicture,
                                                        s.TaskScreenPictureMode == 0 && s.TaskScreenShowLabels);
    else
        TaskBackgroundRegion.clear();
    update();
}

pv::LogFont CPravolinView::TaskScreenLogFont(int k) const
{
    const CTaskLayoutDlg& s = document().TaskLayoutDlg;
    const int i = std::clamp(k, 1, 3) - 1;
    if (HasFittedTaskFont[static_cast<std::size_t>(i)]) return FittedTaskFonts[static_cast<std::size_t>(i)];
    return i == 0 ? s.TaskScreenFont1 : i == 1 ? s.TaskScreenFont2 : s.TaskScreenFont3;
}

void CPravolinView::FitTaskFont()
{
    const CTaskLayoutDlg& s = document().TaskLayoutDlg;
    const CTaskGroup* group = currentGroup();
    if (!group) return;
    const int n = taskCountOf(*group);
    // Unstretched pictures limit the space as well.
    std::vector<pv::PictureSize> limits;
    if (s.TaskScreenShowPictures && !s.TaskScreenStretch) {
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            for (const std::string* file : {&group->TaskPictures[k], &group->TaskPictures2[k]}) {
                if (PictureTypeOf(*file) == -1) continue;
                const QImage img = LoadBitmapFile(*file);
                limits.push_back({img.width(), img.height(), !img.isNull()});
            }
        }
    }
    const pv::FontSpace space = pv::taskFontSpace(TaskGeometry, n, limits);
    if (!space.usable()) return;
    std::vector<std::string> texts(group->TaskCaptions.begin(), group->TaskCaptions.begin() + n);
    pv::LogFont font = s.TaskScreenFont3;
    const double r =
        pv::fitRatio(QFontMetrics(pv::FontMap::toQFont(font)), texts, space.width, space.height) * 1.36;
    font.height = pv::fittedFontHeight(pv::baseFontHeight(font), r, 1.0, 0, -24);
    FittedTaskFonts[2] = font;
    HasFittedTaskFont[2] = true;
}

void CPravolinView::FitTaskTitleFont()
{
    const pv::LayoutRect& band = TaskGeometry.TaskTitleRect;
    if (band.width() <= 0 || band.height() <= 0) return;
    pv::LogFont font = document().TaskLayoutDlg.TaskScreenFont1;
    const double r =
        pv::fitRatio(QFontMetrics(pv::FontMap::toQFont(font)), {TaskScreenTitle()}, band.width(), band.height());
    font.height = pv::fittedFontHeight(pv::baseFontHeight(font), r, 1.0, 48, -48);
    FittedTaskFonts[0] = font;
    HasFittedTaskFont[0] = true;
}

void CPravolinView::FitTaskCaptionFont()
{
    const CTaskGroup* group = currentGroup();
    if (!group) return;
    const int n = taskCountOf(*group);
    const pv::FontSpace space = pv::captionFontSpace(TaskGeometry, n, TaskHasPicture);
    if (!space.usable()) return;
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i)
        if (TaskHasPicture[static_cast<std::size_t>(i)]) texts.push_back(group->TaskCaptions[static_cast<std::size_t>(i)]);
    pv::LogFont font = document().TaskLayoutDlg.TaskScreenFont2;
    const double r = pv::fitRatio(QFontMetrics(pv::FontMap::toQFont(font)), texts, space.width, space.height);
    font.height = pv::fittedFontHeight(pv::baseFontHeight(font), r, 0.8, 24, -24);
    FittedTaskFonts[1] = font;
    HasFittedTaskFont[1] = true;
}

void CPravolinView::LayoutTaskCaptions()
{
    const CTaskGroup* group = currentGroup();
    const bool titled = group && !group->GroupTitle.empty();
    const QFontMetrics title(pv::FontMap::toQFont(TaskScreenLogFont(1)));
    const QString titleText = titled ? pv::fromLatin(TaskScreenTitle()) : QString();
    TaskGeometry.TaskTitleTextRect =
        pv::centredTextBox(TaskGeometry.TaskTitleRect, title.horizontalAdvance(titleText), title.height());
    if (!group) return;
    const QFontMetrics caption(pv::FontMap::toQFont(TaskScreenLogFont(2)));
    for (int i = 0; i < taskCountOf(*group); ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The box of the text as it is drawn, every line of it: the
        // background leaves it out and the caption fills it.
        const pv::TextSize text = pv::measureLines(caption, " " + group->TaskCaptions[k] + " ");
        TaskGeometry.TaskCaptionTextRects[k] =
            pv::topCentredTextBox(TaskGeometry.TaskCaptionRects[k], text.width, text.height);
    }
}

void CPravolinView::paintTaskScreen(QPainter& p)
{
    const CPravolinDoc& d = document();
    const CTaskLayoutDlg& s = d.TaskLayoutDlg;
    const CTaskGroup* group = currentGroup();
    const pv::BackgroundDraw draw = s.TaskScreenImageMode == 1   ? pv::BackgroundDraw::Centred
                                    : s.TaskScreenImageMode == 2 ? pv::BackgroundDraw::Stretched
                                                                 : pv::BackgroundDraw::Tiled;
    bool repaintButtons = false;
    if (s.TaskScreenBackground == 1) {
        const QImage img = pv::bitmapResource(pv::BackgroundBitmapIds[std::clamp(s.TaskScreenBackgroundIndex, 0, 19)]).image();
        // Standard buttons keep their own faces: the pattern goes round them.
        const bool whole = draw != pv::BackgroundDraw::Tiled || s.TaskScreenTransparent == 1 || d.Win9xPlatform;
        paintBackgroundPicture(p, img, draw, whole ? nullptr : &TaskBackgroundRegion);
        repaintButtons = whole;
    } else if (s.TaskScreenBackground == 2) {
        if (pv::path::exists(pv::path::resolve(s.TaskScreenImagePath)))
            paintBackgroundPicture(p, LoadBitmapFile(s.TaskScreenImagePath), draw, nullptr);
        repaintButtons = true;
    }
    if (repaintButtons && group)
        for (int i = 0; i < taskCountOf(*group); ++i)
            if (CSkinButton* b = TaskButton(i); b && b->isVisible()) b->update();
    // Title band: yellow on blue.
    const QRect title = toQRect(TaskGeometry.TaskTitleRect);
    p.fillRect(title, QColor(0, 0, 255));
    p.setFont(pv::FontMap::toQFont(TaskScreenLogFont(1)));
    p.setPen(QColor(255, 255, 0));
    if (group && !group->GroupTitle.empty())
        p.drawText(title, Qt::AlignCenter | Qt::TextSingleLine, pv::fromLatin(TaskScreenTitle()));
    if (!group || s.TaskScreenPictureMode != 0 || !s.TaskScreenShowLabels) return;
    p.setFont(pv::FontMap::toQFont(TaskScreenLogFont(2)));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(0, 0, 255));
    for (int i = 0; i < taskCountOf(*group); ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!TaskHasPicture[k]) continue;
        p.fillRect(toQRect(TaskGeometry.TaskCaptionTextRects[k]), QColor(0, 0, 255));
        p.drawText(toQRect(TaskGeometry.TaskCaptionRects[k]), Qt::AlignHCenter | Qt::AlignTop,
                   pv::fromLatin(" " + group->TaskCaptions[k] + " "));
    }
}

void CPravolinView::OnTaskListCommand(int id)
{
    CPravolinDoc& d = document();
    setFocus();
    if (id == TaskListRegularId) {
        ShowTaskButtons(false);
        d.RegularInterface = 1;
        d.DisplayMode = 0;
        update();
        return;
    }
    const int g = id - TaskListRegularId - 1;
    if (g < 0 || g >= std::min<int>(d.TaskGroupCount, static_cast<int>(d.TaskGroups.size()))) return;
    if (g != d.CurrentTaskGroup) ShowTaskButtons(false);
    d.CurrentTaskGroup = g;
    const CTaskGroup& group = d.TaskGroups[static_cast<std::size_t>(g)];
    CTaskLayoutDlg& s = d.TaskLayoutDlg;
    s.TaskScreenLeftMargin = group.GroupLeftMargin;
    s.TaskScreenRightMargin = group.GroupRightMargin;
    s.TaskScreenTopMargin = group.GroupTopMargin;
    s.TaskScreenBottomMargin = group.GroupBottomMargin;
    s.TaskScreenXSeparation = group.GroupXSeparation;
    s.TaskScreenYSeparation = group.GroupYSeparation;
    s.TaskScreenRows = group.GroupRows;
    s.TaskScreenColumns = group.GroupColumns;
    if (!group.GroupLayoutFile.empty()) {
        const std::string layout = pv::path::join(pv::path::programFolder(), group.GroupLayoutFile);
        if (pv::path::exists(pv::path::resolve(layout)) && d.SerializeLayoutStatus(layout, true))
            HasFittedTaskFont = {};  // the file's fonts are used as they are until fitted again
    }
    d.DisplayMode = TaskListDisplayMode;
    OnSize();
}

void CPravolinView::OpenTask(int k)
{
    CPravolinDoc& d = document();
    const CTaskGroup* gp = currentGroup();
    if (!gp || k < 0 || k >= pv::MaxTasksPerGroup) return;
    const CTaskGroup group = *gp;  // a loaded status file may not touch the table, but be safe
    const int g = d.CurrentTaskGroup;
    const auto i = static_cast<std::size_t>(k);

    // 1. The task's own status file. Settings changed since they were last
    // loaded or saved (a new calibration, say) are not replaced unasked: they
    // may go to the default status file of the task they were made in (the
    // task open until now, not the group whose list is shown), or stay, and
    // then the task is not opened.
    const std::string ownStatus = d.TaskOwnStatusFile(g, k);
    const bool namesStatus = ownStatus.find(".pvs") != std::string::npos;
    // The file as it is named on disk, also in what a refusal says.
    const std::string statusPath = pv::path::resolve(ownStatus);
    const bool loadsStatus = namesStatus && pv::path::exists(statusPath);
    if (loadsStatus && !d.SaveModifiedBeforeTask()) return;
    const int previousGroup = d.OpenedTaskGroup, previousTask = d.CurrentTask;
    if (namesStatus) d.RelocateConfigOnLoad = 1;
    // A status file that is refused (the message said why) leaves the
    // settings, and so the task that is open, as they were.
    if (loadsStatus && !d.LoadStatusFile(statusPath)) return;
    // From here on this task is the one that is open, with the project its
    // settings hold (recorded again at the end, once they are all loaded).
    d.SetOpenedTask(g, k, loadsStatus ? statusPath : std::string());
    auto applyCode = [&] { d.ApplyTaskCode(g, k); };
    if (loadsStatus) {
        applyCode();
        const std::string title = d.ServerMode == 1 ? d.SubjectConfigDlg.SubjectLastName + ", " + d.SubjectConfigDlg.SubjectFirstName + "(" +
                                                          d.CurrentSessionName + "): " + d.TestName
                                                    : d.CurrentSessionName + ": " + d.TestName;
        window()->setWindowTitle(pv::fromLatin(title));
    }

    // 2. The task list is closed.
    OnTaskListCommand(TaskListRegularId);

    // 3. The task's help page or clip.
    CMainFrame* frame = qobject_cast<CMainFrame*>(window());
    d.CurrentPage = pv::toLowerAscii(group.TaskHelp[i]);
    auto giveMainViewNinety = [&] {
        d.MainRowPercent = 90;
        if (frame) frame->layoutPanes();
    };
    if (d.CurrentPage.empty()) {
        d.HtmlPage = d.DefaultPage;
        d.HtmlNavigatePending = 1;
        d.RefreshPane(1, 1, 1);
    } else {
        d.CurrentPage = d.InProgramFolder(d.CurrentPage);
        const std::string file = d.CurrentPage.substr(0, d.CurrentPage.find('#'));
        const bool counts =
            pv::path::exists(pv::path::resolve(file)) || d.CurrentPage.find("http") != std::string::npos;
        if (counts) {
            const bool page = d.CurrentPage.find(".htm") != std::string::npos;
            d.HtmlPage = page ? d.CurrentPage : d.DefaultPage;
            giveMainViewNinety();
            d.HtmlNavigatePending = 1;
            d.RefreshPane(1, 1, 1);
            if (!page) {
                if (IsMediaClip(d.CurrentPage)) {
                    PlayTaskClip(d.CurrentPage);
                } else {
                    d.DisplayMode = 666;
                    update();
                }
            }
        }
    }

    // 4. A saved training state of this task and listener: the listener's
    // progress, over the calibration of this computer. A task without a
    // status file of its own still holds the settings of the task before,
    // which may have been changed: they are offered first, as in step 1.
    if (OfferSavedTraining(previousGroup, previousTask)) applyCode();
    d.OpenedTaskProject = d.CurrentProject();

    // 5. The listener's progress so far.
    if (d.ProjectLoaded == 1 && d.Running == 0 && d.DisplayMode != TaskListDisplayMode && d.LoggedIn == 1)
        OnPerformanceOverTime();
}

bool CPravolinView::OfferSavedTraining(int previousGroup, int previousTask)
{
    CPravolinDoc& d = document();
    // Every offer decides afresh for the state it names.
    undecidedTraining_.clear();
    if (d.TestCodeOn != 1) return false;
    const std::string saved = pv::taskStatusFilePath(d);
    if (!pv::path::exists(pv::path::resolve(saved))) return false;
    switch (ContinueTrainingChooser()) {
    case pv::TrainingChoice::New:
        return false;
    case pv::TrainingChoice::Undecided:
        // The window closed without an answer: as after a Cancel below,
        // Begin Test asks again, and no run writes over the state before.
        undecidedTraining_ = pv::path::resolve(saved);
        return false;
    case pv::TrainingChoice::Previous:
        break;
    }
    if (!d.SaveModifiedBeforeReplace(CPravolinDoc::SavedTrainingReplacesChangesPrompt, previousGroup,
                                     previousTask)) {
        // "Previous Training", but the changed settings were kept: neither
        // training was chosen, and no run may write over the state until
        // one is (Begin Test asks again).
        undecidedTraining_ = pv::path::resolve(saved);
        return false;
    }
    return d.LoadListenerState(saved);
}

bool CPravolinView::DecideUndecidedTraining()
{
    if (undecidedTraining_.empty() || undecidedTraining_ != pv::path::resolve(pv::taskStatusFilePath(document())))
        return true;
    OfferListenersOwnState();
    return undecidedTraining_.empty();
}

void CPravolinView::OfferListenersOwnState()
{
    // The saved state offered is the file a level step of the next run
    // would write: the task opened from its list, the task whose own status
    // file was loaded, or (a file of no task, another module read) the
    // module's name for the test code. A state there that is not offered
    // would be overwritten by a run that did not start from it.
    CPravolinDoc& d = document();
    if (!OfferSavedTraining(d.OpenedTaskGroup, d.CurrentTask)) return;
    d.ApplyTaskCode(d.OpenedTaskGroup, d.CurrentTask);
    if (d.TaskOpened) d.OpenedTaskProject = d.CurrentProject();
}

void CPravolinView::OnListenerLoggedIn()
{
    // The task's level is the task's own again (the log-in put it back).
    OfferListenersOwnState();
}

void CPravolinView::OnStatusFileLoaded(const std::string& loaded)
{
    CPravolinDoc& d = document();
    if (loaded == undecidedTraining_) undecidedTraining_.clear();  // the state itself was taken
    if (d.LoggedIn != 1 || pv::path::resolve(pv::taskStatusFilePath(d)) == loaded) return;
    OfferListenersOwnState();
}

int CPravolinView::PreviousTestLevel()
{
    CPravolinDoc& d = document();
    d.GetPreviousTestLevel();
    return d.PreviousLevel;
}

pv::TrainingChoice CPravolinView::ContinueTrainingChooser()
{
    if (ContinueTrainingHook) return ContinueTrainingHook() ? pv::TrainingChoice::Previous : pv::TrainingChoice::New;
    return QtLevelDialogs(this).ContinueTraining();
}

void CPravolinView::ShowTaskListMenu(QPoint global)
{
    const CPravolinDoc& d = document();
    if (d.Running) return;
    setFocus();
    CNewMenu menu(this);
    menu.setObjectName("TaskListsMenu");
    menu.SetMenuTitle("Task Lists", CNewMenu::TitleGradient | CNewMenu::TitleSunken);
    menu.setAccessibleName("Task Lists");
    QAction* regular = menu.addAction("&Regular Interface Display");
    regular->setCheckable(true);
    regular->setChecked(d.DisplayMode != TaskListDisplayMode);
    regular->setData(TaskListRegularId);
    const int groups = std::min<int>(d.TaskGroupCount, static_cast<int>(d.TaskGroups.size()));
    for (int g = 0; g < groups; ++g) {
        QAction* a = menu.addAction(
            pv::fromLatin("Show &" + d.TaskGroups[static_cast<std::size_t>(g)].GroupTitle + " Tasks"));
        a->setCheckable(true);
        a->setChecked(g == d.CurrentTaskGroup && d.DisplayMode == TaskListDisplayMode);
        a->setData(TaskListRegularId + 1 + g);
    }
    QAction* chosen = MenuRunner ? MenuRunner(menu, global) : menu.exec(global);
    if (chosen) OnTaskListCommand(chosen->data().toInt());
}

void CPravolinView::ShowStatusMenu(QPoint global)
{
    if (document().Running) return;
    setFocus();
    CNewMenu menu(this);
    menu.setObjectName("StatusMenu");
    menu.SetMenuTitle("Status", CNewMenu::TitleGradient | CNewMenu::TitleSunken);
    menu.setAccessibleName("Status");
    // The status-file commands show the desktop's open and save pictures,
    // the settings commands their own (light grey see-through).
    struct Item {
        int id;
        const char* text;
        int picture;  // a QStyle::StandardPixmap, or -1 for the command's own
    };
    const Item items[] = {{57601, "Load Previous Status", QStyle::SP_DialogOpenButton},
                          {57603, "Save Current Status", QStyle::SP_DialogSaveButton},
                          {57604, "Save Current Status As", QStyle::SP_DialogSaveButton},
                          {0, nullptr, -1},
                          {32787, "Calibration Level and Noise", -1},
                          {32841, "Sound Token Selection", -1},
                          {32866, "Options", -1}};
    for (const Item& it : items) {
        if (!it.text) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(it.text);
        a->setData(it.id);
        if (it.picture >= 0) {
            a->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(it.picture)));
        } else {
            const QImage picture = pv::Picture::fromFile(pv::menuPictureResourcePath(it.id)).keyedImage(qRgb(192, 192, 192));
            if (!picture.isNull()) a->setIcon(QIcon(QPixmap::fromImage(picture)));
        }
    }
    QAction* chosen = MenuRunner ? MenuRunner(menu, global) : menu.exec(global);
    if (!chosen) return;
    if (CMainFrame* f = qobject_cast<CMainFrame*>(window())) f->commands().dispatch(chosen->data().toInt());
}

void CPravolinView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && !document().Running) {
        const QPoint global = event->globalPosition().toPoint();
        const bool taskList = document().DisplayMode == TaskListDisplayMode;
        if ((event->modifiers() & Qt::ControlModifier) && !taskList)
            ShowStatusMenu(global);
        else if ((event->modifiers() & Qt::ShiftModifier) && !taskList)
            ;  // nothing opens
        else
            ShowTaskListMenu(global);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
