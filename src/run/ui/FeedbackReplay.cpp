// Feedback after an answer in training: the correct and the chosen token
// played one after the other beside the two feedback buttons ("Correct
// Answer" 8888 and "Your Choice" 8889), the three intervals played again,
// or the token again under a mark on the correct button. Every wait pumps
// and ends the replay when the run was stopped or paused.
#include <QPointer>
#include <algorithm>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/Path.h"
#include "platform/Random.h"
#include "platform/Text1252.h"
#include "platform/ui/Picture.h"
#include "platform/ui/FontMap.h"
#include "run/ui/PravolinView.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr int kThumbsUpId = 144;
constexpr int kRedCrossId = 142;
// Green is the middle byte, so this value is the same in 0xRRGGBB and in 0x00BBGGRR order.
constexpr std::uint32_t kPureGreen = 0x00FF00;

QRect toQRect(const pv::LayoutRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

}  // namespace

CSkinButton* CPravolinView::FeedbackButton(int id) const {
    if (id == CorrectAnswerButtonId) return correctAnswerButton_.data();
    if (id == YourChoiceButtonId) return yourChoiceButton_.data();
    return nullptr;
}

// Hands out the pointer itself so that makeFeedbackButton can replace it. Unlike FeedbackButton,
// which returns null for an unknown id, every id other than CorrectAnswerButtonId lands on the
// "Your Choice" slot.
QPointer<CSkinButton>& CPravolinView::feedbackSlot(int id) {
    return id == CorrectAnswerButtonId ? correctAnswerButton_ : yourChoiceButton_;
}

// Replaces the button of this id rather than changing it, so no picture, texture or caption of an
// earlier trial remains. The new button is hidden and has no text; the caller styles and shows it.
// Pointers to the former button must not be kept across this call.
CSkinButton* CPravolinView::makeFeedbackButton(int id, const pv::LayoutRect& rect) {
    QPointer<CSkinButton>& slot = feedbackSlot(id);
    if (CSkinButton* old = slot.data()) {
        old->FreeImages(true);
        old->hide();
        // The old button lives on until the event loop deletes it, so its connection is cut now
        // and it can no longer send a command. Deferred deletion also lets this run from within
        // one of that button's own signals.
        old->disconnect(this);
        old->deleteLater();
    }
    auto* b = new CSkinButton(QString(), this);
    b->setObjectName(id == CorrectAnswerButtonId ? QStringLiteral("correctAnswer") : QStringLiteral("yourChoice"));
    b->setAccessibleName(id == CorrectAnswerButtonId ? QStringLiteral("Correct Answer") : QStringLiteral("Your Choice"));
    // Without focus the button cannot take the keyboard away from the widget that has it.
    b->setFocusPolicy(Qt::NoFocus);
    b->hide();
    b->setGeometry(toQRect(rect));
    connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    slot = b;
    return b;
}

void CPravolinView::setFeedbackColours(CSkinButton* b) {
    const CPageFont& f = document().PageFont;
    b->SetColor(CSkinButton::HotBack, static_cast<std::uint32_t>(f.PushedBackColor), false);
    b->SetColor(CSkinButton::HotText, static_cast<std::uint32_t>(f.PushedTextColor), false);
    b->SetColor(CSkinButton::NormalBack, static_cast<std::uint32_t>(f.ButtonBackColor), false);
    b->SetColor(CSkinButton::NormalText, static_cast<std::uint32_t>(f.ButtonTextColor), false);
}

// A mask colour of 0 counts as not set and gives green, so black cannot be used as the transparent
// colour.
std::uint32_t CPravolinView::feedbackMask() const {
    const int mask = document().PageFont.MaskColor;
    return mask == 0 ? kPureGreen : static_cast<std::uint32_t>(mask);
}

