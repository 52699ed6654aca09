// The response panel of the main view: building the response buttons for a
// trial, placing them, showing and hiding them, and the command they send.
#include <QCoreApplication>
#include <QResizeEvent>
#include <algorithm>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/Picture.h"
#include "run/ChoiceSets.h"
#include "run/ui/PravolinView.h"

namespace {

constexpr int kHoverCursorId = 454;

// Keeps the document's count within 0 to MaxChoices, so loops over the result can index the
// per-choice tables without a check of their own. A negative count becomes 0 and those loops do
// nothing.
int clampedChoiceCount(const CPravolinDoc& doc) { return std::clamp(doc.ChoiceCount, 0, pv::MaxChoices); }

QRect toQRect(const pv::LayoutRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

}  // namespace

// ---- small helpers ----------------------------------------------------------

CSkinButton* CPravolinView::ResponseButton(int i) const {
    // An index out of range and a slot without a button both give null, so callers need to test
    // just the pointer.
    if (i < 0 || i >= pv::MaxChoices) return nullptr;
    return responseButtons_[static_cast<size_t>(i)].data();
}

// Takes a snapshot of the document's page layout in the form the geometry functions expect.
// Changing the copy does not alter the document; OnSize writes its results back itself, and
// BuildResponsePanel takes the snapshot after it has stored new rows and columns.
pv::LayoutSettings CPravolinView::layoutSettings() const {
    const CPageLayout& l = document().PageLayout;
    pv::LayoutSettings s;
    s.LeftMargin = l.LeftMargin;
    s.TopMargin = l.TopMargin;
    s.RightMargin = l.RightMargin;
    s.BottomMargin = l.BottomMargin;
    s.ColumnGap = l.ColumnGap;
    s.RowGap = l.RowGap;
    s.Rows = l.Rows;
    s.Columns = l.Columns;
    s.RelativeLayout = l.RelativeLayout;
    s.LeftMarginPercent = l.LeftMarginPercent;
    s.TopMarginPercent = l.TopMarginPercent;
    s.RightMarginPercent = l.RightMarginPercent;
    s.BottomMarginPercent = l.BottomMarginPercent;
    s.ColumnGapPercent = l.ColumnGapPercent;
    s.RowGapPercent = l.RowGapPercent;
    return s;
}

pv::LayoutRect CPravolinView::clientLayoutRect() const { return {0, 0, width(), height()}; }

// Maps the current trial through TrialOrder to a token. A trial outside the list, or an entry
// outside the token range, gives 0, so the result can index the token tables directly.
int CPravolinView::currentToken() const {
    const CPravolinDoc& d = document();
    if (d.CurrentTrial < 0 || d.CurrentTrial >= d.TrialCount || d.CurrentTrial >= pv::MaxTokens) return 0;
    const int t = d.TrialOrder[static_cast<size_t>(d.CurrentTrial)];
    return (t >= 0 && t < pv::MaxTokens) ? t : 0;
}

// Text k of the current trial's token; a token has ten texts, later ones are empty.
std::string CPravolinView::currentTokenText(int k) const {
    if (k < 0 || k >= pv::MaxTokenTexts) return std::string();
    // The texts lie in one flat table, MaxTokenTexts entries per token. With ten texts each, text
    // 2 of token 3 is entry 3 * 10 + 2 = 32.
    return document().TokenLabels[static_cast<size_t>(currentToken()) * pv::MaxTokenTexts + static_cast<size_t>(k)];
}

// Picks the font in use now. With fitting switched off a fitted copy is ignored even if one
// exists, and with it switched on the configured font serves until a fitter has succeeded.
pv::LogFont CPravolinView::ButtonLabelLogFont() const {
    const CPageFont& f = document().PageFont;
    if (!f.AdjustFontToButtons) return f.ButtonLabelFont;
    // The three interval buttons have captions of their own and their own fit.
    if (threeIntervalLayout()) return HasFittedIntervalFont ? FittedIntervalFont : f.ButtonLabelFont;
    return HasFittedLabelFont ? FittedLabelFont : f.ButtonLabelFont;
}

// Clears the flags and leaves the fitted fonts themselves in place. The font getters test these
// flags first, so they fall back to the configured fonts until the next successful fit.
void CPravolinView::ResetFittedFonts() {
    HasFittedLabelFont = false;
    HasFittedIntervalFont = false;
    HasFittedCategoryFont = false;
    HasFittedTitleFonts = false;
}

// k counts from 1, unlike the button slots: k = 2 gives "Sound #2", a line break and then the
// document's interval text.
std::string CPravolinView::FormatIntervalCaption(int k) const {
    return pv::format("Sound #%d\n", k) + document().ThreeIntervalText;
}

void CPravolinView::OnCommand(int id) {
    // Stored before the command runs, so code reached from RunCommand already sees the new id.
    LastCommand = id;
    RunCommand(id);
}

// ---- size -----------------------------------------------------------------

void CPravolinView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    OnSize();
}

