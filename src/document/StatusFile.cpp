// The status file (".PVS"): the document's settings and its place in a
// configuration, as one archive record without header or version.
//
// The record is declared once, in visitStatusRecord(), and visited by three
// archives: the writer stores it, the checker decodes a whole file without
// touching the document (it only proves that every item is there and every
// table index fits), and the applier decodes the same bytes again into the
// document. A file is applied only after the checker accepted it, so a file
// that is truncated or damaged changes nothing.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

#include "document/DocLimits.h"
#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

namespace {

// Values from the file that index a fixed table are checked against it, and
// numbers that size buffers, filters or waits, or scale a signal, against
// what makes sense for them. A switch or a count that nothing sizes by may
// hold any value.
struct Range {
    int lo = INT_MIN;
    int hi = INT_MAX;
    const char* name = nullptr;
};
// Every double must be finite and inside its range.
struct RealRange {
    double lo;
    double hi;
    const char* name;
};
constexpr int MaxBackgrounds = 20;  // entries of the background picture list
constexpr int MaxLogFontFace = 31;  // characters of a logical font's face name
using pv::MaxDecibels;
using pv::MaxF0Hz;
using pv::MaxFrequencyHz;
using pv::MaxPlainValue;
using pv::MaxSlope;
using pv::MaxWindowMs;

constexpr Range slope(const char* name) { return {0, MaxSlope, name}; }
constexpr RealRange decibels(const char* name) { return {-MaxDecibels, MaxDecibels, name}; }
// Frequencies get only a bound here; whether they make sense together is
// judged with the processor's other settings (ProcessingSettingsProblem).
constexpr RealRange frequency(const char* name) { return {-MaxFrequencyHz, MaxFrequencyHz, name}; }
constexpr RealRange stereoWeight{-10000.0, 10000.0, "stereo weight (percent)"};
constexpr RealRange smearing{0.0, pv::MaxSmearingMm, "smearing bandwidth (mm)"};
constexpr RealRange plain(const char* name) { return {-MaxPlainValue, MaxPlainValue, name}; }

// ---- the record ----------------------------------------------------------

template <class A>
void visitStatusRecord(A& a, CPravolinDoc& d) {
    CSpeechProcessor& sp = a.processor(d);
    CSubjectConfigDlg& subject = d.SubjectConfigDlg;

    // 1-3: filter files, subject dialog, chosen project.
    a.path(sp.AnalysisFilterFile);
    a.path(sp.CarrierFilterFile);
    a.str(subject.SubjectComments);
    a.configPath(subject.ConfigFile);
    a.str(subject.AuthorizationCode);
    a.i(subject.ChosenProject);
    a.i(subject.RunAllProjects);
    a.projectChosen();

    // 4-5: buttons page.
    CPageButton& b = d.PageButton;
    a.i(b.ButtonStyle);
    a.i(b.ShowButtonBitmaps);
    a.i(b.BitmapLabelMode);
    a.i(b.ScreenBackground);
    a.i(b.ScreenBackgroundIndex, {0, MaxBackgrounds - 1, "background picture"});
    a.i(b.ScreenImageMode);
    a.i(b.TransparentButtons);
    a.path(b.ScreenImagePath);

    // 6: speech-stimuli page.
    CPageShow& s = d.PageShow;
    a.i(s.PreTestDelay);
    a.i(s.PresentationCount);
    a.i(s.PostFeedbackDelay);
    a.i(s.PreWarningDelay);
    a.i(s.RepeatGap);
    a.i(s.FeedbackGap);
    a.i(s.MaxRepeats);
    a.i(s.SetRepeats);
    a.i(s.AdaptiveSubset);
    a.i(s.RandomOrder);
    a.i(s.AutomaticSubject);
    a.i(s.AutoPrint);
    a.i(s.VideoSize);
    a.i(s.VideoRate);
    a.i(s.AudioOnly);

    // 7: training page.
    CPageTrain& t = d.PageTrain;
    a.i(t.ForcedChoice);
    a.i(t.ShowMessageWindow);
    a.i(t.ShowRightWrong);
    a.i(t.ShowCorrectAnswer);
    a.i(t.ShowPercentCorrect);
    a.i(t.HoverPractice);
    a.i(t.RepeatConfusedPair);
    a.i(t.PlaysAfterCorrect);
    a.i(t.PlaysAfterWrong);
    a.i(t.PlaysDuringPreview);
    a.i(t.FoilsFromConfusions);
    a.i(t.PreviewTokenSource);
    a.i(t.RepeatUntilCorrect);
    a.i(t.PreviewTalkerMode);
    a.i(t.PreviewTalker, {0, CPageTrain::MaxTalkers - 1, "preview talker"});

    // 8-10: the selection of choices and category values. Only the first 40
    // choices are kept in the file.
    CSelectSoundsDlg& sel = d.SelectSoundsDlg;
    a.i(sel.AdjustButtonsToSubset);
    for (int c = 0; c < 40; ++c) a.i(d.ChoiceOffered[c]);
    for (int k = 0; k < pv::MaxCategoryRows; ++k)
        for (int v = 0; v < pv::MaxCategoryValues; ++v) a.i(sel.CategorySelected[k][v]);

    // 11-13: fonts page.
    CPageFont& f = d.PageFont;
    a.font(f.ButtonLabelFont);
    a.font(f.InfoFont);
    a.font(f.CorrectTitleFont);
    a.font(f.WrongTitleFont);
    a.i(f.MaskColor);
    a.i(f.PushedBackColor);
    a.i(f.PushedTextColor);
    a.i(f.ButtonBackColor);
    a.i(f.ButtonTextColor);
    a.i(f.ButtonTexture, {0, MaxBackgrounds - 1, "button texture"});
    a.i(f.PushedTexture, {0, MaxBackgrounds - 1, "pushed-button texture"});
    a.i(f.AdjustFontToButtons);

    // 14-15: presentation levels.
    CPageVolume& vol = d.PageVolume;
    a.i(vol.MasterLeftVolume);
    a.i(vol.MasterRightVolume);
    a.i(vol.WaveLeftVolume);
    a.i(vol.WaveRightVolume);
    a.i(vol.VaryLevel);
    a.d(vol.MaxRovingDb, decibels("maximum roving level"));
    a.d(vol.DesignatedLevelDbSpl, decibels("designated sound level"));
    a.i(vol.LevelReference);

    // 16-17: layouts page.
    CPageLayout& l = d.PageLayout;
    a.i(l.Rows);
    a.i(l.Columns);
    a.i(l.RowGap);
    a.i(l.ColumnGap);
    a.i(l.LeftMargin);
    a.i(l.RightMargin);
    a.i(l.TopMargin);
    a.i(l.BottomMargin);
    a.i(l.ShortcutsOn);
    a.str(l.ShortcutMap);

    // 18-19: calibration page.
    CPageCalibration& cal = d.PageCalibration;
    a.path(cal.CalibrationWaveFile);
    a.d(cal.MaximumRmsDb, decibels("maximum RMS level"));
    a.d(cal.MinimumRmsDb, decibels("minimum RMS level"));
    a.d(cal.AverageRmsDb, decibels("average RMS level"));
    a.d(cal.TotalRmsDb, decibels("total RMS level"));
    a.d(cal.OutputVoltage, plain("output voltage"));
    a.d(cal.SoundLevelDbSpl, decibels("calibration sound level"));
    a.d(cal.WindowMs, {0.0, MaxWindowMs, "level window length"});

    // 20-22: word training.
    CPageTetris& w = d.PageTetris;
    a.i(w.LevelIndex, {0, static_cast<int>(std::size(pv::LevelChoiceCounts)) - 1, "number of choices"});
    a.i(w.LevelMode);
    a.i(w.AdaptiveTraining);
    a.d(w.ScoreToNextLevel, plain("score to the next level"));
    a.i(w.CurrentLevel, {0, CPageTetris::MaxLevels - 1, "current training level"});
    a.i(w.SimilarPhoneme, {0, 3, "level similarity"});
    a.i(w.TrialsPerSession);
    a.i(w.TrackedPhoneme, {0, 2, "tracked phoneme"});
    for (int& m : w.PositionModes) a.i(m, {0, 2, "phoneme position mode"});
    a.i(d.CurrentLevelRow, {0, ProjectData::MaxLevelRows - 1, "level table row"});

    // 23: layouts page, shortcuts protocol and relative layout.
    a.i(l.PreviewShortcuts);
    a.i(l.AbxProtocol);
    a.i(l.RelativeLayout);
    a.i(l.RowGapPercent);
    a.i(l.ColumnGapPercent);
    a.i(l.LeftMarginPercent);
    a.i(l.RightMarginPercent);
    a.i(l.TopMarginPercent);
    a.i(l.BottomMarginPercent);

    // 24: the session as it was; read back and not used.
    a.ignoredInt(d.LoggedIn);
    a.ignoredInt(d.CurrentSessionId);

    // 25: background noise.
    CPageNoise& n = d.PageNoise;
    a.i(n.NoiseEnabled);
    a.d(n.NoiseMarginMs, {0.0, MaxWindowMs, "noise margin"});
    a.d(n.NoiseSnrDb, decibels("signal-to-noise ratio"));
    a.i(n.NoiseLevelMode);
    a.i(n.NoiseType);
    a.path(n.NoiseFile);

    // 26: speech processor, working settings.
    const Range channels{1, CSpeechProcessor::MaxBands, "number of channels"};
    a.d(sp.AnalysisHighHz, frequency("analysis highest frequency"));
    a.d(sp.AnalysisLowHz, frequency("analysis lowest frequency"));
    a.i(sp.AnalysisSlope, slope("analysis filter slope"));
    a.i(sp.AnalysisAllocation);
    a.d(sp.EnvelopeCutoffHz, frequency("envelope cut-off frequency"));
    a.i(sp.EnvelopeSlope, slope("envelope filter slope"));
    a.i(sp.ChannelCount, channels);
    a.d(sp.CarrierHighHz, frequency("carrier highest frequency"));
    a.d(sp.CarrierLowHz, frequency("carrier lowest frequency"));
    a.i(sp.CarrierSlope, slope("carrier filter slope"));
    a.i(sp.CarrierAllocation);
    a.i(sp.BandEdgesValid);
    a.i(sp.CarrierType);
    a.i(sp.Comodulation);
    a.d(sp.F0Hz, {-MaxF0Hz, MaxF0Hz, "fundamental frequency"});
    a.i(sp.SplittingMode);
    a.i(sp.ProcessingEnabled);

    // 27: text-to-speech.
    CTextToSpeech& tts = d.TextToSpeech;
    a.i(tts.SpeechVolume);
    a.i(tts.SpeechRate);
    a.i(tts.TtsEnabled);
    a.i(tts.TtsSpare);
    a.i(tts.VoiceIndex);
    a.str(tts.SpeechText);

    // Files of older versions end here or after any of the blocks below.
    // 28: testing block.
    a.optional([&] {
        a.i(d.TestingBlockDlg.BlockProcedureOn);
        a.i(d.TestingBlockDlg.TokensPerBlock);
    });
    // 29: seven constants, read and not used.
    a.optional([&] {
        for (int c : {50, 200, 0, 0, 0, 0, 0}) a.ignoredInt(c);
    });
    // 30-31: bilateral processing and both ears.
    a.optional([&] {
        a.i(sp.Bilateral);
        a.i(sp.CurrentEar);
        a.i(sp.ProcessorType);
        a.d(sp.LeftGainDb, decibels("left gain"));
        a.d(sp.RightGainDb, decibels("right gain"));
        for (EarSettings& e : sp.Ears) {
            a.str(e.AnalysisFilterFile);
            a.i(e.AnalysisAllocation);
            a.d(e.AnalysisHighHz, frequency("analysis highest frequency"));
            a.d(e.AnalysisLowHz, frequency("analysis lowest frequency"));
            a.i(e.AnalysisSlope, slope("analysis filter slope"));
            a.str(e.CarrierFilterFile);
            a.i(e.CarrierAllocation);
            a.d(e.CarrierHighHz, frequency("carrier highest frequency"));
            a.d(e.CarrierLowHz, frequency("carrier lowest frequency"));
            a.i(e.CarrierType);
            a.i(e.CarrierSlope, slope("carrier filter slope"));
            a.i(e.ChannelCount, channels);
            a.d(e.EnvelopeCutoffHz, frequency("envelope cut-off frequency"));
            a.i(e.EnvelopeSlope, slope("envelope filter slope"));
            a.i(e.ProcessorType);
        }
    });
    // 32: binaural rendering.
    a.optional([&] {
        a.i(sp.BinauralEnabled);
        a.i(sp.Elevation, {pv::MinElevation, pv::MaxElevation, "elevation"});
        a.i(sp.SpeechAzimuth);
        a.i(sp.NoiseAzimuth);
        a.d(sp.RovingOrSplit, {-MaxFrequencyHz, MaxFrequencyHz, "roving range or split frequency"});
    });
    // 33: multi-channel output.
    CASIOControl& o = d.ASIOControl;
    a.optional([&] {
        a.d(o.TargetLevel, decibels("target level"));
        a.d(o.RecordedLevel, decibels("recorded level"));
        a.i(o.ShowSpeakers);
        a.d(o.SpeakerCenterX, plain("loudspeaker centre"));
        a.d(o.SpeakerCenterY, plain("loudspeaker centre"));
        a.d(o.SpeakerRadiusX, plain("loudspeaker radius"));
        a.d(o.SpeakerRadiusY, plain("loudspeaker radius"));
        a.i(o.SpeakerCount, {1, pv::MaxOutputChannels, "number of speakers"});
        a.d(o.SpeakerStartAngle, plain("loudspeaker start angle"));
        a.d(o.SpeakerSeparation, plain("loudspeaker separation"));
        a.d(o.RovingAmplitude, decibels("roving amplitude"));
        for (int& on : o.NoiseSpeakers) a.i(on);
        a.i(o.SpeakerNoise);
        a.d(o.SpeakerSnr, decibels("loudspeaker signal-to-noise ratio"));
        a.d(o.NoiseRoving, decibels("noise roving"));
        a.i(o.CustomSound);
        a.d(o.NoiseOffset, {-MaxWindowMs, MaxWindowMs, "noise offset"});
        a.path(o.SpeakerNoiseFile);
        a.path(o.CustomSoundFile);
        a.i(o.RandomLists);
        a.i(o.QuietSpeechChannel);
        a.path(o.ListFile);
        a.i(o.RandomNoiseSpeakers);
        a.i(o.RandomNoiseCount, {0, CASIOControl::NoiseSpeakerCount, "number of noise speakers"});
        a.outputBlockRead();
    });
    // 34: stereo processing.
    CStereoProcessing& st = d.StereoProcessing;
    a.optional([&] {
        a.i(st.StereoEnabled);
        a.d(st.RightEarLeft, stereoWeight);
        a.d(st.LeftEarLeft, stereoWeight);
        a.d(st.RightEarRight, stereoWeight);
        a.d(st.LeftEarRight, stereoWeight);
    });
    // 35: pre-filter and smearing of both ears; older files get the defaults.
    a.optional(
        [&] {
            for (EarSettings& e : sp.Ears) {
                a.d(e.PreFilterLowHz, frequency("pre-filter lowest frequency"));
                a.d(e.PreFilterHighHz, frequency("pre-filter highest frequency"));
                a.d(e.PreFilterSlope, {0.0, MaxSlope, "pre-filter slope"});
                a.d(e.SmearingMm, smearing);
            }
        },
        [&] {
            for (EarSettings& e : sp.Ears) {
                e.PreFilterLowHz = 100.0;
                e.PreFilterHighHz = 600.0;
                e.PreFilterSlope = 240.0;
                e.SmearingMm = 0.0;
            }
        });
    // 36: pre-filter and smearing of the working settings.
    a.optional([&] {
        a.d(sp.PreFilterLowHz, frequency("pre-filter lowest frequency"));
        a.d(sp.PreFilterHighHz, frequency("pre-filter highest frequency"));
        a.d(sp.PreFilterSlope, {0.0, MaxSlope, "pre-filter slope"});
        a.d(sp.SmearingMm, smearing);
    });
}

// ---- the three archives ----------------------------------------------------

class StatusWriter {
public:
    StatusWriter(pv::ArchiveWriter& w, const std::string& folder) : w_(w), folder_(folder) {}
    CSpeechProcessor& processor(CPravolinDoc& d) { return d.SpeechProcessor; }
    void i(int& v, Range = {}) { w_.writeInt(v); }
    void ignoredInt(int v) { w_.writeInt(v); }
    void d(double& v, const RealRange&) { w_.writeDouble(v); }
    void str(std::string& v) { w_.writeString(v); }
    void configPath(std::string& v) { w_.writeString(v); }
    // Paths inside the program folder are stored relative to it.
    void path(std::string& v) { w_.writeString(pv::path::makeRelative(v, folder_)); }
    void font(pv::LogFont& f) { w_.writeFont(f); }
    void projectChosen() {}
    void outputBlockRead() {}
    template <class F>
    void optional(F present) { present(); }
    template <class F, class G>
    void optional(F present, G) { present(); }

private:
    pv::ArchiveWriter& w_;
    const std::string& folder_;
};

// Decodes the record into throw-away values; the document is not touched.
// The speech processor's settings are decoded into a copy, `processor`, so
// that they can be judged as a whole before anything is applied.
class StatusChecker {
public:
    StatusChecker(pv::ArchiveReader& r, CSpeechProcessor& processor) : r_(r), processor_(processor) {}
    bool ok() const { return ok_; }
    const std::string& problem() const { return problem_; }
    CSpeechProcessor& processor(CPravolinDoc&) { return processor_; }

