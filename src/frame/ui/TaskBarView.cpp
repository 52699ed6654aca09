/*
 * Builds and runs a column of buttons, the first for the main screen and the rest one per task
 * group. A resize outside a run discards the buttons and makes new ones from the document's
 * settings; each click comes back through OnCommand as FirstButtonId plus the button's index.
 * OnCommand switches the view, then sets the help page and refreshes the panes. While the document
 * is running, painting hides the buttons and draws a summary, and the first paint after the run
 * shows them again. OnInitialUpdate only changes percentages in the document, so they take effect
 * at the next layout.
 */
#include "frame/ui/TaskBarView.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "document/PravolinDoc.h"
#include "document/SystemColors.h"
#include "frame/BackgroundNames.h"
#include "frame/TaskBarSummary.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ShadedButton.h"
#include "run/ui/PravolinView.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Text1252.h"
#include "platform/WorkWait.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/Picture.h"
#include "results/ui/GraphPainter.h"

namespace {

// Gives a null picture for an empty path or an unknown file type; callers test isNull() and fall
// back to a resource or a caption.
pv::Picture loadPicture(const std::string& path) {
    pv::Picture p;
    if (!path.empty() && pv::pictureTypeOf(path) != pv::PictureUnknown) p.load(path, pv::pictureTypeOf(path));
    return p;
}

// `percent` of `size`. The percentages come from the dialog, a .tbm file or
// the per-user copy; each is held to 0 .. 100, so the buttons stay on the
// pane and no product leaves an int.
int percentOf(long long size, int percent) {
    // The division drops the fraction: 10 percent of 333 pixels is 33.
    return static_cast<int>(size * std::clamp(percent, 0, 100) / 100);
}

}  // namespace

CTaskBarView::CTaskBarView(CPravolinDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc)
{
    setObjectName("TaskBarView");
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
    // QPalette derives its whole set of colours from this one, and the auto-filled background is
    // painted from them.
    setPalette(QPalette(palette().color(QPalette::Button)));
}

CTaskBarView::~CTaskBarView() = default;

CShadedButton* CTaskBarView::GroupButton(int i) const
{
    return i >= 0 && i < count_ ? buttons_[static_cast<std::size_t>(i)] : nullptr;
}

// Turns pixel targets into percentages: about 150 pixels of width and 80 pixels of height per
// button. On a 1920 x 1080 screen with 5 groups the width becomes 15000 / 1920 + 1 = 8 percent,
// and the bottom margin 6 * 8000 / 1080 + 1 = 45 percent, or 486 pixels for six buttons. The + 1
// makes up for the fraction the division drops.
void CTaskBarView::OnInitialUpdate()
{
    CTaskGroupLayoutDlg& bar = doc_.TaskGroupLayoutDlg;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !bar.TaskBarShowPictures || !bar.TaskBarAutoLayout) return;
    const int R = screen->size().width(), V = screen->size().height();
    if (R >= 640) bar.TaskBarWidthPercent = 15000 / R + 1;
    if (V >= 480) bar.TaskBarOverallBottom = (std::clamp(doc_.TaskGroupCount, 0, pv::MaxTaskGroups) + 1) * 8000 / V + 1;
}

void CTaskBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize();
}

