// The values a fresh document gives its embedded settings objects. The
// objects' own constructors leave them neutral; these are the start values of
// the program.
#include "document/PravolinDoc.h"
#include "document/SystemColors.h"
#include "platform/LogFont.h"
#include "platform/Path.h"

// Writes start values straight into the document's embedded settings objects, one method for each
// page, dialog or small group of them. The methods assign unconditionally, so calling one again
// puts its listed fields back, while a field it does not list keeps what it held. ProgramFolder is
// the document state they read, and five of them build a folder or file path from it, so it must
// be set before they run. Their own assignments never touch the same field twice across methods;
// what SetDefaults and SetResetValues write is left to those objects.
void CPravolinDoc::SetStereoAndOutputDefaults() {
    // Bound by reference, as in the other methods here: a plain local object would take the values
    // and lose them on return.
    CStereoProcessing& st = StereoProcessing;
    st.StereoEnabled = 0;
    st.LeftEarLeft = 100.0;
    st.LeftEarRight = 0.0;
    st.RightEarLeft = 0.0;
    st.RightEarRight = 100.0;

    CASIOControl& a = ASIOControl;
    a.AsioEnabled = 0;
    a.LibraryReady = 0;
    // No real count can be -1, so the start state stays distinct from a count of zero devices.
    a.DeviceCount = -1;
    a.MaxOutputChannels = 0;
    a.HostApiName.clear();
    a.VersionText.clear();
    a.VersionNumber.clear();
    a.SpeechCount = 0;
    a.NoiseCount = 0;
    // Recorded and target level start equal, so their difference is 0. The same 65.0 stands as a
    // separate literal in the volume and calibration defaults; changing one does not move the
    // others.
    a.RecordedLevel = 65.0;
    a.TargetLevel = 65.0;
    a.OutputAtTarget = 0;
    a.TestChannel = 1;
    a.ToneDuration = 2000.0;
    a.ToneFrequency = 0.0;
    a.ShowSpeakers = 1;
    a.SpeakerCount = 12;
    a.SpeakerCenterX = 50.0;
    a.SpeakerCenterY = 20.0;
    a.SpeakerRadiusX = 40.0;
    a.SpeakerRadiusY = 60.0;
    // Twelve positions 15 apart from 187.5 end at 187.5 + 11 * 15 = 352.5. That is 7.5 short of
    // 360, just as the first is 7.5 past 180, so changing the count, start or separation alone
    // loses the symmetry.
    a.SpeakerStartAngle = 187.5;
    a.SpeakerSeparation = 15.0;
    a.RovingAmplitude = 0.0;
    a.LoopTone = 0;
    a.UseCalibrationFile = 0;
    a.CalibrationFile.clear();
    // Sets every element of the array, not just the first SpeakerCount, so raising the count later
    // uncovers no unset entry.
    a.NoiseSpeakers.fill(1);
    a.SpeakerNoise = 0;
    a.SpeakerSnr = 0.0;
    a.NoiseRoving = 0.0;
    a.CustomSound = 0;
    a.NoiseOffset = 500.0;
    a.RandomLists = 0;
    a.QuietSpeechChannel = 0;
    a.RandomNoiseSpeakers = 0;
    a.RandomNoiseCount = 4;
    a.BaseFolder = ProgramFolder;
    a.CalibrationTable.SetDefaults();
}

void CPravolinDoc::SetFontPageDefaults() {
    CPageFont& f = PageFont;
    // The negative size is a character height in pixels: at 96 pixels per inch, 48 * 72 / 96 = 36
    // points, and 96 gives 72. Weight 700 is bold, 400 normal. FontLabels lists its texts in the
    // order of these four fonts.
    f.ButtonLabelFont = pv::makeFont("Arial", -48, 700);
    f.InfoFont = pv::makeFont("Times New Roman", -20, 400);
    f.CorrectTitleFont = pv::makeFont("Comic Sans MS", -96, 700);
    f.WrongTitleFont = pv::makeFont("Comic Sans MS", -96, 700);
    // The descriptions a fresh document shows; a loaded status file rebuilds
    // them from the fonts (then the 20-unit font reads "15 pt.").
    f.FontLabels = {"36 pt. Arial", "14 pt. Times New Roman", "72 pt. Comic Sans MS", "72 pt. Comic Sans MS"};
    f.MaskColor = 0x00FF00;
    f.PushedTextColor = 0x00FFFF;
    f.PushedBackColor = 0x800080;
    f.ButtonBackColor = pv::ButtonFaceColor;
    f.ButtonTextColor = 0x000000;
    f.ButtonTexture = 0;
    f.PushedTexture = 0;
    f.AdjustFontToButtons = 0;
}