// Recomputes the margins and gaps for the present widget size, then makes the panel again to
// match. The order matters, because the builders read the margins from the document.
void CPravolinView::OnSize() {
    CPravolinDoc& d = document();
    pv::LayoutSettings s = layoutSettings();
    pv::applyProportionalMargins(s, width(), height());
    CPageLayout& l = d.PageLayout;
    // The six pixel values go back to the document, where layoutSettings picks them up for the
    // rebuild below. Percentages, rows and columns are not written back here.
    l.LeftMargin = s.LeftMargin;
    l.TopMargin = s.TopMargin;
    l.RightMargin = s.RightMargin;
    l.BottomMargin = s.BottomMargin;
    l.ColumnGap = s.ColumnGap;
    l.RowGap = s.RowGap;
    // The whole slot array is searched, not just the current choices. A panel without buttons is
    // left empty on a resize, and so is the panel of a document that is not running.
    bool anyButton = false;
    for (const auto& b : responseButtons_) anyButton = anyButton || !b.isNull();
    if (anyButton && d.Running) {
        // The tests run from the most specific case down: preview wins over the three-interval
        // layout, which wins over word training, and the plain response buttons take what remains.
        if (d.PreviewMode)
            CreatePageButtons();
        else if (threeIntervalLayout())
            BuildIntervalPanel();
        else if (d.WordTraining)
            BuildResponsePanel();
        else
            RebuildResponseButtons();
    }
    if (d.DisplayMode == TaskListDisplayMode) LayoutTaskScreen();
    update();
}

// ---- building -------------------------------------------------------------

void CPravolinView::DestroyResponseButtons() {
    ClearFeedbackPictures();
    // Goes through every slot instead of the current choice count, since the count may have
    // dropped after the buttons were made.
    for (size_t i = 0; i < responseButtons_.size(); ++i) {
        ButtonHotBitmaps[i] = QImage();
        ButtonNormalBitmaps[i] = QImage();
        if (CSkinButton* b = responseButtons_[i].data()) {
            b->ResetToDefaults();
            b->hide();
            b->disconnect(this);
            // Deletion waits for the event loop, because a rebuild can be started by the click
            // handler of this very button. Until then the widget still exists, so it is hidden and
            // its connections to the view are cut first.
            b->deleteLater();
        }
        // Emptied at once although the widget lives a little longer, so ResponseButton reports
        // null from here on.
        responseButtons_[i] = nullptr;
    }
    if (CSkinButton* cue = cueButton_.data()) {
        cue->ResetToDefaults();
        cue->hide();
        cue->deleteLater();
    }
    cueButton_ = nullptr;
}

// The font is set in each case. With styleAndColours false the function stops there, apart from
// the hover cursor, and leaves flatness, transparency, colours and texture untouched.
void CPravolinView::applyButtonLook(CSkinButton* b, bool hoverCursor, bool styleAndColours, bool flat) {
    const CPravolinDoc& d = document();
    b->setFont(pv::FontMap::toQFont(ButtonLabelLogFont()));
    if (hoverCursor) b->SetHoverCursor(kHoverCursorId, false);
    if (!styleAndColours) return;
    b->SetFlat(flat, false);
    b->SetTransparent(d.PageButton.TransparentButtons != 0);
    const CPageFont& f = d.PageFont;
    b->SetColor(CSkinButton::HotBack, static_cast<std::uint32_t>(f.PushedBackColor), false);
    b->SetColor(CSkinButton::HotText, static_cast<std::uint32_t>(f.PushedTextColor), false);
    b->SetColor(CSkinButton::NormalBack, static_cast<std::uint32_t>(f.ButtonBackColor), false);
    b->SetColor(CSkinButton::NormalText, static_cast<std::uint32_t>(f.ButtonTextColor), false);
    // Texture numbers 1 to 19 select an entry of BackgroundBitmapIds; 0 and anything outside that
    // range mean no texture. This check also guards the table index below.
    const bool normalTexture = f.ButtonTexture > 0 && f.ButtonTexture < 20;
    const bool hotTexture = f.PushedTexture > 0 && f.PushedTexture < 20;
    if (normalTexture) {
        b->SetPatternBackground(true);
        // The pushed texture counts only beside a valid normal one. Texture 5 with pushed texture
        // 0 uses the single pattern 5, while texture 0 with pushed texture 5 uses no pattern.
        if (hotTexture)
            b->SetPatternBitmaps(pv::BackgroundBitmapIds[f.ButtonTexture], pv::BackgroundBitmapIds[f.PushedTexture]);
        else
            b->SetPatternBitmap(pv::BackgroundBitmapIds[f.ButtonTexture]);
    } else {
        b->SetPatternBackground(false);
    }
}