void CTaskBarView::OnSize()
{
    const CPravolinDoc& d = doc_;
    // The buttons stay hidden in a run, so a new size only needs the summary painted again.
    if (d.Running) {
        update();
        return;
    }
    // The old buttons leave the pane at once (a screen reader would find them
    // beside the new ones); they are deleted once their own handlers are done.
    for (CShadedButton*& b : buttons_) {
        if (b) {
            b->hide();
            // Without a parent the button is no longer deleted with the pane, so the deleteLater
            // below is what ends it.
            b->setParent(nullptr);
            b->deleteLater();
        }
        // Slots past the new count stay null, which the loops in the paint code test for.
        b = nullptr;
    }
    const CTaskGroupLayoutDlg& bar = d.TaskGroupLayoutDlg;
    const int W = width(), Hc = height();
    const int left = percentOf(W, bar.TaskBarOverallLeft);
    // Never left of `left`, so overlapping margins give an area of zero width and not a negative
    // one.
    const int right = std::max(left, W - percentOf(W, bar.TaskBarOverallRight));
    int top = percentOf(Hc, bar.TaskBarOverallTop);
    int bottom = std::max(top, Hc - percentOf(Hc, bar.TaskBarOverallBottom));
    const int groups = std::clamp(d.TaskGroupCount, 0, pv::MaxTaskGroups);
    const int n = groups + 1;
    // Rows take the pictures' own heights only when both largest sizes exceed 10 pixels and the
    // summed heights recorded in the document fit the pane.
    const bool autoSize = bar.TaskBarShowPictures && bar.TaskBarAutoLayout && d.LargestPictureHeight > 10 &&
                          d.LargestPictureWidth > 10 && d.SecondPictureHeights <= Hc;
    int H = groups == 0 ? 40 : autoSize ? d.LargestPictureHeight : (bottom - top) / n;
    // Rows under 40 pixels give up the overall margins. With a pane of 600, top 60, bottom 300 and
    // 14 buttons, H is 17; 600 / 14 = 42 is above 40, so H becomes 40, top min(60, 40) = 40 and
    // bottom 600. With 20 buttons 600 / 20 = 30, and the rows share the whole pane.
    if (H < 40) {
        H = Hc / n;
        if (H > 40) {
            // Rows of 40 pixels from the top margin, moved up as far as they
            // must to end on the pane.
            H = 40;
            top = std::min(top, Hc - 40 * n);
            bottom = top + 40 * n;
        } else {
            top = 0;
            bottom = Hc;
        }
    }
    const int areaWidth = right - left;
    const QFont font = pv::FontMap::toQFont(bar.TaskBarFont);
    int nextTop = top;
    for (int i = 0; i < n; ++i) {
        std::string first, second, title;
        if (i == 0) {
            const auto m = static_cast<std::size_t>(std::clamp(d.SelectedModule, 0, pv::MaxModules - 1));
            first = d.ModuleSymbols[m];
            second = d.ModulePictures2[m];
            title = "Main Window";
        } else {
            const CTaskGroup& g = d.TaskGroups[static_cast<std::size_t>(i - 1)];
            first = g.GroupPicture;
            second = g.GroupPicture2;
            title = g.GroupTitle;
        }
        pv::Picture hot = loadPicture(first), normal = loadPicture(second);
        // Only the main button has stock pictures; a group without a hot picture shows its title
        // instead.
        if (i == 0 && hot.isNull()) hot = pv::bitmapResource(455);
        if (i == 0 && normal.isNull()) normal = pv::bitmapResource(454);

        QRect r;
        const int bl = left + percentOf(areaWidth, bar.TaskButtonLeftMargin);
        const int br = std::max(bl, right - percentOf(areaWidth, bar.TaskButtonRightMargin));
        // Picture rows are stacked by each normal picture's own height, so nextTop carries the
        // position from one button to the next. QRect's corner points are inclusive, hence the - 1
        // on right and bottom.
        if (autoSize && !normal.isNull()) {
            r = QRect(QPoint(bl, nextTop), QPoint(br - 1, nextTop + normal.height() - 1));
            nextTop += normal.height();
        } else {
            const int rowTop = top + H * i;
            int rowBottom = top + H * (i + 1);
            // The last row takes the pixels lost in the division: 500 pixels for 7 rows give 71
            // each, ending at 497, and the last is stretched to 500.
            if (i == n - 1 && !autoSize && bar.TaskButtonGap + bar.TaskButtonBottomMargin == 0) rowBottom = bottom;
            // Half of the gap goes to each side of a button. With H 100, a gap of 10 and margins
            // of 5, row 1 from the top runs from 110 to 190 and row 2 starts at 210.
            const int gap = std::clamp(bar.TaskButtonGap, 0, 100) / 2;
            const int t = rowTop + percentOf(H, std::clamp(bar.TaskButtonTopMargin, 0, 100) + gap);
            const int b = std::max(t, rowBottom - percentOf(H, std::clamp(bar.TaskButtonBottomMargin, 0, 100) + gap));
            r = QRect(QPoint(bl, t), QPoint(br - 1, b - 1));
        }

        auto* button = new CShadedButton(this);
        buttons_[static_cast<std::size_t>(i)] = button;
        button->setGeometry(r);
        // The hot picture decides, because SetBitmaps refuses an empty one; a null normal picture
        // is allowed, and the hot one is then always shown.
        if (!hot.isNull() && bar.TaskBarShowPictures) {
            button->SetBitmaps(hot.image(), static_cast<std::uint32_t>(bar.TaskBarMaskColor), normal.image(),
                               static_cast<std::uint32_t>(bar.TaskBarMaskColor));
        } else {
            button->setText(pv::fromLatin(title));
        }
        button->SetTooltipText(pv::fromLatin(title));
        button->setAccessibleName(pv::fromLatin(title));  // also when it shows pictures only
        // The false arguments put off repainting while the button is still being set up.
        button->SetColor(CSkinButton::HotBack, static_cast<std::uint32_t>(bar.TaskBarPushedBackColor), false);
        button->SetColor(CSkinButton::HotText, static_cast<std::uint32_t>(bar.TaskBarPushedTextColor), false);
        button->SetColor(CSkinButton::NormalBack, static_cast<std::uint32_t>(bar.TaskBarBackColor), false);
        button->SetColor(CSkinButton::NormalText, static_cast<std::uint32_t>(bar.TaskBarTextColor), false);
        button->MakeShading(CShadedButton::ShadeCushion, 8, 10, 0, 0);
        switch (bar.TaskBarPictureMode) {
        case 1: button->SetAlign(CSkinButton::AlignLeft, false); break;
        case 2: button->SetAlign(CSkinButton::AlignTop, false); break;
        case 3: button->SetAlign(CSkinButton::AlignOverlap, false); break;
        default: break;
        }
        // Index 0 means no texture, and the upper bound keeps the index inside the table of bitmap
        // ids. A pushed texture out of range becomes -1, which paints nothing.
        if (bar.TaskBarTexture > 0 && bar.TaskBarTexture < BackgroundCount) {
            button->SetPatternBackground(true);
            const int normalId = pv::BackgroundBitmapIds[bar.TaskBarTexture];
            const int hotId = bar.TaskBarPushedTexture > 0 && bar.TaskBarPushedTexture < BackgroundCount
                                  ? pv::BackgroundBitmapIds[bar.TaskBarPushedTexture]
                                  : -1;
            button->SetPatternBitmaps(normalId, hotId);
        }
        button->SetFlat(bar.TaskBarFlat != 0, false);
        button->SetTransparent(bar.TaskBarTransparent != 0);
        button->SetHoverCursor(454, false);
        button->SetBitmapComposeMode(bar.TaskBarFlat == 0);
        button->setFont(font);
        if (i > 0) button->SetHoverSound(doc_.TaskGroups[static_cast<std::size_t>(i - 1)].GroupSound);
        const int id = FirstButtonId + i;
        // The id is captured by value because the loop moves on; with `this` as context the
        // connection ends with the pane.
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        // Qt does not show a child added to an already visible parent by itself.
        button->show();
    }
    // Set last, once the slots below n are filled; GroupButton, OnCommand and paintEvent take it
    // as their limit.
    count_ = n;
    update();
}