// Splits the client area at its middle into two halves, with the margins taken off the outer edges
// only. A client 1000 wide with side margins of 20 gives 20..500 and 500..980. The buttons stay
// hidden, apart from a speaker caption; ReplayConfusedPair later fills in their texts and shows
// them at these rectangles.
void CPravolinView::CreateFeedbackButtons() {
    CPravolinDoc& d = document();
    const pv::LayoutRect c = clientLayoutRect();
    const CPageLayout& l = d.PageLayout;
    CorrectAnswerRect = {c.left + l.LeftMargin, c.top + l.TopMargin, c.left + (c.right - c.left) / 2,
                         c.bottom - l.BottomMargin};
    YourChoiceRect = {c.left + (c.right - c.left) / 2, c.top + l.TopMargin, c.right - l.RightMargin,
                      c.bottom - l.BottomMargin};
    // In this mode the "Correct Answer" button serves as a caption naming the speaker, so neither
    // button is given a picture below.
    const bool speakerCaption = d.LocalizationTest && d.SpeakerLocation == 2 && d.PageTrain.ShowCorrectAnswer;
    const CPageFont& f = d.PageFont;
    for (const int id : {CorrectAnswerButtonId, YourChoiceButtonId}) {
        const bool correct = id == CorrectAnswerButtonId;
        CSkinButton* b = makeFeedbackButton(id, correct ? CorrectAnswerRect : YourChoiceRect);
        setFeedbackColours(b);
        b->SetAlign(CSkinButton::AlignTop, false);
        if (!speakerCaption) {
            const std::string& file = correct ? d.FeedbackBitmapRight : d.FeedbackBitmapWrong;
            QImage picture;
            // A relative name is taken from the program folder. A name that is empty or cannot be
            // loaded leaves the image null, and the built-in bitmaps are used.
            if (!file.empty()) picture = LoadBitmapFile(pv::path::isAbsolute(file) ? file : pv::path::join(d.ProgramFolder, file));
            if (!picture.isNull())
                b->SetBitmaps(picture, feedbackMask(), picture, feedbackMask());
            else
                b->SetBitmapsById(correct ? 255 : 256, kPureGreen, correct ? 231 : 232, kPureGreen);
        }
        b->setFont(pv::FontMap::toQFont(correct ? f.CorrectTitleFont : f.WrongTitleFont));
        // Only 1..19 is used as an index into BackgroundBitmapIds; any other value means no
        // texture. A pushed texture takes effect only together with a normal one.
        const bool normalTexture = f.ButtonTexture > 0 && f.ButtonTexture < 20;
        const bool hotTexture = f.PushedTexture > 0 && f.PushedTexture < 20;
        b->SetPatternBackground(normalTexture);
        if (normalTexture) {
            if (hotTexture)
                b->SetPatternBitmaps(pv::BackgroundBitmapIds[f.ButtonTexture], pv::BackgroundBitmapIds[f.PushedTexture]);
            else
                b->SetPatternBitmap(pv::BackgroundBitmapIds[f.ButtonTexture]);
        }
        b->SetStretchImage(false);
        b->SetTransparent(false);
        b->SetFlat(false, false);
    }
    // Runs after the loop because it changes the button made there: it replaces the font and
    // geometry just set and shows the button.
    if (speakerCaption) showSpeakerCaption();
}

// Needs a current trial within the order and a valid token there; otherwise it returns and the
// button stays hidden.
void CPravolinView::showSpeakerCaption() {
    CPravolinDoc& d = document();
    CSkinButton* b = correctAnswerButton_.data();
    if (!b) return;
    const int pos = d.CurrentTrial;
    if (pos < 0 || pos >= std::min(d.TrialCount, pv::MaxTokens)) return;
    const int u = d.TrialOrder[at(pos)];
    if (u < 0 || u >= pv::MaxTokens) return;
    const pv::LayoutRect& r = ButtonRects[1];
    const int h = r.height();
    // Puts the middle of the caption at three fifths of the response button's top edge. With a top
    // of 500 and a height of 100, 300 - 50 gives 250, so the caption covers 250..350 and ends
    // above the button.
    const int top = r.top * 3 / 5 - h / 2;
    b->setFont(pv::FontMap::toQFont(d.PageFont.CorrectTitleFont));
    b->setGeometry(r.left, top, r.width(), h);
    // Category row 0 holds the speaker counted from 0, so a stored 2 is shown as "Speaker #3".
    b->setText(pv::fromLatin(pv::format("Speaker #%d", d.TokenCategory[0][at(u)] + 1)));
    b->show();
}