// Creates the button for slot i as a child of the view. ButtonRects[i] must be set before the
// call, i must be a valid slot, and an earlier button in that slot must already be destroyed,
// because the slot is simply overwritten.
CSkinButton* CPravolinView::makeResponseButton(int i, const std::string& caption, bool enabled) {
    auto* b = new CSkinButton(pv::fromLatin(caption), this);
    b->setObjectName(QStringLiteral("response%1").arg(i));
    // Without this a click would move the keyboard focus from the view to the button.
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(toQRect(ButtonRects[static_cast<size_t>(i)]));
    b->setEnabled(enabled);
    // Stays hidden while the caller adds pictures, colours and alignment; the caller then decides
    // whether it is shown.
    b->hide();
    // A picture-only button is still named by its choice for assistive tools.
    const std::string label = document().ChoiceLabels[static_cast<size_t>(i)];
    b->setAccessibleName(pv::fromLatin(caption.empty() ? label : caption));
    // The command id carries the choice number: a click on choice 3 sends ResponseButtonBaseId +
    // 3. The id is captured by value, so it outlives this call.
    const int id = ResponseButtonBaseId + i;
    connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    responseButtons_[static_cast<size_t>(i)] = b;
    ResponseButtonsMade = true;
    return b;
}

// Takes choice indexes, not rectangles, and reads ButtonRects at the time of the call, so it has
// to run after the rectangles are settled. The cue's rectangle joins the cuts only when story
// lists are on.
void CPravolinView::rebuildBackgroundRegion(const std::vector<int>& counted) {
    std::vector<pv::LayoutRect> cut;
    for (int i : counted) cut.push_back(ButtonRects[static_cast<size_t>(i)]);
    if (document().StoryListsOn) cut.push_back(CueRect);
    BackgroundRegion = pv::backgroundRegion(clientLayoutRect(), cut);
}

// Both pictures must load; otherwise the result is false and bw and bh keep their old values. The
// size covers both states: 80 x 40 and 60 x 50 give 80 x 50.
bool CPravolinView::buttonPictureSize(int& bw, int& bh) const {
    const CPravolinDoc& d = document();
    pv::Picture hot, normal;
    if (!hot.load(d.ButtonPictureHot, PictureTypeOf(d.ButtonPictureHot))) return false;
    if (!normal.load(d.ButtonPictureNormal, PictureTypeOf(d.ButtonPictureNormal))) return false;
    bw = std::max(hot.width(), normal.width());
    bh = std::max(hot.height(), normal.height());
    return true;
}

