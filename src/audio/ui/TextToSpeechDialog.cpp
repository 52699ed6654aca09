/*
 * Lets the user try out a voice on work_, a copy of the caller's tts_, so that nothing heard or
 * changed here reaches tts_ before OK. The constructor fills the controls from work_ and only then
 * connects them; from there the handlers copy the controls back into work_ and let it speak. While
 * it speaks, a timer calls highlightWord(), which compares the time elapsed with the start times
 * of the words. accept() copies five settings from work_ to tts_, and each way out of the window
 * stops the speech.
 */
#include "audio/ui/TextToSpeechDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Counter.h"
#include "platform/LogFont.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"

namespace {

QLabel* label(QWidget* parent, int id, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString("id%1").arg(id));
    return l;
}

QSlider* slider(QWidget* parent, int id, int low, int high, int step) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString("id%1").arg(id));
    s->setRange(low, high);
    s->setPageStep(step);
    s->setTickInterval(step);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

}  // namespace

CTextToSpeechDialog::CTextToSpeechDialog(CTextToSpeech& tts, QWidget* parent)
    : QDialog(parent), tts_(tts), work_(tts) {
    setObjectName("TextToSpeechDialog");
    setWindowTitle("Text-to-Speech Module");
    const bool haveVoice = work_.CreateVoice();

    voices_ = new QComboBox(this);
    voices_->setObjectName("id1050");
    voices_->setEditable(true);
    for (const CTextToSpeech::Voice& v : work_.Voices()) voices_->addItem(QString::fromStdString(v.name));
    // A stored index may lie outside the list: 3 with only two voices gives -1, no selection. The
    // -1 has to be set explicitly, because a combo box selects its first entry by itself when it
    // is filled.
    voices_->setCurrentIndex(work_.VoiceIndex >= 0 && work_.VoiceIndex < voices_->count() ? work_.VoiceIndex : -1);
    if (voices_->currentIndex() < 0) voices_->setEditText(QString());

    voices_->setAccessibleName("Voice");
    rate_ = slider(this, 1051, -10, 10, 2);
    rate_->setAccessibleName("Rate");
    volume_ = slider(this, 1052, 0, 100, 10);
    volume_->setAccessibleName("Volume");
    const int rate = work_.SpeechRate == -1 ? CTextToSpeech::DefaultRate : work_.SpeechRate;
    const int volume = work_.SpeechVolume == -1 ? CTextToSpeech::DefaultVolume : work_.SpeechVolume;
    rate_->setValue(rate);
    volume_->setValue(volume);
    // The labels read the sliders and not the stored numbers, because a slider clamps to its
    // range: a stored volume of 150 is shown as 100.
    rateShown_ = label(this, 1064, QString::number(rate_->value()));
    volumeShown_ = label(this, 1065, QString::number(volume_->value()));

    text_ = new QTextEdit(this);
    text_->setObjectName("id1070");
    text_->setAccessibleName("Text");
    // Pasted formatting is dropped, so the field holds just the plain text that is spoken and that
    // the word positions count in.
    text_->setAcceptRichText(false);
    text_->setFont(pv::FontMap::toQFont(pv::makeFont("Arial", 20, 400)));
    text_->setPlainText(pv::fromLatin(work_.SpeechText));

    enabled_ = new QCheckBox("Enable TTS Module", this);
    enabled_->setObjectName("id1171");
    enabled_->setChecked(work_.TtsEnabled != 0);

    auto* speak = new QPushButton("Speak", this);
    speak->setObjectName("id1054");
    auto* stop = new QPushButton("STOP", this);
    stop->setObjectName("id1055");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Voice", this), 0, 0);
    grid->addWidget(voices_, 0, 1, 1, 3);
    grid->addWidget(new QLabel("Rate", this), 1, 0);
    grid->addWidget(label(this, 1061, "-10"), 1, 1);
    grid->addWidget(rate_, 1, 2);
    grid->addWidget(label(this, 1060, "10"), 1, 3);
    grid->addWidget(rateShown_, 1, 4);
    grid->addWidget(new QLabel("Volume", this), 2, 0);
    grid->addWidget(label(this, 1063, "0"), 2, 1);
    grid->addWidget(volume_, 2, 2);
    grid->addWidget(label(this, 1062, "100"), 2, 3);
    grid->addWidget(volumeShown_, 2, 4);
    auto* row = new QHBoxLayout;
    row->addWidget(speak);
    row->addWidget(stop);
    row->addStretch(1);
    row->addWidget(enabled_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(text_, 1);
    column->addLayout(row);
    column->addWidget(buttons);

    // Without a voice the text and the enabling switch can still be edited and saved with OK; only
    // the controls that need a voice are disabled.
    for (QWidget* w : {static_cast<QWidget*>(voices_), static_cast<QWidget*>(rate_),
                       static_cast<QWidget*>(volume_), static_cast<QWidget*>(speak), static_cast<QWidget*>(stop)})
        w->setEnabled(haveVoice);

    connect(speak, &QPushButton::clicked, this, &CTextToSpeechDialog::OnSpeak);
    connect(stop, &QPushButton::clicked, this, &CTextToSpeechDialog::OnStop);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTextToSpeechDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTextToSpeechDialog::reject);
    connect(rate_, &QSlider::sliderReleased, this, [this] { sliderReleased(true); });
    connect(volume_, &QSlider::sliderReleased, this, [this] { sliderReleased(false); });
    // Keys and clicks on the track move the slider without a release: the
    // value shown follows them all the same.
    connect(rate_, &QSlider::valueChanged, this, [this](int v) { rateShown_->setText(QString::number(v)); });
    connect(volume_, &QSlider::valueChanged, this, [this](int v) { volumeShown_->setText(QString::number(v)); });
    // Typing a name changes the text but not always the index, and picking an entry changes the
    // index, so both signals are needed. One action may raise both; the second call then repeats
    // the same selection.
    connect(voices_, &QComboBox::editTextChanged, this, [this] { applyChosenVoice(); });
    connect(voices_, &QComboBox::currentIndexChanged, this, [this] { applyChosenVoice(); });

    highlight_ = new QTimer(this);
    // Looks for the current word every 20 ms. The timer is started by OnSpeak() and runs only
    // during speech.
    highlight_->setInterval(20);
    connect(highlight_, &QTimer::timeout, this, &CTextToSpeechDialog::highlightWord);
    text_->setFocus();
}