// The buttons are hidden but not deleted, so the next replay can fill them again.
void CPravolinView::hideFeedbackButtons() {
    for (const int id : {CorrectAnswerButtonId, YourChoiceButtonId})
        if (CSkinButton* b = FeedbackButton(id)) b->hide();
}

// Shows the buttons for correct choice c and given answer r. In a localization test they are flat,
// transparent marks lying exactly over the two response buttons. Otherwise they stand side by side
// with a tenth of the client left free around them. Indices outside the choices show nothing.
void CPravolinView::ShowConfusedPairButtons(int c, int r) {
    CPravolinDoc& d = document();
    if (c < 0 || c >= pv::MaxChoices || r < 0 || r >= pv::MaxChoices) return;
    const CPageFont& f = d.PageFont;
    if (d.LocalizationTest) {
        for (const int id : {CorrectAnswerButtonId, YourChoiceButtonId}) {
            const bool correct = id == CorrectAnswerButtonId;
            CSkinButton* b = makeFeedbackButton(id, ButtonRects[at(correct ? c : r)]);
            b->SetBitmapsById(correct ? 255 : 256, kPureGreen, correct ? 231 : 232, kPureGreen);
            b->SetAlign(CSkinButton::AlignOverlap, false);
            b->setFont(pv::FontMap::toQFont(correct ? f.CorrectTitleFont : f.WrongTitleFont));
            setFeedbackColours(b);
            b->SetTransparent(true);
            b->SetFlat(true, false);
            b->show();
        }
        return;
    }
    const pv::LayoutRect cl = clientLayoutRect();
    const int w = cl.right - cl.left, h = cl.bottom - cl.top;
    // Also replaces the rectangles set by CreateFeedbackButtons, which ReplayConfusedPair reads
    // for replays without pictures. A client of 1000 by 800 gives 100..500 and 500..900 across,
    // and 80..720 down.
    CorrectAnswerRect = {cl.left + w / 10, cl.top + h / 10, cl.left + w / 2, cl.bottom - h / 10};
    YourChoiceRect = {cl.left + w / 2, cl.top + h / 10, cl.right - w / 10, cl.bottom - h / 10};
    for (const int id : {CorrectAnswerButtonId, YourChoiceButtonId}) {
        const bool correct = id == CorrectAnswerButtonId;
        const int choice = correct ? c : r;
        const pv::LayoutRect& rect = correct ? CorrectAnswerRect : YourChoiceRect;
        CSkinButton* b = nullptr;
        // Decided for each side by itself: a choice with a picture gets a fresh button, while one
        // without keeps the existing button and only changes its text.
        if (d.ChoiceHasPicture[at(choice)]) {
            b = makeFeedbackButton(id, rect);
            b->setText(pv::fromLatin((correct ? "Correct Answer\n\n" : "Your Choice\n\n") + d.ChoiceLabels[at(choice)]));
            // In word training the picture name is the token's second text, the same entry that
            // loadChoicePictures reads; otherwise the choice has its own picture name. The clamp
            // keeps an unset or too large token inside the label table.
            std::string file = d.WordTraining
                                   ? d.TokenLabels[at(std::clamp(ChoiceToken[at(choice)], 0, pv::MaxTokens - 1)) *
                                                       pv::MaxTokenTexts + 1]
                                   : d.ChoicePictures[at(choice)];
            if (!file.empty() && !pv::path::isAbsolute(file)) file = pv::path::join(d.ProgramFolder, file);
            const QImage picture = LoadBitmapFile(file);
            if (!picture.isNull())
                b->SetBitmaps(picture, feedbackMask(), QImage(), 0);
            else
                b->SetBitmapsById(correct ? 255 : 256, kPureGreen, correct ? 231 : 232, kPureGreen);
            b->SetAlign(d.PageButton.BitmapLabelMode == 3 ? CSkinButton::AlignOverlap : CSkinButton::AlignTop, false);
            b->setFont(pv::FontMap::toQFont(correct ? CorrectTitleLogFont() : WrongTitleLogFont()));
            setFeedbackColours(b);
            b->SetTransparent(false);
            b->update();
        } else {
            b = FeedbackButton(id);
            if (!b) b = makeFeedbackButton(id, rect);
            b->setText(pv::fromLatin(d.ChoiceLabels[at(choice)]));
        }
        b->show();
    }
}