// Works in a fixed order: remove the old buttons, compute the rectangles, fit the font and
// pictures, then create buttons from the results. The choices offered in this trial decide which
// buttons end up visible.
void CPravolinView::RebuildResponseButtons() {
    CPravolinDoc& d = document();
    DestroyResponseButtons();
    const int n = clampedChoiceCount(d);
    const pv::LayoutRect client = clientLayoutRect();
    const pv::LayoutSettings s = layoutSettings();
    const auto g = pv::gridGeometry(client, s, s.Rows, s.Columns);
    ResponseArea = g.responseArea;
    const bool buttonLoad = d.ButtonLoadOn && d.PageButton.ShowButtonBitmaps;
    // The rectangles of the whole set are filled in first, because the fitting steps and
    // makeResponseButton below depend on them. A percent rectangle, when in use, replaces the grid
    // cell.
    for (int i = 0; i < n; ++i) {
        pv::LayoutRect r = g.cell(i);
        if (d.UsePercentRects)
            r = pv::percentRect(d.ButtonPercentRects[static_cast<size_t>(i)].data(), client.width(),
                                client.height(), s.RelativeLayout == 1);
        ButtonRects[static_cast<size_t>(i)] = r;
    }
    if (d.PageFont.AdjustFontToButtons && d.PageButton.BitmapLabelMode != 0) FitButtonLabelFont();
    for (int i = 0; i < n; ++i) {
        const bool ownPicture = d.ChoiceHasPicture[static_cast<size_t>(i)] && d.PageButton.ShowButtonBitmaps;
        if (buttonLoad) FitButtonToPicture(i);
        if ((buttonLoad || ownPicture) && d.ASIOControl.ShowSpeakers && d.LocalizationTest && d.SpeakerLocation != 2)
            PlaceOnSpeakerCircle(i);
    }

    if (d.StoryListsOn) {
        CueRect = pv::cueRect(client, g);
        // The cue shows the text that follows those of the choices. With 4 choices, list captions
        // use texts 0 to 3 and the cue uses text 4; past the last text it is empty.
        auto* cue = new CSkinButton(pv::fromLatin(currentTokenText(n)), this);
        cue->setObjectName(QStringLiteral("cue"));
        cue->setFocusPolicy(Qt::NoFocus);
        cue->hide();
        cue->setGeometry(toQRect(CueRect));
        cue->setFont(pv::FontMap::toQFont(ButtonLabelLogFont()));
        cue->SetAlign(CSkinButton::AlignOverlap, false);
        cue->SetFlat(false, false);
        cue->SetTransparentFlag(false);
        cue->SetColor(CSkinButton::HotBack, static_cast<std::uint32_t>(d.PageFont.PushedBackColor), false);
        cue->SetColor(CSkinButton::HotText, static_cast<std::uint32_t>(d.PageFont.PushedTextColor), false);
        // Colour values keep blue in the high byte and red in the low one, so 0xFF0000 is blue and
        // 0x00FFFF is green plus red.
        cue->SetColor(CSkinButton::NormalBack, 0xFF0000, false);  // blue
        cue->SetColor(CSkinButton::NormalText, 0x00FFFF, false);  // yellow
        cue->setEnabled(true);
        connect(cue, &QAbstractButton::clicked, this, [this] { OnCommand(CueButtonId); });
        cueButton_ = cue;
        if (d.ButtonsShown) cue->show();
    }

    const CPageButton& pb = d.PageButton;
    const std::uint32_t mask = static_cast<std::uint32_t>(d.PageFont.MaskColor);
    // With any other style value, the shared-picture and text buttons below receive just their
    // font. Buttons with a picture of their own take the colours regardless of this flag.
    const bool lookFromStyle = pb.ButtonStyle == 0 || pb.ButtonStyle == 1;
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        CSkinButton* b = nullptr;
        if (buttonLoad) {
            ButtonHotBitmaps[k] = LoadBitmapFile(d.ButtonPictureHot);
            ButtonNormalBitmaps[k] = LoadBitmapFile(d.ButtonPictureNormal);
            // Made disabled; the end of the loop enables it if it is to be shown and the choice is
            // offered.
            b = makeResponseButton(i, d.ChoiceLabels[k], false);
            if (!ButtonHotBitmaps[k].isNull()) b->SetBitmaps(ButtonHotBitmaps[k], mask, ButtonNormalBitmaps[k], mask);
            b->SetAlign(CSkinButton::AlignOverlap, false);
            b->SetStretchImage(d.ButtonStretch != 0);
            applyButtonLook(b, true, lookFromStyle, pb.ButtonStyle == 1);
        } else if (d.ChoiceHasPicture[k] && pb.ShowButtonBitmaps) {
            std::string caption;
            // List texts take precedence over the label mode. With neither, the caption stays
            // empty and makeResponseButton uses the choice label as the accessible name.
            if (d.TokenTextsInList)
                caption = currentTokenText(i);
            else if (pb.BitmapLabelMode != 0)
                caption = d.ChoiceLabels[k];
            b = makeResponseButton(i, caption, true);
            const pv::LayoutRect& r = ButtonRects[k];
            // The lower-case copy serves the search for ".bmp" alone, so the file names taken from
            // the text below keep their own spelling.
            std::string lower = d.ThreeIntervalText;
            for (auto& c : lower) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
            if (lower.find(".bmp") != std::string::npos) {
                std::string text = d.ThreeIntervalText;
                const auto first = text.find_first_not_of(' ');
                const auto last = text.find_last_not_of(' ');
                text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
                const auto blank = text.find(' ');
                // A single name is an overlay for the pushed state, with the plain picture for the
                // normal state. Two names give each state its own overlay: "a.bmp b.bmp" draws
                // a.bmp on the normal picture and b.bmp on the pushed one.
                if (blank == std::string::npos) {
                    ButtonNormalBitmaps[k] = LoadScaledBitmap(d.ChoicePictures[k], r.width(), r.height(), 1);
                    ButtonHotBitmaps[k] = LoadOverlaidBitmap(d.ChoicePictures[k], text, r.width(), r.height(), 1);
                } else {
                    const std::string one = text.substr(0, blank);
                    std::string two = text.substr(blank + 1);
                    // Cuts the second name at the next blank, so in "a.bmp b.bmp c" the last word
                    // is ignored.
                    two = two.substr(0, two.find(' '));
                    ButtonNormalBitmaps[k] = LoadOverlaidBitmap(d.ChoicePictures[k], one, r.width(), r.height(), 1);
                    ButtonHotBitmaps[k] = LoadOverlaidBitmap(d.ChoicePictures[k], two, r.width(), r.height(), 1);
                }
            } else if (mask == 255) {
                // With this mask value both states come from the choice's first picture, the
                // pushed one through the eroding loader, and the second picture is not used.
                ButtonHotBitmaps[k] = LoadErodedScaledBitmap(d.ChoicePictures[k], r.width(), r.height(), 1);
                ButtonNormalBitmaps[k] = LoadScaledBitmap(d.ChoicePictures[k], r.width(), r.height(), 1);
            } else {
                ButtonHotBitmaps[k] = LoadScaledBitmap(d.ChoicePictures[k], r.width(), r.height(), 1);
                ButtonNormalBitmaps[k] = LoadScaledBitmap(d.ChoiceSecondPictures[k], r.width(), r.height(), 1);
            }
            // A missing first picture leaves the second (if any) for every state.
            if (ButtonHotBitmaps[k].isNull()) std::swap(ButtonHotBitmaps[k], ButtonNormalBitmaps[k]);
            b->SetBitmaps(ButtonHotBitmaps[k], mask, ButtonNormalBitmaps[k], mask);
            applyButtonLook(b, true, true, pb.ButtonStyle != 0);
            // Label modes 1, 2 and 3 become alignments 0, 1 and 3; other modes fall back to 0.
            const int align = pb.BitmapLabelMode == 1 ? 0 : pb.BitmapLabelMode == 2 ? 1 : pb.BitmapLabelMode == 3 ? 3 : 0;
            b->SetAlign(align, false);
        } else {
            b = makeResponseButton(i, d.TokenTextsInList ? currentTokenText(i) : d.ChoiceLabels[k], true);
            applyButtonLook(b, false, lookFromStyle, pb.ButtonStyle == 1);
        }
        if (d.ButtonsShown && d.ChoiceOffered[k]) {
            b->setEnabled(true);
            b->show();
        } else {
            b->hide();
        }
    }

    CreateFeedbackButtons();
    if (d.Running) {
        // Choices that are not offered have no visible button, so their rectangles are not cut
        // from the background. LayoutResponseButtons may compute the region again after moving the
        // buttons.
        std::vector<int> offered;
        for (int i = 0; i < n; ++i)
            if (d.ChoiceOffered[static_cast<size_t>(i)]) offered.push_back(i);
        rebuildBackgroundRegion(offered);
        LayoutResponseButtons();
    }
    update();
}

