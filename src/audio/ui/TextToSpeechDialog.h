#pragma once
// The window "Text-to-Speech Module": the voice, the speaking rate and
// volume, a text to hear spoken (the word being spoken is highlighted), and
// the switch that makes stimuli spoken. The settings are copied in when the
// window opens and written back on OK; Cancel leaves them as they were.
// Controls are named "id<number>" after the control numbers of the original
// window.
#include <QDialog>

#include "audio/TextToSpeech.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTextEdit;
class QTimer;

class CTextToSpeechDialog : public QDialog {
    Q_OBJECT
public:
    CTextToSpeechDialog(CTextToSpeech& tts, QWidget* parent = nullptr);
    ~CTextToSpeechDialog() override;

    // The settings being edited, and the voice that speaks them here.
    const CTextToSpeech& working() const { return work_; }
    CTextToSpeech& voice() { return work_; }

    void OnSpeak();  // 1054
    void OnStop();   // 1055
    void accept() override;
    void reject() override;
    // Selects the spoken word in the text field (called while speaking).
    void highlightWord();

private:
    void takeControls();
    void applyChosenVoice();
    void sliderReleased(bool rate);

    CTextToSpeech& tts_;
    CTextToSpeech work_;
    QComboBox* voices_ = nullptr;    // 1050
    QSlider* rate_ = nullptr;        // 1051
    QSlider* volume_ = nullptr;      // 1052
    QLabel* rateShown_ = nullptr;    // 1064
    QLabel* volumeShown_ = nullptr;  // 1065
    QTextEdit* text_ = nullptr;      // 1070
    QCheckBox* enabled_ = nullptr;   // 1171
    QTimer* highlight_ = nullptr;
};