// Plays the trial's token u, or MatchedToken in its place when four conditions hold in word
// training: the rows-over-three setting is on, the preview talker mode is 0, u's category in row 3
// is the preview talker, and a matched token exists.
void CPravolinView::playCorrectOfPair(int u) {
    CPravolinDoc& d = document();
    int t = u;
    if (d.WordTraining && d.CategoryRowsOverThree && d.PageTrain.PreviewTalkerMode == 0 &&
        d.TokenCategory[3][at(u)] == d.PageTrain.PreviewTalker && MatchedToken >= 0)
        t = MatchedToken;
    if (WaitHook) WaitHook("pair-correct");
    playTokenSound(t);
}

// The sound of the given answer has three sources. Word training with token texts plays token e;
// token texts without word training name a wave file after text r of the trial's token u and
// ignore e; without token texts the stimulus file of token e is played. An index out of range
// plays nothing.
void CPravolinView::playResponseOfPair(int u, int e, int r) {
    CPravolinDoc& d = document();
    if (WaitHook) WaitHook("pair-response");
    if (d.TokenTextsInList && d.WordTraining) {
        playTokenSound(e);
    } else if (d.TokenTextsInList) {
        // The chosen answer's own text names its sound (button r shows text r).
        if (r >= 0 && r < pv::MaxTokenTexts) d.PlayStimulusFile(d.TokenLabels[at(u) * pv::MaxTokenTexts + at(r)] + ".wav");
    } else if (e >= 0 && e < pv::MaxTokens) {
        d.PlayStimulusFile(d.TokenFiles[at(e)]);
    }
}