// Rearranges the panel when just part of the choices is offered. It expects the full panel to
// exist already and returns at once if the whole set is offered, since the full grid is then
// right.
void CPravolinView::LayoutResponseButtons() {
    CPravolinDoc& d = document();
    const int n = clampedChoiceCount(d);
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (d.ChoiceOffered[static_cast<size_t>(i)]) ++k;
    if (k == n) return;
    // An empty selection is taken as the full set, and this is written to the document, so the
    // trial has choices to answer with. With no choices at all, k equals n and the function has
    // already returned.
    if (k == 0) {
        for (int i = 0; i < n; ++i) d.ChoiceOffered[static_cast<size_t>(i)] = 1;
        k = n;
    }
    const pv::LayoutRect client = clientLayoutRect();
    const pv::LayoutSettings s = layoutSettings();
    const pv::GridSize grid = pv::subsetGridSize(k);
    const auto g = pv::gridGeometry(client, s, grid.rows, grid.columns);
    const bool buttonLoad = d.ButtonLoadOn && d.PageButton.ShowButtonBitmaps;
    const bool ring = d.ASIOControl.ShowSpeakers && d.ASIOControl.AsioEnabled && d.LocalizationTest &&
                      d.SpeakerLocation != 2;
    // The buttons move to the subset grid only when the Select Sounds
    // dialog's "adjust to the reduced set" is on (the status file keeps it).
    const bool move = d.SelectSoundsDlg.AdjustButtonsToSubset != 0;
    std::vector<int> offered;
    int cell = 0;
    for (int i = 0; i < n; ++i) {
        const size_t idx = static_cast<size_t>(i);
        CSkinButton* b = ResponseButton(i);
        if (!d.ChoiceOffered[idx]) {
            if (b) b->hide();
            continue;
        }
        offered.push_back(i);
        // The cell number advances for offered choices alone, so the grid has no holes: if choices
        // 0, 2 and 5 are offered, they take cells 0, 1 and 2.
        ButtonRects[idx] = g.cell(cell++);
        if (d.UsePercentRects)
            ButtonRects[idx] = pv::percentRect(d.ButtonPercentRects[idx].data(), client.width(), client.height(),
                                               s.RelativeLayout == 1);
        if (buttonLoad) FitButtonToPicture(i);
        if (ring) PlaceOnSpeakerCircle(i);
        if (!b) continue;
        if (move) b->setGeometry(toQRect(ButtonRects[idx]));
        b->show();
    }
    if (move) rebuildBackgroundRegion(offered);
}

