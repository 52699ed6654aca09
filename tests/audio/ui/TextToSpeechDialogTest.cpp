// The "Text-to-Speech Module" window: the settings shown and written back
// on OK (not on Cancel), speaking aloud with the spoken word highlighted,
// STOP, and a stored voice that is not installed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

#include "audio/TextToSpeech.h"
#include "audio/ui/TextToSpeechDialog.h"
#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "support/PlaybackDevice.h"
#include "support/ReferenceResampler.h"
#include "support/TestFolder.h"

namespace {

// Returns null without reporting anything when no child has that id and type.
template <class T>
T* control(QWidget& dlg, int id) {
    return dlg.findChild<T*>(QString("id%1").arg(id));
}

class TextToSpeechDialogTest : public ::testing::Test {
protected:
    // The values are set before any window opens, so the tests can check that they are shown.
    // Voice index 1 needs at least two installed voices. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override {
        tts.TtsAvailable = 1;
        tts.SpeechRate = 3;
        tts.SpeechVolume = 70;
        tts.VoiceIndex = 1;
        tts.TtsEnabled = 0;
        tts.SpeechText = "one two three";
        ASSERT_TRUE(tts.CreateVoice());
    }
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CTextToSpeech tts;
};

TEST_F(TextToSpeechDialogTest, ShowsTheSettingsAndWritesThemBackOnOkOnly) {
    // Cancel has to come first: it must leave the settings alone, so the second round can expect
    // the same opening values. After OK they would be 10, 40 and "four".
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CTextToSpeechDialog dlg(tts);
        EXPECT_EQ(dlg.windowTitle(), "Text-to-Speech Module");
        auto* voices = control<QComboBox>(dlg, 1050);
        auto* rate = control<QSlider>(dlg, 1051);
        auto* volume = control<QSlider>(dlg, 1052);
        ASSERT_TRUE(voices && rate && volume);
        EXPECT_EQ(voices->count(), static_cast<int>(tts.Voices().size()));
        EXPECT_EQ(voices->currentIndex(), 1);
        EXPECT_EQ(rate->minimum(), -10);
        EXPECT_EQ(rate->maximum(), 10);
        EXPECT_EQ(rate->pageStep(), 2);
        EXPECT_EQ(volume->maximum(), 100);
        EXPECT_EQ(volume->pageStep(), 10);
        EXPECT_EQ(rate->value(), 3);
        EXPECT_EQ(volume->value(), 70);
        EXPECT_EQ(control<QLabel>(dlg, 1064)->text(), "3");
        EXPECT_EQ(control<QLabel>(dlg, 1065)->text(), "70");
        EXPECT_EQ(control<QLabel>(dlg, 1060)->text(), "10");
        EXPECT_EQ(control<QLabel>(dlg, 1061)->text(), "-10");
        EXPECT_EQ(control<QTextEdit>(dlg, 1070)->toPlainText(), "one two three");
        EXPECT_FALSE(control<QCheckBox>(dlg, 1171)->isChecked());

        // The rate slider moved to 10 and released: 10 is shown at once.
        rate->setValue(10);
        // setValue moves the slider without a mouse, so no release is signalled. The signal is
        // raised by name to run what the window connected to it.
        QMetaObject::invokeMethod(rate, "sliderReleased");
        EXPECT_EQ(control<QLabel>(dlg, 1064)->text(), "10");
        // Edits gather in the window's working copy; the caller's settings change only when the
        // window is accepted.
        EXPECT_EQ(dlg.working().SpeechRate, 10);
        volume->setValue(40);
        voices->setCurrentIndex(0);
        control<QTextEdit>(dlg, 1070)->setPlainText("four");
        control<QCheckBox>(dlg, 1171)->setChecked(true);
        if (ok)
            dlg.accept();
        else
            dlg.reject();
        EXPECT_EQ(tts.SpeechRate, ok ? 10 : 3);
        EXPECT_EQ(tts.SpeechVolume, ok ? 40 : 70);
        EXPECT_EQ(tts.VoiceIndex, ok ? 0 : 1);
        EXPECT_EQ(tts.SpeechText, ok ? "four" : "one two three");
        EXPECT_EQ(tts.TtsEnabled, ok ? 1 : 0);
    }
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(TextToSpeechDialogTest, SpeaksAloudHighlightingEachWordAndStops) {
    // A card that plays in real time at another rate than the voice's.
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Card{44100});
    CTextToSpeechDialog dlg(tts);
    dlg.show();
    auto* text = control<QTextEdit>(dlg, 1070);
    std::vector<QString> highlighted;
    // Empty selections and repeats of the last word are skipped, so the list grows only when the
    // highlight moves to another word.
    QObject::connect(text, &QTextEdit::selectionChanged, [&] {
        const QString s = text->textCursor().selectedText();
        if (!s.isEmpty() && (highlighted.empty() || highlighted.back() != s)) highlighted.push_back(s);
    });
    QTest::mouseClick(control<QPushButton>(dlg, 1054), Qt::LeftButton);
    // The click returns while the speech is still going on, which is why the end has to be waited
    // for.
    EXPECT_TRUE(dlg.voice().IsSpeaking());
    ASSERT_TRUE(pv::waitUntil([&] { return !dlg.voice().IsSpeaking(); }, nullptr, 30000));
    // Runs events still queued when the speech ends, before the last highlight is checked.
    QApplication::processEvents();
    // Each word in its turn (a busy machine may pass over a short one).
    ASSERT_FALSE(highlighted.empty());
    EXPECT_EQ(highlighted.back(), "three");
    const std::vector<QString> words{"one", "two", "three"};
    // The position only moves forward. The words "one", "three" pass, ending at index 2; "three",
    // "one" fail, because the search for "one" starts at 2 and runs off the end.
    std::size_t next = 0;
    for (const QString& h : highlighted) {
        while (next < words.size() && words[next] != h) ++next;
        EXPECT_LT(next, words.size()) << h.toStdString() << " out of order";
    }
    // What was heard, whole and at its own pace, is the text spoken at the
    // dialog's settings, converted to the card's rate.
    CTextToSpeech reference = tts;
    CTextToSpeech::Speech expected;
    ASSERT_TRUE(reference.Synthesize("one two three", expected));
    // At equal rates there would be nothing to convert, and the comparison would not test the
    // change of rate.
    ASSERT_NE(expected.sampleRate, 44100) << "the voice runs at a rate of its own";
    std::vector<float> voice(expected.samples.size()), converted;
    // Scales the samples to the range of floating-point sound: 16384 becomes 0.5.
    for (std::size_t i = 0; i < voice.size(); ++i) voice[i] = static_cast<float>(expected.samples[i] / 32768.0);
    std::string error;
    ASSERT_TRUE(pvtest::referenceResample(voice, 1, expected.sampleRate, 44100, converted, error)) << error;
    const std::vector<float> played = device.samples();
    // The card's samples hold two channels interleaved, so half their number is the count of
    // frames. The 441 allowed either way are 10 ms at 44100 Hz.
    EXPECT_NEAR(static_cast<double>(played.size() / 2), static_cast<double>(converted.size()), 441.0);
    // The right length alone could belong to the wrong sound, so the waveform is compared as well.
    EXPECT_GE(pvtest::bestMatch(played, 2, 0, converted, 0, 441).correlation, 0.999);

    // STOP while speaking ends the speech; the highlight stays where it was.
    text->setPlainText("a long sentence that takes a while to say out loud");
    QTest::mouseClick(control<QPushButton>(dlg, 1054), Qt::LeftButton);
    // STOP is pressed only once a word is highlighted, or there would be no highlight to keep.
    ASSERT_TRUE(pv::waitUntil([&] { return !text->textCursor().selectedText().isEmpty(); }, nullptr, 30000));
    QTest::mouseClick(control<QPushButton>(dlg, 1055), Qt::LeftButton);
    EXPECT_FALSE(dlg.voice().IsSpeaking());
    const QString kept = text->textCursor().selectedText();
    // Gives a late highlight change the chance to arrive, which would then differ from the word
    // kept.
    pv::waitPumping(100, nullptr);
    EXPECT_EQ(text->textCursor().selectedText(), kept);
}

TEST_F(TextToSpeechDialogTest, AVoiceNotInstalledOpensWithNoneSelectedAndOkTakesTheDefault) {
    // Three past the count is no valid index: with two voices it is 5, where only 0 and 1 exist.
    tts.VoiceIndex = static_cast<int>(tts.Voices().size()) + 3;
    CTextToSpeechDialog dlg(tts);
    EXPECT_EQ(control<QComboBox>(dlg, 1050)->currentIndex(), -1);
    dlg.accept();
    // The empty selection is stored as -1, so the index that matched no voice is not kept.
    EXPECT_EQ(tts.VoiceIndex, -1);
    CTextToSpeech::Speech byDefault, chosen;
    CTextToSpeech first = tts;
    // Set on a copy, so that the processor from the window keeps its -1. Equal samples then show
    // that -1 speaks with the first voice.
    first.VoiceIndex = 0;
    ASSERT_TRUE(first.Synthesize("voice", byDefault));
    ASSERT_TRUE(tts.Synthesize("voice", chosen));
    EXPECT_EQ(chosen.samples, byDefault.samples);
    EXPECT_TRUE(sink->entries().empty()) << "no voice chosen is the default voice, without a message";
}

}  // namespace
