// Presenting a trial: the cue, level roving, the message window, the token
// played as often as configured with its gaps, the three-interval
// presentation and the alternatives played before the token. Every wait
// pumps events and ends the presentation when its run was stopped or paused.
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/CNumbers.h"
#include "platform/Counter.h"
#include "platform/Path.h"
#include "platform/Random.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"
#include "run/ui/PravolinView.h"

namespace {


// Takes the trial at CurrentTrial through TrialOrder to a token and blocks until its sounds are
// over. PresentTrial is the way in: it plays the cue, may hand the trial to the video player, and
// then either passes it to PresentOddOneOut or plays the alternatives and the token itself. The
// run token taken at the start is compared again after messages are pumped, because a stop can
// arrive in any pump. InputLocked holds answers back meanwhile, RepeatCounts tells a first
// presentation from a repeat, and MatchedToken carries the talker chosen for this trial to the
// playback.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Folds A to Z only, whatever the locale; bytes above 127 in a Latin text pass unchanged.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

// Looks for the extensions anywhere in the lower-cased path, not just at its end. ".wav" is tested
// first and wins, so "a.mp3.wav" gives 0 and "A.MP3" gives 1.
int CPravolinView::IsMediaClip(const std::string& path) {
    const std::string lower = lowerAscii(path);
    if (lower.find(".wav") != std::string::npos) return 0;
    for (const char* ext : {".avi", ".qt", ".mpg", ".mpeg", ".m1v", ".mid", ".mp3", ".wmv", ".mov"})
        if (lower.find(ext) != std::string::npos) return 1;
    return 0;
}


// Returns 0 without playing when t is no token index. With word training and a usable speech
// engine the token's label is handed over in place of its file name; a token's texts lie together,
// so its first one is at t * MaxTokenTexts.
int CPravolinView::playTokenSound(int t) {
    CPravolinDoc& d = document();
    if (t < 0 || t >= pv::MaxTokens) return 0;
    if (d.TokenTextsInList && d.WordTraining && d.TextToSpeech.TtsEnabled && d.TextToSpeech.TtsAvailable)
        return d.PlayStimulusFile(d.TokenLabels[at(t) * pv::MaxTokenTexts]);
    return d.PlayStimulusFile(d.TokenFiles[at(t)]);
}

// A colon in the token folder is taken as a drive letter, and the folder is used as it stands;
// without one it is relative to the program folder.
std::string CPravolinView::tokenMediaPath(const std::string& file) const {
    const CPravolinDoc& d = document();
    std::string folder = d.TokenPath;
    if (folder.find(':') == std::string::npos) folder = pv::path::join(d.ProgramFolder, folder);
    return pv::path::join(folder, file);
}

// Tells the caller whether the token is already done. A clip is played here once and leaves the
// count and MatchedToken alone; for a sound both are prepared and the caller does the playing.
bool CPravolinView::playIfMediaClip(int pos, int t) {
    CPravolinDoc& d = document();
    const std::string& file = d.TokenFiles[at(t)];
    if (IsMediaClip(file)) {
        PlayMediaClip(tokenMediaPath(file));
        return true;
    }
    // Counted by position in the trial order, not by token, so a token that comes up twice has two
    // separate counts.
    d.RepeatCounts[at(pos)] += 1;
    MatchedToken = presentationToken(t);
    return false;
}

// Relies on playIfMediaClip having set MatchedToken for this trial. A negative value means that no
// other talker replaces the current stimulus.
int CPravolinView::playTrialSound() {
    return MatchedToken < 0 ? document().PlayCurrentStimulus() : playTokenSound(MatchedToken);
}

// -1 keeps the trial's own token. Another talker is looked up only in word training with preview
// mode 0, and only when the token's entry in category row 3 is the talker chosen for the preview.
int CPravolinView::presentationToken(int t) const {
    const CPravolinDoc& d = document();
    if (!(d.WordTraining && d.CategoryRowsOverThree && d.PageTrain.PreviewTalkerMode == 0)) return -1;
    if (d.TokenCategory[3][at(t)] != d.PageTrain.PreviewTalker) return -1;
    return FindTalkerForPresentation(t);
}

// Both the choice index and the token stored for it are clamped, so an unset or too large value
// still reads inside the arrays. The preview talker replaces the token only if one is found; a
// negative result keeps it.
int CPravolinView::choiceSoundToken(int i) const {
    const CPravolinDoc& d = document();
    int t = std::clamp(ChoiceToken[at(std::clamp(i, 0, pv::MaxChoices - 1))], 0, pv::MaxTokens - 1);
    if (d.CategoryRowsOverThree && d.PageTrain.PreviewTalkerMode != 2) {
        const int other = FindTalkerForPreview(t);
        if (other >= 0) t = other;
    }
    return t;
}

// Exactly two choices are needed: they supply the two sounds, and the third button is added on top
// of ChoiceCount.
bool CPravolinView::threeIntervalLayout() const {
    const CPravolinDoc& d = document();
    return d.PageTrain.ForcedChoice && d.PageLayout.AbxProtocol && d.ChoiceCount == 2;
}

void CPravolinView::roveLevel() {
    CPravolinDoc& d = document();
    if (!d.PageVolume.VaryLevel) return;
    // A random share of the roving range in dB, turned into an amplitude factor by 10^(dB / 20).
    // With a range of 6 dB and x = 0.5 that is 3 dB, a factor of about 1.41; x = 0 leaves the
    // factor at 1.
    const double x = pv::pvRand() / 32768.0;
    d.SetOutputLevel(std::pow(10.0, x * d.PageVolume.MaxRovingDb * 0.05));
}

void CPravolinView::setAllResponseButtonsEnabled(bool enabled) {
    // The three-interval layout has one button more than ChoiceCount: two choices make n = 3.
    const int n = std::clamp(document().ChoiceCount + (threeIntervalLayout() ? 1 : 0), 0, pv::MaxChoices);
    for (int i = 0; i < n; ++i)
        if (CSkinButton* b = ResponseButton(i)) {
            b->setEnabled(enabled);
            if (enabled) b->EnableHoverSound(true);
        }
}

void CPravolinView::setButtonDown(int i, bool down) {
    if (CSkinButton* b = ResponseButton(i)) b->setDown(down);
}

void CPravolinView::refreshTokenCaptions() {
    CPravolinDoc& d = document();
    const int n = std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
    for (int i = 0; i < n; ++i)
        if (CSkinButton* b = ResponseButton(i)) b->setText(pv::fromLatin(currentTokenText(i)));
    // The cue's text is asked for with index n, the one after the last choice.
    if (d.StoryListsOn)
        if (CSkinButton* cue = CueButton()) cue->setText(pv::fromLatin(currentTokenText(n)));
}

// Returns 1 when the trial was presented or the video player took it, and 0 when there is no valid
// trial or the run ended on the way.
int CPravolinView::PresentTrial() {
    CPravolinDoc& d = document();
    // Taken before the first message is pumped, so that a stop during any later wait shows up as a
    // difference from this token.
    const pv::RunLife::Token token = Life.current();
    if (!runAlive(token)) return 0;
    const int pos = d.CurrentTrial;
    if (pos < 0 || pos >= d.TrialCount || pos >= pv::MaxTokens) return 0;
    const int t = d.TrialOrder[at(pos)];
    if (t < 0 || t >= pv::MaxTokens) return 0;
    // Answers wait until the trial has been presented.
    InputLocked = 1;
    StripQuestion = pos;

    if (d.LocalizationTest && d.SpeakerLocation == 2 && d.PageTrain.ShowCorrectAnswer) {
        showSpeakerCaption();
        PumpMessages();
        if (!runAlive(token)) return 0;
    }

    // The cue stimulus, with the buttons hidden while it plays.
    const int cue = d.TokenCue[at(t)];
    // A negative cue means that the token has none. An index beyond the story tokens plays
    // nothing, but the buttons are still hidden and shown again and the delay is kept.
    if (d.StoryListsOn && cue >= 0) {
        d.ButtonsShown = 0;
        ShowResponseButtons();
        PumpMessages();
        if (!runAlive(token)) return 0;
        if (cue < std::min(d.StoryTokenCount, pv::MaxStoryTokens)) {
            const std::string& file = d.StoryTokens[at(cue)];
            if (WaitHook) WaitHook("cue");
            if (IsMediaClip(file))
                PlayMediaClip(tokenMediaPath(file));
            else
                d.PlayStimulusFile(file);
        }
        if (!runAlive(token)) return 0;
        d.ButtonsShown = 1;
        ShowResponseButtons();
        PumpMessages();
        // This delay parts the cue from the trial. A trial that is not automatic waits the same
        // time once more before its own sounds.
        if (!waitRun(d.PageShow.PreTestDelay, token, "cue-delay")) return 0;
    }

    // A trial the video player takes counts as presented, and nothing below is done for it.
    if (SendTrialToVideoPlayer()) return 1;
    roveLevel();
    InputLocked = 1;
    // Foils are picked only before the first presentation, so a repeat offers the same choices.
    // This has to come before playIfMediaClip, which raises the count.
    if (d.PageShow.AdaptiveSubset && d.SubsetListsOn && d.RepeatCounts[at(pos)] == 0) PickFoils();

    // An automatic presentation has no listener to prepare: it skips the delay, the alternatives
    // and the pictures, and shows the correct button pressed while the token plays.
    const bool automatic = d.PreviewRunning || d.PageShow.AutomaticSubject;
    // Kept in a local so that the button pressed before the sound is the same one released after
    // it.
    const int correctChoice = d.TokenAnswer[at(t)];
    if (!automatic) {
        if (threeIntervalLayout()) {
            if (!waitRun(d.PageShow.PreTestDelay, token, "pre-delay")) return 0;
            // PresentOddOneOut counts the presentation, draws the answer, starts the clock and
            // unlocks the input itself, so nothing is left to do here.
            return PresentOddOneOut();
        }
        setCursor(Qt::WaitCursor);
        if (d.PageTrain.ShowMessageWindow) {
            DrawFeedbackBitmap(ReadyPictureId);
            LastMessagePicture = ReadyPictureId;
        }
        if (!waitRun(d.PageShow.PreTestDelay, token, "pre-delay")) return 0;
        if (d.PageTrain.ForcedChoice || d.PageLayout.AbxProtocol) {
            // The result is not used, because 0 can also mean that this kind of list has no
            // alternatives to play. Only the run check below decides whether to go on.
            PlayAlternatives();
            if (!runAlive(token)) return 0;
        }
        setCursor(Qt::BusyCursor);
        setAllResponseButtonsEnabled(false);
        if (d.PageTrain.ShowMessageWindow) {
            DrawFeedbackBitmap(ListenPictureId);
            LastMessagePicture = ListenPictureId;
        }
    } else {
        setButtonDown(correctChoice, true);
    }

    PumpMessages();
    if (!runAlive(token)) return 0;
    if (!playIfMediaClip(pos, t)) {
        // A clip has been played once by now, whatever this count says. A negative count is taken
        // as 0, and the trial then goes on to the answer without a sound.
        const int count = std::max(0, d.PageShow.PresentationCount);
        for (int k = 0; k < count; ++k) {
            PumpMessages();
            // Leaving the loop is enough: the run is checked again below, before anything is
            // unlocked.
            if (!runAlive(token)) break;
            if (WaitHook) WaitHook("playback");
            playTrialSound();
            // The gap lies only between two plays: three presentations have two gaps.
            if (k + 1 < count && !waitRun(d.PageShow.RepeatGap, token, "repeat-gap")) break;
        }
    }

    // Clicks that piled up during the sound are handled here, while the input is still locked, and
    // so cannot count as answers to this trial.
    PumpMessages();
    if (!runAlive(token)) return 0;
    if (!automatic) {
        setAllResponseButtonsEnabled(true);
        if (d.PageTrain.ShowMessageWindow) {
            DrawFeedbackBitmap(ChoosePictureId);
            LastMessagePicture = ChoosePictureId;
        }
        unsetCursor();
    } else {
        setButtonDown(correctChoice, false);
    }
    // The clock starts after the last sound, so its length is not part of the response time.
    d.TrialStartCount = pv::counterNow();
    InputLocked = 0;
    // The strip shows the question now waiting for its answer.
    DrawRunStatus();
    return 1;
}

// Plays three intervals, one of which differs, and makes the number of the odd one the token's
// answer. Returns 0 when the list holds texts without word training, when there is no valid trial,
// or when the run ended.
int CPravolinView::PresentOddOneOut() {
    CPravolinDoc& d = document();
    if (d.TokenTextsInList && !d.WordTraining) return 0;
    const pv::RunLife::Token token = Life.current();
    const int pos = d.CurrentTrial;
    if (pos < 0 || pos >= d.TrialCount || pos >= pv::MaxTokens) return 0;
    const int t = d.TrialOrder[at(pos)];
    if (t < 0 || t >= pv::MaxTokens) return 0;
    // Raised before the test below, so the first presentation of a position sees 1.
    d.RepeatCounts[at(pos)] += 1;
    InputLocked = 1;
    setCursor(Qt::BusyCursor);
    // The odd interval is drawn once per position; a repeat keeps it.
    if (d.RepeatCounts[at(pos)] == 1) {
        if (!d.WordTraining) BuildIntervalChoiceSet();
        // From here on the token's answer is an interval number from 0 to 2, no longer a choice of
        // the list.
        d.TokenAnswer[at(t)] = pv::programRandom().below(3);
    }
    const int odd = d.TokenAnswer[at(t)];
    const int plays = std::max(0, d.PageTrain.PlaysDuringPreview);
    for (int i = 0; i < 3; ++i) {
        if (!runAlive(token)) return 0;
        roveLevel();
        // The odd interval plays choice 0 and the other two play choice 1. With odd = 1 the order
        // is 1, 0, 1.
        const int tok = choiceSoundToken(i == odd ? 0 : 1);
        for (int p = 0; p < plays; ++p) {
            // Looked up anew for each play. The button can be destroyed while messages are
            // handled, and the guarded pointer then turns null instead of dangling.
            QPointer<CSkinButton> b = ResponseButton(i);
            QString caption;
            if (b) {
                caption = b->text();
                b->setText(pv::fromLatin(pv::format("Sound #%d\nIs Playing...", i + 1)));
                b->setDown(true);
            }
            if (WaitHook) WaitHook("playback");
            d.PlayStimulusFile(d.TokenFiles[at(tok)]);
            // Caption and state are put back before the run is checked, so a stopped run leaves no
            // button marked as playing.
            if (b) {
                b->setText(caption);
                b->setDown(false);
            }
            PumpMessages();
            if (!runAlive(token)) return 0;
            if (p + 1 < plays && !waitRun(d.PageShow.RepeatGap, token, "repeat-gap")) return 0;
        }
        // Together with the gap inside the loop this puts one gap between any two neighbouring
        // sounds: two plays per interval make six sounds and five gaps, with none after the last.
        if (i < 2 && !waitRun(d.PageShow.RepeatGap, token, "repeat-gap")) return 0;
    }
    // The answer is timed from the end of the last interval.
    d.TrialStartCount = pv::counterNow();
    InputLocked = 0;
    unsetCursor();
    return 1;
}

void CPravolinView::BuildIntervalPanel() {
    CPravolinDoc& d = document();
    DestroyResponseButtons();
    CPageLayout& l = d.PageLayout;
    // Written into the document's own page layout, so the three columns and one row remain set
    // after the panel is built.
    l.Columns = 3;
    l.Rows = 1;
    const pv::LayoutRect c = clientLayoutRect();
    ResponseArea = {c.left + l.LeftMargin, c.top + l.TopMargin, c.right - l.RightMargin, c.bottom - l.BottomMargin};
    const int h = c.bottom - l.BottomMargin - l.TopMargin - c.top;
    // Two gaps part three columns. A client width of 1000 with margins of 20 and gaps of 10 gives
    // 940 / 3 = 313; the pixel left over stays free at the right.
    const int w = (c.right - l.RightMargin - l.LeftMargin - c.left - 2 * l.ColumnGap) / 3;
    // The loops below run up to and including n, so two choices make three buttons.
    const int n = std::clamp(d.ChoiceCount, 0, 2);
    // The third button is a choice of its own here: the odd interval can be
    // any of the three.
    for (int k = 0; k <= n; ++k) d.ChoiceOffered[at(k)] = 1;
    const bool buttonLoad = d.ButtonLoadOn && d.PageButton.ShowButtonBitmaps;
    const std::uint32_t mask = static_cast<std::uint32_t>(d.PageFont.MaskColor);
    std::vector<int> counted;
    for (int k = 0; k <= n; ++k) {
        const size_t i = at(k);
        const int left = ResponseArea.left + (w + l.ColumnGap) * (k % 3);
        const int top = ResponseArea.top + (h + l.RowGap) * (k / 3);
        ButtonRects[i] = {left, top, left + w, top + h};
        CSkinButton* b = makeResponseButton(k, FormatIntervalCaption(k + 1), true);
        if (buttonLoad) {
            ButtonHotBitmaps[i] = LoadBitmapFile(d.ButtonPictureHot);
            ButtonNormalBitmaps[i] = LoadBitmapFile(d.ButtonPictureNormal);
            if (!ButtonHotBitmaps[i].isNull()) b->SetBitmaps(ButtonHotBitmaps[i], mask, ButtonNormalBitmaps[i], mask);
            b->SetAlign(CSkinButton::AlignOverlap, false);
            b->SetStretchImage(d.ButtonStretch != 0);
            if (!d.ButtonStretch) CenterButtonOnPicture(k);
        }
        applyButtonLook(b, true, true, d.PageButton.ButtonStyle == 1);
        b->setGeometry(ButtonRects[i].left, ButtonRects[i].top, ButtonRects[i].width(), ButtonRects[i].height());
        // A panel built while the cue plays stays hidden until the buttons are shown again.
        b->setVisible(d.ButtonsShown != 0);
        counted.push_back(k);
    }
    CreateFeedbackButtons();
    if (d.Running) rebuildBackgroundRegion(counted);
    update();
    RefreshButtonCaptions(1);
}

// Plays each alternative's sound while its button is shown pressed. Returns 0 when the list holds
// texts without word training or the run ended, and 1 when all were gone through.
int CPravolinView::PlayAlternatives() {
    CPravolinDoc& d = document();
    if (d.TokenTextsInList && !d.WordTraining) return 0;
    const pv::RunLife::Token token = Life.current();
    // Called while a trial is presented: the lock it found stays.
    const int lockBefore = InputLocked;
    InputLocked = 1;
    setCursor(Qt::WaitCursor);
    const int plays = std::max(0, d.PageTrain.PlaysDuringPreview);
    auto playChoice = [&](int i, int tok) -> bool {
        QPointer<CSkinButton> b = ResponseButton(i);
        for (int p = 0; p < plays; ++p) {
            if (b) {
                b->setFont(pv::FontMap::toQFont(CorrectTitleLogFont()));
                b->setDown(true);
            }
            if (WaitHook) WaitHook("playback");
            playTokenSound(tok);
            if (b) {
                b->setDown(false);
                b->setFont(pv::FontMap::toQFont(ButtonLabelLogFont()));
            }
            PumpMessages();
            // The gap follows every play, the last one too, so the token that comes next is also
            // set apart. A wait that fails ends the whole round.
            if (!waitRun(d.PageShow.RepeatGap, token, "repeat-gap")) return false;
        }
        return true;
    };
    const int n = std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
    if (d.WordTraining) {
        for (int i = 0; i < n; ++i) {
            if (!runAlive(token)) return 0;
            roveLevel();
            int& replays = d.ChoiceReplayCounts[at(i)];
            // Each choice may be played MaxRepeats times in all, counted across calls: with a
            // limit of 2, a third call passes it over. The ABX protocol neither counts nor limits.
            if (replays < d.PageShow.MaxRepeats || d.PageLayout.AbxProtocol) {
                if (!d.PageLayout.AbxProtocol) replays += 1;
                if (!playChoice(i, choiceSoundToken(i))) return 0;
            }
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (!runAlive(token)) return 0;
            // Choices not offered in this trial stay silent, and so do those for which no token is
            // found.
            if (!d.ChoiceOffered[at(i)]) continue;
            roveLevel();
            const int tok = d.FindTokenOfChoice(i);
            if (tok < 0) continue;
            if (!playChoice(i, tok)) return 0;
        }
    }
    InputLocked = lockBefore;
    unsetCursor();
    return 1;
}