void CPravolinView::ShowResponseButtons() {
    const CPravolinDoc& d = document();
    // The three-interval layout has a third button beside its two choices.
    const int n = std::min(clampedChoiceCount(d) + (threeIntervalLayout() ? 1 : 0), pv::MaxChoices);
    bool any = false;
    for (int i = 0; i < n; ++i) any = any || ResponseButton(i) != nullptr;
    if (!any) {
        OnSize();
        return;
    }
    // Changes visibility only; captions and enabled state stay as they are. A button needs both
    // the panel-wide switch and its own offered flag.
    for (int i = 0; i < n; ++i)
        if (CSkinButton* b = ResponseButton(i))
            b->setVisible(d.ButtonsShown && d.ChoiceOffered[static_cast<size_t>(i)]);
    if (CSkinButton* cue = CueButton()) cue->setVisible(d.ButtonsShown != 0);
}

// Brings font, caption and enabled state of existing buttons up to date without making new ones,
// so slots without a button are skipped. A nonzero enable lets the choices be clicked.
void CPravolinView::RefreshButtonCaptions(int enable) {
    const CPravolinDoc& d = document();
    const bool intervals = threeIntervalLayout();
    // Fitting has to come before the font is read below, because ButtonLabelLogFont returns the
    // result of the fit. The two layouts keep separate fitted fonts.
    if (d.PageFont.AdjustFontToButtons) {
        if (intervals)
            FitIntervalLabelFont();
        else
            FitButtonLabelFont();
    }
    const QFont font = pv::FontMap::toQFont(ButtonLabelLogFont());
    const int n = clampedChoiceCount(d);
    const bool bitmapsOn = d.PageButton.ShowButtonBitmaps != 0;
    if (intervals) {
        // Captions count from 1 and slots from 0. Two choices plus the extra interval give k = 1
        // to 3 in slots 0 to 2.
        for (int k = 1; k <= std::min(n + 1, pv::MaxChoices); ++k) {
            CSkinButton* b = ResponseButton(k - 1);
            if (!b) continue;
            b->setFont(font);
            b->setText(pv::fromLatin(FormatIntervalCaption(k)));
            b->setAccessibleName(b->text());
            b->setEnabled(enable != 0);
            if (d.ButtonsShown) b->show();
        }
    } else if (d.PreviewRunning) {
        // A running preview refreshes the first button alone and leaves its enabled state as it
        // was.
        if (CSkinButton* b = ResponseButton(0)) {
            if (!d.ChoiceHasPicture[0] || !bitmapsOn) {
                b->setFont(font);
                b->setText(pv::fromLatin(d.ChoiceLabels[0]));
                b->setAccessibleName(b->text());
            }
            b->show();
        }
    } else {
        for (int i = 0; i < n; ++i) {
            CSkinButton* b = ResponseButton(i);
            if (!b) continue;
            const size_t k = static_cast<size_t>(i);
            // A button that shows a picture keeps the caption it was built with; setting the label
            // here would put text on a button made without any.
            if (!d.ChoiceHasPicture[k] || !bitmapsOn) {
                b->setFont(font);
                b->setText(pv::fromLatin(d.ChoiceLabels[k]));
                b->setAccessibleName(b->text());
                b->setEnabled(enable != 0);
            }
            if (d.ButtonsShown) {
                b->setEnabled(enable != 0);
                b->show();
            } else {
                b->hide();
            }
        }
    }
    if (CSkinButton* cue = CueButton()) {
        if (d.StoryListsOn) {
            // Disabled whatever the enable argument says, so from here on a click on the cue sends
            // no command.
            cue->setEnabled(false);
            cue->setVisible(d.ButtonsShown != 0);
        } else {
            cue->hide();
        }
    }
}

void CPravolinView::ShowFusionStage(int stage) {
    const CPravolinDoc& d = document();
    if (!d.FusionTest || !d.Running) return;
    // One entry per button: positive shows it, negative hides it and zero leaves it alone.
    const auto v = pv::fusionStageVisibility(clampedChoiceCount(d), stage);
    for (size_t i = 0; i < v.size(); ++i) {
        CSkinButton* b = ResponseButton(static_cast<int>(i));
        if (!b) continue;
        // isHidden reports the button's own state. isVisible would also be false while a parent is
        // hidden and could not tell the two cases apart.
        if (v[i] > 0 && b->isHidden()) b->show();
        if (v[i] < 0 && !b->isHidden()) b->hide();
    }
}