void CTaskBarView::OnCommand(int id)
{
    // No task change during a run, nor inside work that is waited for (the
    // button pressed by a screen reader).
    if (doc_.Running || pv::WorkWait::active()) return;
    // Nor inside the end of a run, before its files are written.
    if (auto* f = qobject_cast<CMainFrame*>(window()); f && f->view() && f->view()->EndingRun()) return;
    const int i = id - FirstButtonId;
    if (i < 0 || i >= static_cast<int>(buttons_.size())) return;
    // Recorded for any index within the array, even one that has no button at present.
    PickedButton = i;
    if (i >= count_) return;
    doc_.RegularInterface = 0;
    CMainFrame* frame = qobject_cast<CMainFrame*>(window());
    CPravolinView* view = frame ? frame->view() : nullptr;
    if (!view) return;
    if (i > 0) {
        const int g = i - 1;
        // The group's list is already on screen, so neither the sound nor the page is started
        // again.
        if (doc_.DisplayMode == CPravolinView::TaskListDisplayMode && g == doc_.CurrentTaskGroup) return;
        const std::string& sound = doc_.TaskGroups[static_cast<std::size_t>(g)].GroupSound;
        if (!doc_.TaskGroupLayoutDlg.TaskBarTransparent && !sound.empty() && pv::path::exists(pv::path::resolve(sound)))
            CSkinButton::PlayButtonSound(sound);
        // TaskListRegularId itself stands for the main screen, so group g is one further on: group
        // 0 is TaskListRegularId + 1.
        view->OnTaskListCommand(CPravolinView::TaskListRegularId + 1 + g);
        // Assigned after the command, so these values hold whatever it left in them, and before
        // layoutPanes.
        doc_.RegularInterface = 0;
        doc_.MainRowPercent = 90;
        frame->layoutPanes();
        // A copy, so that lowering the case for the ".htm" test below leaves the document's text
        // as it was.
        std::string help = doc_.TaskGroups[static_cast<std::size_t>(g)].GroupHelpPage;
        for (char& c : help)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // A colon marks a drive or a URL scheme, and such a page is used as it stands; a plain
        // name is taken from the program folder. An empty name stays empty and ends in the default
        // page.
        if (!help.empty() && help.find(':') == std::string::npos) help = pv::path::join(doc_.ProgramFolder, help);
        doc_.HtmlPage = help.find(".htm") != std::string::npos ? help : doc_.DefaultPage;
        doc_.HtmlNavigatePending = 1;
        doc_.RefreshPane(1, 1, 1);
        return;
    }
    if (doc_.DisplayMode == 0) return;
    view->OnTaskListCommand(CPravolinView::TaskListRegularId);
    doc_.RegularInterface = 0;
    doc_.MainRowPercent = 80;
    frame->layoutPanes();
    doc_.HtmlPage = doc_.DefaultPage;
    doc_.HtmlNavigatePending = 1;
    doc_.RefreshPane(1, 1, 1);
}

