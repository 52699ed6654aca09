// The paged layout of a free preview (PREVIEW_MODE=YES): the run's tokens
// page by page on the response buttons, a click (or a mapped key) plays a
// button's token, and the Previous Page and Next Page buttons in the bottom
// corners turn the pages. In paged word training by category the value
// names of the first category row stand beside the rows of buttons.
#include <QPainter>
#include <algorithm>

#include "document/PravolinDoc.h"
#include "frame/ui/ShadedButton.h"
#include "platform/CNumbers.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"
#include "run/ChoiceSets.h"
#include "run/ui/PravolinView.h"

namespace {

// Only converts the type. It checks nothing, so a negative index must be ruled out by the caller.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// Turns a button's id into a token to play or a page to show. Each path returns 1, also for
// commands that have no effect.
int CPravolinView::OnPreviewModeCommand(int id, int /*control*/) {
    CPravolinDoc& d = document();
    // Stays at 0 or above even without any block, so the clamps below have a valid range.
    const int lastPage = std::max(d.BlockCount, 1) - 1;
    if (id >= ResponseButtonBaseId && id < ResponseButtonBaseId + std::max(d.BlockSize, 0)) {
        const int i = id - ResponseButtonBaseId;
        // With 6 buttons a page, button 3 on page index 2 is position 2 * 6 + 3 = 15. In a run of
        // 14 trials that lies past the end and nothing is played.
        const int position = d.CurrentBlock * d.BlockSize + i;
        // A button past the end of the sequence has no token to play.
        if (position < 0 || position >= std::min(d.TrialCount, pv::MaxTokens) || InputLocked) return 1;
        d.PreviewPlays += 1;
        d.CurrentTrial = position;
        PlayPageToken(i, position);
        return 1;
    }
    if (id == PreviousPageId) {
        // At the first page the number stays at 0, and the page is simply shown again.
        d.CurrentBlock = std::clamp(d.CurrentBlock - 1, 0, lastPage);
        ShowPage();
        return 1;
    }
    if (id == NextPageId) {
        d.CurrentBlock = std::clamp(d.CurrentBlock + 1, 0, lastPage);
        ShowPage();
        return 1;
    }
    return 1;  // taken and dropped
}

// Plays the token at `position` with button `i` disabled meanwhile. `position` must lie in 0 to
// MaxTokens - 1: it indexes RepeatCounts unclamped, which OnPreviewModeCommand makes sure of.
int CPravolinView::PlayPageToken(int i, int position) {
    CPravolinDoc& d = document();
    const pv::RunLife::Token token = Life.current();
    // While this is set, OnPreviewModeCommand drops clicks on the response buttons, so two tokens
    // cannot play over each other.
    InputLocked = 1;
    setCursor(Qt::BusyCursor);
    // Events run during playback and may replace the buttons; the QPointer then turns null and the
    // button is not touched again.
    QPointer<CSkinButton> b = ResponseButton(i);
    if (b) b->setEnabled(false);
    const std::string& file = d.TokenFiles[at(std::clamp(position, 0, pv::MaxTokens - 1))];
    if (IsMediaClip(file)) {
        PlayMediaClip(tokenMediaPath(file));
    } else {
        d.RepeatCounts[at(position)] += 1;
        if (WaitHook) WaitHook("page-token");
        // In word training the button shows the token of its own number:
        // that token is the one heard.
        if (d.WordTraining)
            d.PlayTokenStimulus(std::clamp(ChoiceToken[at(i)], 0, pv::MaxTokens - 1));
        else
            d.PlayCurrentStimulus();
    }
    if (b) b->setEnabled(true);
    // Pumped while the lock is still on, so clicks that piled up during playback arrive now and
    // are dropped instead of starting another token.
    PumpMessages();
    unsetCursor();
    // If the run has ended meanwhile, the lock may belong to a new one and is left as it is.
    if (Life.alive(token)) InputLocked = 0;
    DrawRunStatus();
    return 1;
}

// The page number serves as the index of a category value: in the third row for word training with
// three categories, in the first row for a single category outside word training. An empty text
// means that the page has no category to name.
std::string CPravolinView::pageCategoryName() const {
    const CPravolinDoc& d = document();
    const auto page = at(std::clamp(d.CurrentBlock, 0, pv::MaxCategoryValues - 1));
    if (d.WordTraining && d.PreviewByCategory && d.CategoryCount == 3) return d.CategoryValueNames[2][page];
    if (!d.WordTraining && d.CategoryOn && d.CategoryCount == 1) return d.CategoryValueNames[0][page];
    return std::string();
}

void CPravolinView::showPagePanes() {
    const CPravolinDoc& d = document();
    // Pages count from 0 inside and from 1 on the screen.
    setStatusPane(1, pv::format("Current Page: %d", d.CurrentBlock + 1));
    setStatusPane(2, pv::format("Total Page: %d", d.BlockCount));
    const std::string category = pageCategoryName();
    setStatusPane(3, category.empty() ? std::string() : "Category: " + category);
}

// Needs CurrentBlock and BlockCount up to date. A button that leads nowhere is both disabled and
// hidden, so a single page shows neither.
void CPravolinView::updatePageButtons() {
    const CPravolinDoc& d = document();
    const bool first = d.CurrentBlock == 0;
    // With 3 pages, index 2 is the last, as 2 + 1 >= 3. The comparison also holds for a block
    // count of 0.
    const bool last = d.CurrentBlock + 1 >= d.BlockCount;
    const bool shown = d.Running && d.PreviewMode;
    if (CSkinButton* p = previousPageButton_.data()) {
        p->setEnabled(!first);
        p->setVisible(shown && !first);
    }
    if (CSkinButton* n = nextPageButton_.data()) {
        n->setEnabled(!last);
        n->setVisible(shown && !last);
    }
}

// Shows the page that CurrentBlock names, so the caller sets and clamps that first. Outside word
// training the response buttons stay as they are.
void CPravolinView::ShowPage() {
    CPravolinDoc& d = document();
    updatePageButtons();
    if (d.WordTraining) {
        BuildPageChoices();
        // Pictures need the whole panel built anew; for plain words it is enough to change the
        // texts on the existing buttons.
        if (AnyChoicePicture) {
            BuildResponsePanel();
        } else {
            const int n = std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
            for (int i = 0; i < n; ++i)
                if (CSkinButton* b = ResponseButton(i)) b->setText(pv::fromLatin(d.ChoiceLabels[at(i)]));
        }
    }
    showPagePanes();
    DrawRunStatus();
    update();
}

// Builds the response buttons, then replaces both page buttons. It may be called repeatedly, since
// old page buttons are taken away first.
void CPravolinView::CreatePageButtons() {
    CPravolinDoc& d = document();
    if (d.WordTraining) {
        BuildPageChoices();
        BuildResponsePanel();
    } else {
        RebuildResponseButtons();
    }
    for (QPointer<CShadedButton>* slot : {&previousPageButton_, &nextPageButton_}) {
        if (CShadedButton* old = slot->data()) {
            old->FreeImages(true);
            old->hide();
            // Cut off and hidden at once, but deleted later: the old button could still be in the
            // middle of handling its own click.
            old->disconnect(this);
            old->deleteLater();
        }
        *slot = nullptr;
    }
    const pv::LayoutRect c = clientLayoutRect();
    auto make = [this](const char* caption, const QRect& rect, int id, int normalIcon) {
        auto* b = new CShadedButton(QString::fromLatin1(caption), this);
        b->setObjectName(id == PreviousPageId ? QStringLiteral("previousPage") : QStringLiteral("nextPage"));
        // Without focus on the button, a click on it leaves the keyboard with the view.
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(rect);
        b->MakeShading();
        b->SetAlign(CSkinButton::AlignTop, true);
        b->SetIconsById(412, normalIcon);
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        return b;
    };
    // In a client area of 1024 by 768 starting at 0, Previous Page lies at (0, 708) and Next Page
    // at (904, 708). updatePageButtons then decides which of them is visible.
    previousPageButton_ = make("Previous Page", QRect(c.left, c.bottom - 60, 120, 60), PreviousPageId, 152);
    nextPageButton_ = make("Next Page", QRect(c.right - 120, c.bottom - 60, 120, 60), NextPageId, 151);
    updatePageButtons();
}

// The buttons are kept, so updatePageButtons can show them again.
void CPravolinView::hidePageButtons() {
    for (CSkinButton* b : {static_cast<CSkinButton*>(previousPageButton_.data()),
                           static_cast<CSkinButton*>(nextPageButton_.data())})
        if (b) b->hide();
}

// Draws the names of the first category row in the left margin, one beside each row of buttons,
// and records where they went.
void CPravolinView::DrawCategoryCaptions(QPainter& p) {
    CPravolinDoc& d = document();
    if (!d.PreviewMode || !d.WordTraining || !d.PreviewByCategory) return;
    FitCategoryFont();
    const int n = std::clamp(d.CategoryValueCount[0], 0, pv::MaxCategoryValues);
    // The row height is divided by n, so zero has to leave here.
    if (n == 0) return;
    const pv::LayoutRect c = clientLayoutRect();
    const CPageLayout& l = d.PageLayout;
    // For a height of 768, margins of 60 and 60, a gap of 10 and 4 rows this is (768 - 120 - 30) /
    // 4 = 154; the second row then starts at 60 + 164 = 224.
    const int h = (c.bottom - l.BottomMargin - l.TopMargin - c.top - l.RowGap * (n - 1)) / n;
    p.save();
    p.setFont(pv::FontMap::toQFont(CategoryLogFont()));
    p.setPen(Qt::white);
    p.setBackground(Qt::black);
    p.setBackgroundMode(Qt::OpaqueMode);
    // Both lists are filled anew in step, one entry per caption. An early return above leaves them
    // as they were.
    CategoryCaptionRects.clear();
    CategoryCaptionCells.clear();
    for (int k = 0; k < n; ++k) {
        const std::string text = pv::withLineBreaks(d.CategoryValueNames[0][at(k)]);
        const QRect cell(c.left, c.top + l.TopMargin + k * (h + l.RowGap), l.LeftMargin, h);
        const QString shown = pv::fromLatin(text);
        // Measured first for the height alone: a text 34 high in a cell of 154 moves down by 60.
        // The second measurement gives the place where it is really drawn.
        const QRect measured = p.boundingRect(cell, Qt::AlignHCenter | Qt::AlignTop, shown);
        QRect target = cell;
        target.setTop(cell.top() + (cell.height() - measured.height()) / 2);
        const QRect drawn = p.boundingRect(target, Qt::AlignHCenter | Qt::AlignTop, shown);
        // Opaque text colours only the ground behind its own lines; this fills the whole block,
        // beside the shorter lines too.
        p.fillRect(drawn, Qt::black);
        p.drawText(target, Qt::AlignHCenter | Qt::AlignTop, shown);
        // QRect's right() is the last pixel inside, so one is added for the outer edge: left 10
        // and width 50 give 59, stored as 60.
        CategoryCaptionRects.push_back({drawn.left(), drawn.top(), drawn.right() + 1, drawn.bottom() + 1});
        CategoryCaptionCells.push_back({cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1});
    }
    p.restore();
}