// ---- the word-training panel ------------------------------------------------

void CPravolinView::BuildResponsePanel() {
    CPravolinDoc& d = document();
    const int n = clampedChoiceCount(d);
    // A forced choice between two under the ABX protocol is handed to the interval panel before
    // anything is destroyed or stored here.
    if (d.PageTrain.ForcedChoice && d.PageLayout.AbxProtocol && n == 2) {
        BuildIntervalPanel();
        return;
    }
    DestroyResponseButtons();
    const pv::LayoutRect client = clientLayoutRect();
    const pv::GridSize grid = pv::wordTrainingGridSize(n, d.PageLayout.Rows, d.PageLayout.Columns,
                                                       d.PageTetris.AdaptiveTraining != 0, d.PreviewMode != 0);
    // Stored before layoutSettings is called, so that the snapshot and the grid agree. The next
    // call starts from these values.
    d.PageLayout.Rows = grid.rows;
    d.PageLayout.Columns = grid.columns;
    const pv::LayoutSettings s = layoutSettings();
    const auto g = pv::gridGeometry(client, s, grid.rows, grid.columns);
    ResponseArea = g.responseArea;
    bool packed = false;
    // Packing is tried only when pictures are not stretched. If it succeeds, the rectangles it set
    // are kept and the loop below does not overwrite them with grid cells.
    if (!d.ButtonStretch) packed = PackButtonsOnPictures(client.left, client.top, client.right, client.bottom);

    const CPageButton& pb = d.PageButton;
    const std::uint32_t mask = static_cast<std::uint32_t>(d.PageFont.MaskColor);
    const bool buttonLoad = d.ButtonLoadOn && pb.ShowButtonBitmaps;
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (!packed) ButtonRects[k] = g.cell(i);
        if (d.UsePercentRects)
            ButtonRects[k] = pv::percentRect(d.ButtonPercentRects[k].data(), client.width(), client.height(),
                                             s.RelativeLayout == 1);
        CSkinButton* b = nullptr;
        // Clamped because the token indexes both the label table and the file table below.
        const int token = std::clamp(ChoiceToken[k], 0, pv::MaxTokens - 1);
        // Entry 1 of a token's texts is read as its picture path: with ten texts per token, token
        // 3 has its path at entry 31.
        const std::string picturePath = d.TokenLabels[static_cast<size_t>(token) * pv::MaxTokenTexts + 1];
        if (buttonLoad) {
            ButtonHotBitmaps[k] = LoadBitmapFile(d.ButtonPictureHot);
            ButtonNormalBitmaps[k] = LoadBitmapFile(d.ButtonPictureNormal);
            b = makeResponseButton(i, d.ChoiceLabels[k], true);
            if (!ButtonHotBitmaps[k].isNull()) b->SetBitmaps(ButtonHotBitmaps[k], mask, ButtonNormalBitmaps[k], mask);
            b->SetAlign(CSkinButton::AlignOverlap, false);
            b->SetStretchImage(d.ButtonStretch != 0);
            if (!d.ButtonStretch && !packed) CenterButtonOnPicture(i);
        } else if (AnyChoicePicture && pb.ShowButtonBitmaps && PictureTypeOf(picturePath) != -1) {
            ChoicePictureHandles[k] = LoadBitmapFile(picturePath);
            // The flag follows the actual load, so a file of a known type that cannot be read ends
            // up as a text button with the choice label.
            d.ChoiceHasPicture[k] = ChoicePictureHandles[k].isNull() ? 0 : 1;
            if (!d.ChoiceHasPicture[k]) {
                b = makeResponseButton(i, d.ChoiceLabels[k], true);
            } else if (pb.BitmapLabelMode == 0) {
                FitButtonToOwnPicture(i);
                b = makeResponseButton(i, std::string(), true);
                b->SetBitmaps(ChoicePictureHandles[k], mask, QImage(), 0);
                b->SetStretchImage(d.ButtonStretch != 0);
                // This button has no caption, so the label appears as a tooltip instead.
                b->SetTooltipText(pv::fromLatin(d.ChoiceLabels[k]), true);
            } else {
                b = makeResponseButton(i, d.ChoiceLabels[k], true);
                b->SetBitmaps(ChoicePictureHandles[k], mask, QImage(), 0);
                b->setFont(pv::FontMap::toQFont(ButtonLabelLogFont()));
                const int didNotFit = FitButtonToOwnPicture(i);
                const int mode = pb.BitmapLabelMode;
                // A nonzero result of the fit overrides the label mode with alignment 4. Otherwise
                // mode 1 gives 0, mode 2 gives 1 and the remaining modes give 3.
                b->SetAlign(didNotFit ? 4 : (mode == 1 ? 0 : mode == 2 ? 1 : 3), false);
                b->SetStretchImage(false);
            }
        } else {
            if (PictureTypeOf(picturePath) == -1) d.ChoiceHasPicture[k] = 0;
            b = makeResponseButton(i, d.ChoiceLabels[k], true);
        }
        applyButtonLook(b, true, true, pb.ButtonStyle == 1);
        if (d.PageTrain.HoverPractice) {
            std::string folder = d.TokenPath;
            std::string name = d.TokenFiles[static_cast<size_t>(token)];
            // When list texts are spoken, the token's first text takes the place of its sound file
            // name.
            if (d.TokenTextsInList && d.TextToSpeech.TtsEnabled && d.TextToSpeech.TtsAvailable)
                name = d.TokenLabels[static_cast<size_t>(token) * pv::MaxTokenTexts];
            b->SetHoverSound(folder.empty() ? name : folder + "\\" + name);
            // The sound is assigned but left switched off; hovering stays silent until it is
            // enabled separately.
            b->EnableHoverSound(false);
        }
        // Set again because the picture steps above can run after makeResponseButton has already
        // copied the rectangle.
        b->setGeometry(toQRect(ButtonRects[k]));
        b->setVisible(d.ButtonsShown && d.ChoiceOffered[k]);
    }
    CreateFeedbackButtons();
    if (d.Running) {
        std::vector<int> all;
        for (int i = 0; i < n; ++i) all.push_back(i);
        rebuildBackgroundRegion(all);
        update();
    }
    if (d.FusionTest) ShowFusionStage(0);
    // Comes last, when the rectangles are final, so that a fitted font is measured against the
    // real button sizes; it also enables the buttons.
    RefreshButtonCaptions(1);
}