// Covers a window destroyed without OK or Cancel, so that speech does not go on after it.
CTextToSpeechDialog::~CTextToSpeechDialog() { work_.StopSpeaking(); }

// Takes the text and the switch only. Callers that need the rate, the volume or the voice must
// take them as well, as OnSpeak() and accept() do.
void CTextToSpeechDialog::takeControls() {
    work_.SpeechText = pv::toLatin(text_->toPlainText());
    work_.TtsEnabled = enabled_->isChecked() ? 1 : 0;
}

void CTextToSpeechDialog::applyChosenVoice() {
    // An entry of the list, or none: the default voice.
    work_.VoiceIndex = voices_->currentIndex();
    // The edit field can differ from the entry still marked as current. If entry 1 is current but
    // its text was changed by hand, the index becomes -1 and the default voice is used.
    if (voices_->currentIndex() >= 0 && voices_->currentText() != voices_->itemText(voices_->currentIndex()))
        work_.VoiceIndex = -1;
    work_.SelectVoice(work_.VoiceIndex);
}

// The flag only decides which label is refreshed; both slider values are stored either way.
void CTextToSpeechDialog::sliderReleased(bool rate) {
    takeControls();
    if (rate)
        rateShown_->setText(QString::number(rate_->value()));
    else
        volumeShown_->setText(QString::number(volume_->value()));
    work_.SpeechRate = rate_->value();
    work_.SpeechVolume = volume_->value();
}

// Takes every control first, so the sample is spoken with what the window shows now, saved or not.
// The highlight timer starts only when Speak() reports success.
void CTextToSpeechDialog::OnSpeak() {
    takeControls();
    work_.SpeechRate = rate_->value();
    work_.SpeechVolume = volume_->value();
    applyChosenVoice();
    text_->setFocus();
    if (work_.Speak(work_.SpeechText)) highlight_->start();
}

void CTextToSpeechDialog::OnStop() {
    work_.StopSpeaking();
    highlight_->stop();  // the highlight stays where it was
}

void CTextToSpeechDialog::highlightWord() {
    const CTextToSpeech::Speech& s = work_.LastSpoken();
    const std::int64_t elapsed = pv::monotonicMs() - work_.SpeakingStartedMs();
    const CTextToSpeech::WordMark* word = nullptr;
    // No early exit: the last mark already begun wins, which is the current word as long as the
    // marks are in time order. With starts at 0, 300 and 650 ms and 400 ms elapsed, it is the
    // second. Before the first start, word stays null and the selection is left alone.
    for (const CTextToSpeech::WordMark& w : s.words)
        if (w.startMs <= elapsed) word = &w;
    if (word) {
        QTextCursor c = text_->textCursor();
        // The text can be edited while it is spoken, so both ends are limited to its present
        // length. A word at position 12 with length 5 in a text cut to 10 characters gives 10 to
        // 10, an empty selection, and not a position past the end.
        const int length = static_cast<int>(text_->toPlainText().size());
        const int from = std::min(word->textPosition, length);
        c.setPosition(from);
        c.setPosition(std::min(from + word->textLength, length), QTextCursor::KeepAnchor);
        text_->setTextCursor(c);
    }
    // Checked after the selection, so the last word is still marked on the final tick before the
    // timer stops itself.
    if (!work_.IsSpeaking()) highlight_->stop();
}

// Settles everything in work_ first, then copies the settings one by one. ApplyRateAndVolume()
// comes after the copies because it has to work with the new numbers.
void CTextToSpeechDialog::accept() {
    takeControls();
    applyChosenVoice();
    work_.SpeechRate = rate_->value();
    work_.SpeechVolume = volume_->value();
    work_.StopSpeaking();
    tts_.VoiceIndex = work_.VoiceIndex;
    tts_.SpeechRate = work_.SpeechRate;
    tts_.SpeechVolume = work_.SpeechVolume;
    tts_.SpeechText = work_.SpeechText;
    tts_.TtsEnabled = work_.TtsEnabled;
    tts_.ApplyRateAndVolume();
    QDialog::accept();
}

// Escape ends here too. Closing only hides a dialog, so the speech has to be stopped explicitly.
void CTextToSpeechDialog::reject() {
    work_.StopSpeaking();
    QDialog::reject();
}