QRect CTaskBarView::buttonArea() const
{
    const CTaskGroupLayoutDlg& bar = doc_.TaskGroupLayoutDlg;
    const int W = width(), H = height();
    return QRect(QPoint(W * bar.TaskBarOverallLeft / 100, H * bar.TaskBarOverallTop / 100),
                 QPoint(W - W * bar.TaskBarOverallRight / 100 - 1, H - H * bar.TaskBarOverallBottom / 100 - 1));
}

void CTaskBarView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    if (doc_.Running) {
        paintRunSummary(p);
        return;
    }
    // Undoes the hiding done by paintRunSummary once the run is over.
    for (int i = 0; i < count_; ++i)
        if (CShadedButton* b = buttons_[static_cast<std::size_t>(i)]; b && b->isHidden()) b->show();
    const CTaskGroupLayoutDlg& bar = doc_.TaskGroupLayoutDlg;
    const int texture = bar.TaskBarBackgroundTexture;
    if (texture > 0 && texture < BackgroundCount) {
        const pv::Picture pic = pv::bitmapResource(pv::BackgroundBitmapIds[texture]);
        if (!pic.isNull()) p.fillRect(rect(), QBrush(pic.image()));
    }
    // Captions under the pictures, in the gaps between the buttons.
    if (bar.TaskBarPictureMode != 2 || !bar.TaskBarShowPictures || bar.TaskButtonGap == 0) return;
    const QRect area = buttonArea();
    const int n = std::clamp(doc_.TaskGroupCount, 0, pv::MaxTaskGroups) + 1;
    // QRect::bottom() is the last pixel inside, hence the + 1: an area from 0 to 599 gives six
    // rows of 100.
    const int H = (area.bottom() + 1 - area.top()) / n;
    pv::LogFont caption;  // "Arial", height -16, normal weight
    caption.height = -16;
    caption.weight = 400;
    caption.pitchAndFamily = 48;
    caption.faceName = "Arial";
    p.setFont(pv::FontMap::toQFont(caption));
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    for (int i = 0; i < n; ++i) {
        const int rowBottom = area.top() + H * (i + 1);
        // The band starts 4 pixels under the button's end in evenly divided rows and may reach
        // into the next row. With H 100, bottom margin 10 and gap 30, the first button ends at 75
        // and its band runs from 79 to 105.
        const int top = rowBottom - H * (bar.TaskButtonBottomMargin + bar.TaskButtonGap / 2) / 100 + 4;
        const int bottom = rowBottom - (bar.TaskButtonBottomMargin - bar.TaskButtonGap / 2) * H / 100;
        const QRect band(QPoint(area.left(), top), QPoint(area.right(), bottom - 1));
        if (i == 0)
            p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, "Main Window");
        else
            p.drawText(band, Qt::AlignHCenter | Qt::TextWordWrap,
                       pv::fromLatin(doc_.TaskGroups[static_cast<std::size_t>(i - 1)].GroupTitle));
    }
}

void CTaskBarView::paintRunSummary(QPainter& p)
{
    // Hidden from within the paint, so the run needs no separate signal to the pane; the
    // visibility test avoids repeated hide calls.
    for (CShadedButton* b : buttons_)
        if (b && b->isVisible()) b->hide();
    const QBrush face(pv::colorFromRef(static_cast<std::uint32_t>(pv::ButtonFaceColor)));
    p.fillRect(rect(), face);
    const QFont pane = font();
    const QFontMetrics fm(pane);
    pv::GraphMetrics m;
    // Every GraphFont is measured with the pane's own font, and the same font is handed out for
    // drawing below, so the measured widths match the drawn text. The lambdas hold references to
    // locals and must not outlive this call.
    m.width = [&fm](pv::GraphFont, const std::string& s) { return fm.horizontalAdvance(pv::fromLatin(s)); };
    m.height = [&fm](pv::GraphFont) { return fm.height(); };
    const pv::GraphDrawing g = pv::taskBarRunSummaryDrawing(doc_, width(), height(), m);
    pv::paintGraphDrawing(p, g, face, [&pane](pv::GraphFont) -> const QFont& { return pane; });
}