void CPravolinView::BuildPageChoices() {
    CPravolinDoc& d = document();
    const int rows = std::max(0, d.PageLayout.Rows);
    const int columns = std::max(0, d.PageLayout.Columns);
    // Negative rows or columns were raised to 0, which gives an empty page. 2 rows of 4 columns
    // give 8 choices, and larger grids stop at MaxChoices.
    const int n = std::min(rows * columns, pv::MaxChoices);
    d.ChoiceCount = n;
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Each block covers BlockSize consecutive tokens: block 2 with size 8 gives choice 3 token
        // 2 * 8 + 3 = 19. Positions past the end of the table repeat the last token.
        const int t = std::clamp(d.CurrentBlock * d.BlockSize + i, 0, pv::MaxTokens - 1);
        ChoiceToken[k] = t;
        pv::setChoiceCaption(d, i, t);
    }
    loadChoicePictures();
}

void CPravolinView::SortChoicesAlphabetically() {
    CPravolinDoc& d = document();
    const int n = clampedChoiceCount(d);
    const int token = currentToken();
    // This is the position of the right choice, not its caption, so it has to be adjusted with
    // each exchange below.
    int correct = d.TokenAnswer[static_cast<size_t>(token)];
    // Byte-wise comparison of the 8-bit captions.
    auto greater = [](const std::string& a, const std::string& b) {
        // The arguments are reversed on purpose: a is greater when b sorts before it. Equal
        // captions compare as not greater and are therefore not exchanged.
        return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
            // As plain char, codes above 127 can be negative and would sort before the letters; as
            // unsigned values they sort after them.
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    };
    // Exchange sort: after the inner loop, slot i holds the smallest caption of those from i on.
    // An empty or single choice list passes through unchanged.
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
            if (!greater(d.ChoiceLabels[a], d.ChoiceLabels[b])) continue;
            // Every table indexed by choice moves with its caption.
            std::swap(d.ChoiceLabels[a], d.ChoiceLabels[b]);
            std::swap(d.ChoiceHasPicture[a], d.ChoiceHasPicture[b]);
            std::swap(d.ChoicePictures[a], d.ChoicePictures[b]);
            std::swap(d.ChoiceSecondPictures[a], d.ChoiceSecondPictures[b]);
            std::swap(d.ChoiceOffered[a], d.ChoiceOffered[b]);
            std::swap(ChoiceToken[a], ChoiceToken[b]);
            std::swap(ChoicePictureHandles[a], ChoicePictureHandles[b]);
            // The correct answer follows its own choice, also among equal captions.
            if (correct == i)
                correct = j;
            else if (correct == j)
                correct = i;
        }
    }
    // Written back to the document so that the stored answer matches the sorted positions. Sorting
    // again right away exchanges nothing and stores the same value.
    d.TokenAnswer[static_cast<size_t>(token)] = correct;
}