    void i(int& field, Range range = {}) {
        std::int32_t v = 0;
        if (!readInt(v)) return;
        if (v < range.lo || v > range.hi) {
            ok_ = false;  // reading stops at the first problem
            problem_ = pv::format("%s = %d", range.name ? range.name : "value", v);
        }
        keep(field, v);
    }
    void ignoredInt(int) {
        std::int32_t v = 0;
        readInt(v);
    }
    void d(double& field, const RealRange& range) {
        double v = 0;
        if (!ok_) return;
        if (!r_.readDouble(v)) {
            ok_ = false;
            return;
        }
        if (!(std::isfinite(v) && v >= range.lo && v <= range.hi)) {
            ok_ = false;
            problem_ = pv::format("%s = %g", range.name, v);
            return;
        }
        keep(field, v);
    }
    void str(std::string&) { readString(); }
    void configPath(std::string&) { readString(); }
    void path(std::string&) { readString(); }
    void font(pv::LogFont&) {
        pv::LogFont f;
        if (ok_ && !r_.readFont(f)) ok_ = false;
    }
    void projectChosen() {}
    void outputBlockRead() {}
    template <class F>
    void optional(F present) {
        if (ok_ && !r_.atEnd()) present();
    }
    template <class F, class G>
    void optional(F present, G) { optional(present); }

private:
    bool readInt(std::int32_t& v) {
        if (ok_ && !r_.readInt(v)) ok_ = false;
        return ok_;
    }
    // Only a field of the processor's copy takes the value; the document's
    // own fields are never written here.
    template <class T>
    void keep(T& field, T v) {
        const std::less<const void*> before;
        const void* at = &field;
        if (!before(at, &processor_) && before(at, &processor_ + 1)) field = v;
    }
    void readString() {
        std::string s;
        if (ok_ && !r_.readString(s)) ok_ = false;
    }
    pv::ArchiveReader& r_;
    CSpeechProcessor& processor_;
    bool ok_ = true;
    std::string problem_;
};

// Decodes the record into the document. Only used on bytes the checker
// accepted, so no read fails here.
class StatusApplier {
public:
    StatusApplier(pv::ArchiveReader& r, CPravolinDoc& doc) : r_(r), doc_(doc) {}
    CSpeechProcessor& processor(CPravolinDoc& d) { return d.SpeechProcessor; }