// Returns 0 when the run ended during the replay. Returns 1 when the replay is complete, and also
// when an index is out of range and nothing was played. The three-interval layout goes to
// ReplayOddOneOut, whose result is passed on.
int CPravolinView::ReplayConfusedPair(int position, int c, int r) {
    CPravolinDoc& d = document();
    if (threeIntervalLayout()) return ReplayOddOneOut(position, r);
    if (position < 0 || position >= std::min(d.TrialCount, pv::MaxTokens)) return 1;
    const int u = d.TrialOrder[at(position)];
    if (u < 0 || u >= pv::MaxTokens || c < 0 || c >= pv::MaxChoices || r < 0 || r >= pv::MaxChoices) return 1;
    // Taken before messages are first pumped, so that a stop or pause handled by any later pump is
    // noticed when the token is checked.
    const pv::RunLife::Token token = Life.current();
    const CPageTrain& train = d.PageTrain;
    const int gap = d.PageShow.FeedbackGap;
    InputLocked = 1;
    const int n = std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
    // Remembers which response buttons were showing, since only a subset of the choices may be on
    // offer. The end of the replay brings back just those.
    std::vector<bool> visible(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i)
        if (CSkinButton* b = ResponseButton(i)) visible[at(i)] = b->isVisible();
    PumpMessages();

    // The token to play for the given answer. It stays 0 when the texts are in the list and this
    // is not word training: 0 is enough to reach the pair replay below, and playResponseOfPair
    // then does not look at it.
    int e = 0;
    if (!d.WordTraining && !d.TokenTextsInList) {
        e = d.FindTokenOfChoice(r, position);
    } else if (d.WordTraining) {
        e = ChoiceToken[at(r)];
        // Asks for a token that goes with the talker of the token heard as correct: the matched
        // one if there is one, otherwise the trial's own.
        if (d.CategoryRowsOverThree && train.PreviewTalkerMode != 2)
            e = FindSameTalker(ChoiceToken[at(r)], MatchedToken >= 0 ? MatchedToken : u);
    }

    auto stopped = [&] { return !runAlive(token); };
    // Plays the trial's token with a picture over the correct button c, whether the answer was
    // right or wrong; only the number of plays differs. A count of 0 plays nothing and still
    // succeeds. False means that the run has ended and the caller must leave.
    auto mark = [&](int picture) -> bool {
        const int plays = r == c ? train.PlaysAfterCorrect : train.PlaysAfterWrong;
        for (int k = 0; k < plays; ++k) {
            PumpMessages();
            if (stopped()) return false;
            setButtonDown(c, true);
            const pv::LayoutRect& rc = ButtonRects[at(c)];
            if (WaitHook) WaitHook("pair-correct");
            MarkWhilePlaying(picture, rc.left, rc.top, rc.right, rc.bottom, u);
            if (stopped()) return false;
            setButtonDown(c, false);
            if (!waitRun(gap, token, "feedback-gap")) return false;
        }
        return true;
    };
    // Looks the button up at each press, because makeFeedbackButton may have replaced it in the
    // meantime.
    auto pressed = [this](int id, bool down) {
        if (CSkinButton* b = FeedbackButton(id)) b->setDown(down);
    };

    if (r == c) {
        if (!mark(kThumbsUpId)) return 0;
    } else if (d.LocalizationTest) {
        ShowConfusedPairButtons(c, r);
        // The response buttons are disabled but stay in view, because the transparent feedback
        // buttons lie on top of them.
        setAllResponseButtonsEnabled(false);
        PumpMessages();
        for (int k = 0; k < train.PlaysAfterWrong; ++k) {
            PumpMessages();
            if (stopped()) return 0;
            pressed(CorrectAnswerButtonId, true);
            if (WaitHook) WaitHook("pair-correct");
            // In a localization test the choice numbers themselves select the stimuli, so e is not
            // needed here.
            d.PlayStimulusByIndex(c);
            pressed(CorrectAnswerButtonId, false);
            if (!waitRun(gap, token, "feedback-gap")) return 0;
            PumpMessages();
            if (stopped()) return 0;
            pressed(YourChoiceButtonId, true);
            if (WaitHook) WaitHook("pair-response");
            d.PlayStimulusByIndex(r);
            pressed(YourChoiceButtonId, false);
            if (!waitRun(gap, token, "feedback-gap")) return 0;
        }
        setAllResponseButtonsEnabled(true);
        hideFeedbackButtons();
    } else if (e < 0) {
        // No token was found for the given answer, so there is no pair to compare. The correct one
        // alone is played under the red cross.
        if (!mark(kRedCrossId)) return 0;
    } else {
        for (int i = 0; i < n; ++i)
            if (CSkinButton* b = ResponseButton(i)) b->hide();
        // Comes before both branches, because each of them reads the title fonts when it sets up
        // the buttons.
        if (d.PageFont.AdjustFontToButtons) FitFeedbackTitleFonts(d.ChoiceLabels[at(c)], d.ChoiceLabels[at(r)]);
        // One picture among the choices is enough for the picture layout. Without pictures the
        // buttons from CreateFeedbackButtons are reused, and one that does not exist is skipped.
        if (d.PageButton.ShowButtonBitmaps && (AnyChoicePicture || d.ChoiceHasPicture[at(c)])) {
            ShowConfusedPairButtons(c, r);
        } else {
            for (const int id : {CorrectAnswerButtonId, YourChoiceButtonId}) {
                const bool correct = id == CorrectAnswerButtonId;
                CSkinButton* b = FeedbackButton(id);
                if (!b) continue;
                b->setFont(pv::FontMap::toQFont(correct ? CorrectTitleLogFont() : WrongTitleLogFont()));
                b->setText(pv::fromLatin(d.ChoiceLabels[at(correct ? c : r)]));
                b->setGeometry(toQRect(correct ? CorrectAnswerRect : YourChoiceRect));
                b->show();
            }
        }
        // Each pass plays the correct token first and the given answer second, with a gap after
        // both. Two passes therefore make four sounds and four gaps. The run is checked around
        // each sound, so a stop does not wait for the end of the pass.
        for (int k = 0; k < train.PlaysAfterWrong; ++k) {
            PumpMessages();
            if (stopped()) return 0;
            pressed(CorrectAnswerButtonId, true);
            playCorrectOfPair(u);
            PumpMessages();
            if (stopped()) return 0;
            pressed(CorrectAnswerButtonId, false);
            if (!waitRun(gap, token, "feedback-gap")) return 0;
            pressed(YourChoiceButtonId, true);
            playResponseOfPair(u, e, r);
            if (stopped()) return 0;
            pressed(YourChoiceButtonId, false);
            if (!waitRun(gap, token, "feedback-gap")) return 0;
        }
        hideFeedbackButtons();
        PumpMessages();
        if (!stopped()) {
            for (int i = 0; i < n; ++i)
                if (CSkinButton* b = ResponseButton(i)) {
                    // Hover sounds are turned off before the button appears, as it may come up
                    // right under the pointer.
                    b->EnableHoverSound(false);
                    b->setVisible(visible[at(i)]);
                }
        }
    }
    PumpMessages();
    // Input stays locked during this last delay too, so an early click is not taken as the next
    // answer.
    if (!waitRun(d.PageShow.PostFeedbackDelay, token, "post-feedback")) return 0;
    InputLocked = 0;
    return 1;
}