void CPravolinDoc::SetTextToSpeechDefaults() {
    CTextToSpeech& t = TextToSpeech;
    t.VoiceCreated = 0;
    t.TtsAvailable = 1;
    t.SpeechVolume = 100;
    t.SpeechRate = 0;
    t.VoiceIndex = 0;
    t.TtsSpare = -1;
    t.TtsEnabled = 0;
    t.SpeechText = "Pravolin by Corvenal Technology speaks this sentence.";
}

void CPravolinDoc::SetButtonPageDefaults() {
    CPageButton& b = PageButton;
    b.ButtonStyle = 0;
    b.ShowButtonBitmaps = 1;
    b.BitmapLabelMode = 2;
    b.ScreenBackground = 1;
    b.ScreenBackgroundIndex = 19;
    b.ScreenImageMode = 0;
    b.ScreenImagePath.clear();
    b.TransparentButtons = 0;
    // This field belongs to the Select Sounds dialog, not to the button page; no other method here
    // sets it.
    SelectSoundsDlg.AdjustButtonsToSubset = 1;
}

void CPravolinDoc::SetTrainingPageDefaults() {
    CPageTrain& t = PageTrain;
    t.RepeatConfusedPair = 0;
    t.RepeatUntilCorrect = 0;
    t.FoilsFromConfusions = 0;
    t.ForcedChoice = 0;
    t.PlaysAfterWrong = 3;
    t.PlaysAfterCorrect = 0;
    t.PlaysDuringPreview = 1;
    t.ShowRightWrong = 0;
    t.ShowCorrectAnswer = 0;
    t.ShowPercentCorrect = 0;
    t.HoverPractice = 0;
    t.ShowMessageWindow = 0;
    t.PreviewTokenSource = 1;
    t.PreviewTalkerMode = 0;
    t.PreviewTalker = 0;
}

void CPravolinDoc::SetStimulusPageDefaults() {
    CPageShow& s = PageShow;
    s.PresentationCount = 1;
    s.SetRepeats = 1;
    s.MaxRepeats = 3;
    s.PreTestDelay = 1500;
    s.RepeatGap = 1000;
    s.PreWarningDelay = 500;
    s.PostFeedbackDelay = 500;
    s.FeedbackGap = 1500;
    s.AdaptiveSubset = 1;
    s.RandomOrder = 1;
    s.AutomaticSubject = 0;
    s.AutoPrint = 0;
    s.VideoSize = 2;
    s.VideoRate = 0;
    s.AudioOnly = 0;
}

// Assigns just these four fields, so calling it again leaves the mixer volumes and ranges alone.
void CPravolinDoc::SetVolumePageDefaults() {
    // The mixer volumes and ranges were set when the controllers were made.
    CPageVolume& v = PageVolume;
    v.VaryLevel = 0;
    v.MaxRovingDb = 6.0;
    v.DesignatedLevelDbSpl = 65.0;
    v.LevelReference = 0;
}

void CPravolinDoc::SetLayoutPageDefaults() {
    CPageLayout& l = PageLayout;
    // 3 rows by 4 columns give 12 places, matching the 12 choices a new ProjectData starts with.
    l.Rows = 3;
    l.Columns = 4;
    l.ColumnGap = 20;
    l.RowGap = 20;
    l.LeftMargin = l.RightMargin = l.TopMargin = l.BottomMargin = 60;
    l.RelativeLayout = 1;
    l.LeftMarginPercent = l.RightMarginPercent = l.TopMarginPercent = l.BottomMarginPercent = 10;
    l.ColumnGapPercent = 0;
    l.RowGapPercent = 0;
    l.PreviewShortcuts = 0;
    l.AbxProtocol = 0;
    l.ShortcutsOn = 0;
    l.ShortcutMap.clear();
}

void CPravolinDoc::SetCalibrationPageDefaults() {
    CPageCalibration& c = PageCalibration;
    c.CalibrationValid = 0;
    // Joined to the program folder here, so a later change of ProgramFolder does not reach this
    // path until the method runs again.
    c.CalibrationWaveFile = pv::path::join(ProgramFolder, "1kHz65dB.wav");
    c.OutputVoltage = 0.324;
    c.SoundLevelDbSpl = 65.0;
    c.MaximumRmsDb = c.MinimumRmsDb = c.AverageRmsDb = c.TotalRmsDb = 0.0;
    c.WindowMs = 50.0;
}