    void i(int& v, Range = {}) {
        std::int32_t x = 0;
        if (r_.readInt(x)) v = x;
    }
    void ignoredInt(int) {
        std::int32_t x = 0;
        r_.readInt(x);
    }
    void d(double& v, const RealRange&) {
        double x = 0;
        if (r_.readDouble(x)) v = x;
    }
    void str(std::string& v) {
        std::string s;
        if (r_.readString(s)) v = std::move(s);
    }
    // The configuration path is taken as it stands, except that a task's or
    // a re-saved status file moves it into this program folder.
    void configPath(std::string& v) {
        std::string s;
        if (!r_.readString(s)) return;
        if (doc_.RelocateConfigOnLoad && !s.empty()) {
            s = pv::path::isAbsolute(s) ? pv::path::join(doc_.ProgramFolder, pv::path::fileName(s))
                                        : pv::path::join(doc_.ProgramFolder, s);
        }
        v = std::move(s);
    }
    // A relative path is joined to the program folder; an empty path stays
    // empty (it names no file).
    void path(std::string& v) {
        std::string s;
        if (!r_.readString(s)) return;
        if (!s.empty() && !pv::path::isAbsolute(s)) s = doc_.ProgramFolder + "/" + s;
        v = std::move(s);
    }
    void font(pv::LogFont& f) {
        pv::LogFont x;
        if (!r_.readFont(x)) return;
        if (x.faceName.size() > MaxLogFontFace) x.faceName.resize(MaxLogFontFace);
        f = std::move(x);
    }
    void projectChosen();
    void outputBlockRead() {
        const CASIOControl& o = doc_.ASIOControl;
        if (o.RandomLists && o.AsioEnabled && o.LibraryReady) doc_.ASIOControl.LoadSpeechNoiseList();
    }
    template <class F>
    void optional(F present) {
        if (!r_.atEnd()) present();
    }
    template <class F, class G>
    void optional(F present, G absent) {
        if (!r_.atEnd())
            present();
        else
            absent();
    }

private:
    pv::ArchiveReader& r_;
    CPravolinDoc& doc_;
};

// After the chosen project: the configuration's project list and the project
// itself are read, so that the selections stored further on apply to it.
void StatusApplier::projectChosen() {
    CSubjectConfigDlg& subject = doc_.SubjectConfigDlg;
    bool cannotOpen = false;
    if (!subject.ReadProjectList(&cannotOpen) || !doc_.AlwaysTrue()) {
        // The file names a configuration that is not there (moved, renamed,
        // on another machine): the tester learns which one, or the project
        // selector and Begin would stay empty without a word.
        if (cannotOpen) pv::messageBox("Can not open the file " + subject.ConfigFile, pv::MbOk | pv::MbIconWarning);
        return;
    }
    // An index that names none of the 100 projects leaves the project
    // unchosen: nothing is read, nothing can run, and the rest of the file
    // still loads. The index is kept, so the file saves as it was.
    if (subject.ChosenProject < 0 || subject.ChosenProject >= pv::MaxProjects) {
        doc_.ProjectLoaded = 0;
        if (DocViewHost* host = doc_.ViewHost()) host->ShowProjectSelector(subject.ProjectNameList(), -1);
        return;
    }
    if (!doc_.ReadConfiguration()) return;
    if (DocViewHost* host = doc_.ViewHost())
        host->ShowProjectSelector(subject.ProjectNameList(), subject.ChosenProject);
}

// The computer's calibration in the record: the sound calibration page, the
// presentation levels with the mixer volumes, and the loudspeakers' recorded
// and target levels. A listener's saved training state carries them too (the
// record is one), but they belong to the machine, as the task's status file
// and the calibration sheet set them.
struct CalibrationFields {
    CPageCalibration calibration;
    CPageVolume volume;
    double targetLevel = 0.0;
    double recordedLevel = 0.0;