// Plays all intervals of a three-interval trial again, labelled with what each one held. Returns 1
// only after a complete replay; a bad position, a list with token texts outside word training, or
// a run that ended gives 0.
int CPravolinView::ReplayOddOneOut(int position, int response) {
    CPravolinDoc& d = document();
    if (d.TokenTextsInList && !d.WordTraining) return 0;
    if (position < 0 || position >= std::min(d.TrialCount, pv::MaxTokens)) return 0;
    const int u = d.TrialOrder[at(position)];
    if (u < 0 || u >= pv::MaxTokens) return 0;
    const pv::RunLife::Token token = Life.current();
    d.RepeatCounts[at(position)] += 1;
    InputLocked = 1;
    setCursor(Qt::BusyCursor);
    // One interval more than the choices, and at most three: a choice count of 2 gives 3
    // intervals, a count of 5 also gives 3.
    const int intervals = std::clamp(d.ChoiceCount, 0, 2) + 1;
    // The count was raised just before, so 1 means the first replay at this position. Later
    // replays keep the drawn value.
    if (d.RepeatCounts[at(position)] == 1) d.TokenAnswer[at(u)] = pv::programRandom().below(intervals);
    // The interval the answer was scored against.
    const int odd = d.CorrectAnswerAt(position);
    if (d.PageFont.AdjustFontToButtons) FitIntervalLabelFont();
    const QFont font = pv::FontMap::toQFont(ButtonLabelLogFont());
    for (int i = 0; i < intervals; ++i)
        if (CSkinButton* b = ResponseButton(i)) {
            b->setFont(font);
            // The odd interval gets label 0 and the others label 1. With three intervals and odd
            // equal to 2 the buttons read 1, 1, 0.
            b->setText(pv::fromLatin(d.ChoiceLabels[i == odd ? 0 : 1]));
        }
    PumpMessages();
    const int passes = response == odd ? d.PageTrain.PlaysAfterCorrect : d.PageTrain.PlaysAfterWrong;
    for (int k = 0; k < passes; ++k) {
        for (int i = 0; i < intervals; ++i) {
            if (!runAlive(token)) {
                // The lock is released on this early way out as well as at the end.
                InputLocked = 0;
                return 0;
            }
            roveLevel();
            setButtonDown(i, true);
            // Follows the labels: the odd interval plays the sound of choice 0, the others that of
            // choice 1. BuildIntervalChoiceSet puts the trial's token in the first place and the
            // foil in the second.
            const int t = choiceSoundToken(i == odd ? 0 : 1);
            if (WaitHook) WaitHook("interval-replay");
            d.PlayStimulusFile(d.TokenFiles[at(t)]);
            setButtonDown(i, false);
            PumpMessages();
            if (!waitRun(d.PageShow.RepeatGap, token, "repeat-gap")) {
                InputLocked = 0;
                return 0;
            }
        }
        if (!waitRun(d.PageShow.FeedbackGap, token, "feedback-gap")) {
            InputLocked = 0;
            return 0;
        }
    }
    InputLocked = 0;
    unsetCursor();
    return 1;
}