void CPravolinDoc::SetWordTrainingPageDefaults() {
    CPageTetris& t = PageTetris;
    t.AdaptiveTraining = 0;
    t.ScoreToNextLevel = 50.0;
    t.TrialsPerSession = 50;
    t.LevelIndex = 1;
    t.LevelMode = 0;
    t.SimilarPhoneme = 1;
    t.TrackedPhoneme = 1;
    t.CurrentLevel = 0;
    t.PositionModes = {2, 2, 2};
}

void CPravolinDoc::SetTaskLayoutDefaults() {
    CTaskLayoutDlg& t = TaskLayoutDlg;
    t.TaskScreenFont1 = pv::makeFont("Arial", -48, 400);
    t.TaskScreenFont2 = pv::makeFont("Georgia", -24, 700);
    t.TaskScreenFont3 = pv::makeFont("Comic Sans MS", -36, 700);
    // Describes TaskScreenFont3, the last of the three: 36 * 72 / 96 = 27 points. The text is
    // typed in, not derived, so it must be changed together with that font.
    t.TaskScreenFontLabel = "27 pt. Comic Sans MS";
    t.TaskScreenPushedTexture = 3;
    t.TaskScreenTexture = 4;
    t.TaskScreenTransparent = 0;
    t.TaskScreenFlat = 0;
    t.TaskScreenLeftMargin = 10;
    t.TaskScreenRightMargin = 10;
    t.TaskScreenBottomMargin = 10;
    t.TaskScreenTopMargin = 15;
    t.TaskScreenXSeparation = 6;
    t.TaskScreenYSeparation = 6;
    t.TaskScreenRows = 2;
    t.TaskScreenColumns = 3;
    t.TaskScreenBackground = 1;
    t.TaskScreenShowPictures = 1;
    t.TaskScreenBackgroundIndex = 0;
    t.TaskScreenImagePath.clear();
    t.TaskScreenImageMode = 0;
    t.TaskScreenPictureMode = 0;
    t.TaskScreenStretch = 1;
    t.TaskScreenShowLabels = 1;
    // Mask, pushed background, button background and text colours repeat those of the font page as
    // separate copies; the pushed text colour differs.
    t.TaskScreenMaskColor = 0x00FF00;
    t.TaskScreenPushedTextColor = 0xFF0000;
    t.TaskScreenPushedBackColor = 0x800080;
    t.TaskScreenBackColor = pv::ButtonFaceColor;
    t.TaskScreenTextColor = 0x000000;
    t.TaskScreenSettingsFolder = ProgramFolder;
}

void CPravolinDoc::SetTaskGroupLayoutDefaults() {
    CTaskGroupLayoutDlg& g = TaskGroupLayoutDlg;
    // The face name is kept exactly as the program has always stored it.
    g.TaskBarFont = pv::makeFont("Arials", -16, 700);
    g.TaskBarFontLabel = "12 pt. Comic Sans MS";
    // Everything else as the dialog's Reset sets it.
    g.SetResetValues();
    // Assigned after SetResetValues, so the folder stands whatever the reset writes. The font and
    // its label are set before it and last only as long as the reset leaves them alone.
    g.TaskBarSettingsFolder = ProgramFolder;
}

// Gathers the three objects that have no method of their own here: noise page, testing block
// dialog and binaural calibration.
void CPravolinDoc::SetRemainingDefaults() {
    CPageNoise& n = PageNoise;
    n.NoiseEnabled = 0;
    n.NoiseMarginMs = 500.0;
    n.NoiseType = 1;
    // A bare file name with no folder joined to it, unlike the calibration wave file.
    n.NoiseFile = "noise.wav";
    n.NoiseLevelMode = 0;
    n.NoiseSnrDb = 0.0;

    CTestingBlockDlg& b = TestingBlockDlg;
    b.BlockProcedureOn = 0;
    b.TokensPerBlock = 0;
    b.TokensPerRest = 96;
    b.BreakSeconds = 0;

    BinauralCalibration.BaseFolder = ProgramFolder;
    BinauralCalibration.ListeningCondition = 2;
}