    static CalibrationFields of(const CPravolinDoc& d) {
        return {d.PageCalibration, d.PageVolume, d.ASIOControl.TargetLevel, d.ASIOControl.RecordedLevel};
    }
    void restore(CPravolinDoc& d) const {
        d.PageCalibration = calibration;
        d.PageVolume = volume;
        d.ASIOControl.TargetLevel = targetLevel;
        d.ASIOControl.RecordedLevel = recordedLevel;
    }
};

// Renames the file to a free name that says it is damaged: "<name>.damaged",
// else "<name>.damaged-2" and on. The new path, or empty when it could not be
// renamed.
std::string keepSpoiledFileAside(const std::string& path) {
    const std::string file = pv::path::resolve(path);
    for (int n = 1; n <= 1000; ++n) {
        const std::string aside = n == 1 ? file + ".damaged" : pv::format("%s.damaged-%d", file.c_str(), n);
        // A name taken is never replaced: the link fails on it.
        if (::link(file.c_str(), aside.c_str()) == 0) {
            if (::unlink(file.c_str()) == 0) return aside;
            ::unlink(aside.c_str());
            return std::string();
        }
        if (errno == EEXIST) continue;
        // A file system without links (a memory stick's): a free name, renamed to.
        if (pv::path::exists(aside)) continue;
        return std::rename(file.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return std::string();
}

}  // namespace

void CPravolinDoc::Serialize(pv::ArchiveWriter& archive) {
    if (!SerializeEnabled) return;
    StatusWriter writer(archive, ProgramFolder);
    visitStatusRecord(writer, *this);
}

std::string CPravolinDoc::StatusRecordRefusal(const pv::ArchiveReader& archive, const std::string& name) {
    // The whole record is checked on a copy of the bytes.
    pv::ArchiveReader probe = archive;
    CSpeechProcessor processor(SpeechProcessor);
    StatusChecker checker(probe, processor);
    visitStatusRecord(checker, *this);
    if (!checker.ok()) {
        if (checker.problem().empty())
            return pv::format("Sorry! The status file %s is incomplete or damaged. Nothing was loaded.", name.c_str());
        return pv::format("Sorry! The status file %s holds a value out of range (%s). Nothing was loaded.",
                          name.c_str(), checker.problem().c_str());
    }
    // Processing settings that would give no meaningful sound.
    if (const std::string problem = processor.ProcessingSettingsProblem(); !problem.empty())
        return pv::format("Sorry! The status file %s holds speech processor settings that give no meaningful "
                          "sound. %s Nothing was loaded.",
                          name.c_str(), problem.c_str());
    return std::string();
}

void CPravolinDoc::refuseStatusFile(std::string text, bool spoiled) {
    RelocateConfigOnLoad = 0;
    if (!listenerStateLoading_.empty()) {
        // A listener's saved state that cannot be taken: the run goes on
        // from the task's level, and a spoiled state is not left where the
        // next level step writes.
        text += pv::format("\n\nThe training starts from the task's level (Level %d).", CurrentLevelRow + 1);
        if (spoiled) {
            const std::string kept = keepSpoiledFileAside(listenerStateLoading_);
            text += kept.empty() ? pv::format(" The damaged state could not be kept aside; it stays as %s, and no "
                                              "new state is saved over it.",
                                              listenerStateLoading_.c_str())
                                 : pv::format(" The damaged state is kept as %s.", kept.c_str());
        }
    }
    pv::messageBox(text, pv::MbOk | pv::MbIconError);
}

bool CPravolinDoc::Serialize(pv::ArchiveReader& archive, const std::string& name) {
    if (!SerializeEnabled) return false;
    const int previousVoice = TextToSpeech.VoiceIndex;
    if (std::string refusal = StatusRecordRefusal(archive, name); !refusal.empty()) {
        refuseStatusFile(std::move(refusal), true);
        return false;
    }

    const CalibrationFields calibration = CalibrationFields::of(*this);
    StatusApplier applier(archive, *this);
    visitStatusRecord(applier, *this);
    RelocateConfigOnLoad = 0;
    if (keepCalibration_)
        calibration.restore(*this);
    else
        taskLevel_.reset();  // the level this file holds is the settings' own

    PageFont.RebuildFontLabels();
    if (MasterVolume && MasterVolume->IsAvailable())
        MasterVolume->SetChannelVolumes(PageVolume.MasterLeftVolume, PageVolume.MasterRightVolume);
    if (WaveVolume && WaveVolume->IsAvailable())
        WaveVolume->SetChannelVolumes(PageVolume.WaveLeftVolume, PageVolume.WaveRightVolume);
    BuildTrialSequence();
    if (SpeechProcessor.ProcessingEnabled)
        SpeechProcessor.BandEdgesValid = SpeechProcessor.ComputeBandEdges() ? 1 : 0;
    if (TextToSpeech.VoiceCreated && TextToSpeech.TtsAvailable && TextToSpeech.TtsEnabled) {
        TextToSpeech.ApplyRateAndVolume();
        if (TextToSpeech.VoiceIndex != previousVoice && viewHost_) viewHost_->ShowTextToSpeechDialog();
    }
    RefreshPane(1, 0, 1);
    return true;
}

std::vector<std::uint8_t> CPravolinDoc::StatusFileBytes() {
    pv::ArchiveWriter writer;
    Serialize(writer);
    return writer.bytes();
}

bool CPravolinDoc::LoadStatusBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    pv::ArchiveReader reader(std::move(bytes));
    if (!Serialize(reader, name)) return false;
    SetModifiedFlag(false);
    return true;
}

bool CPravolinDoc::LoadStatusFile(const std::string& path) {
    if (!SerializeEnabled) return false;
    pv::ArchiveReader reader;
    if (!reader.loadFile(pv::path::resolve(path))) {
        refuseStatusFile(pv::format("Sorry! The status file %s can not be opened.", path.c_str()), false);
        return false;
    }
    if (!Serialize(reader, path)) return false;
    SetModifiedFlag(false);
    return true;
}

bool CPravolinDoc::LoadListenerState(const std::string& path) {
    KeepTaskLevel();
    keepCalibration_ = true;
    RelocateConfigOnLoad = 1;
    listenerStateLoading_ = pv::path::resolve(path);
    const bool loaded = LoadStatusFile(path);
    listenerStateLoading_.clear();
    RelocateConfigOnLoad = 0;
    keepCalibration_ = false;
    return loaded;
}

bool CPravolinDoc::SaveStatusFile(const std::string& path) {
    if (!SerializeEnabled) return false;
    pv::ArchiveWriter writer;
    Serialize(writer);
    return writeStatusFile(writer, path);
}

bool CPravolinDoc::SaveListenerState(const std::string& path) {
    if (!SerializeEnabled) return false;
    const std::string file = pv::path::resolve(path);
    // A state there that could not be continued is not written over: it
    // is kept under a name that says so. (What is no file, a folder, stays
    // for the write to be refused.)
    if (pv::path::exists(file) && !pv::path::isDirectory(file)) {
        pv::ArchiveReader reader;
        if (!reader.loadFile(file) || !StatusRecordRefusal(reader, path).empty()) {
            const std::string kept = keepSpoiledFileAside(file);
            if (kept.empty()) {
                pv::messageBox(pv::format("Sorry! The saved training state %s is incomplete or damaged, and it "
                                          "could not be kept aside. The new training state was not saved.",
                                          path.c_str()),
                               pv::MbOk | pv::MbIconError);
                return false;
            }
            pv::messageBox(pv::format("The saved training state %s was incomplete or damaged. It is kept as %s, "
                                      "and the new training state is saved in its place.",
                                      path.c_str(), kept.c_str()),
                           pv::MbOk | pv::MbIconWarning);
        }
    }
    // The listener's progress is no save of the tester's settings: their
    // mark of unsaved changes stays as it was.
    const bool modified = IsModified();
    const bool written = SaveStatusFile(path);
    SetModifiedFlag(modified);
    if (written) steppedStates_[file] = LevelState::of(*this);
    return written;
}

bool CPravolinDoc::writeStatusFile(const pv::ArchiveWriter& writer, const std::string& path) {
    if (!writer.saveToFile(pv::path::resolve(path))) {
        pv::messageBox(pv::format("Sorry! The status file %s can not be written.", path.c_str()),
                       pv::MbOk | pv::MbIconError);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}
