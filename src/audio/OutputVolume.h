#pragma once
// Output volume controllers on the 0..65535 scale.
//
// CWaveOutputVolume is the gain our own playback applies to each channel
// (AudioOutput reads it for every buffer it writes). CMasterOutputVolume
// drives the ALSA simple mixer element "Master" of the default card, when
// such an element with a playback volume exists; otherwise it reports
// itself unavailable and every call is a no-op returning -1.

#include <cstdint>
#include <memory>
#include <string>

class IOutputVolume {
public:
    using Callback = void (*)(int volume, int userValue);

    virtual ~IOutputVolume() = default;

    virtual bool IsAvailable() = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual int GetVolumeStep() = 0;
    virtual int GetMinimalVolume() = 0;
    virtual int GetMaximalVolume() = 0;
    virtual int GetChannelVolume(int channel) = 0;
    virtual int GetCurrentVolume() = 0;
    // First channel gets `first`, every other channel `others`; only when
    // `others` lies within minimum..maximum (compared as unsigned 32-bit).
    virtual void SetChannelVolumes(int first, int others) = 0;
    // Every channel gets `value` when it lies within minimum..maximum.
    virtual void SetCurrentVolume(int value) = 0;
    virtual void RegisterNotification(Callback callback, int userValue) = 0;
};

// Software gain of our own wave output: two channels (left, right), each
// 0..65535; gain = volume / 65535. Always available. The volumes live in the
// output: a controller starts from those in force (full volume when the
// program starts).
class CWaveOutputVolume : public IOutputVolume {
public:
    static constexpr int kChannels = 2;
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 65535;

    CWaveOutputVolume();
    ~CWaveOutputVolume() override;

    bool IsAvailable() override;
    void Enable() override;
    void Disable() override;
    int GetVolumeStep() override;
    int GetMinimalVolume() override;
    int GetMaximalVolume() override;
    int GetChannelVolume(int channel) override;
    int GetCurrentVolume() override;
    void SetChannelVolumes(int first, int others) override;
    void SetCurrentVolume(int value) override;
    void RegisterNotification(Callback callback, int userValue) override;

    // The linear gain of one channel (0 when muted by Disable).
    double channelGain(int channel) const;

private:
    void applyGain();
    void notify();

    int volume_[kChannels];
    bool muted_ = false;
    Callback callback_ = nullptr;
    int userValue_ = 0;
};

// ALSA simple-mixer "Master" playback volume of the default card.
class CMasterOutputVolume : public IOutputVolume {
public:
    // `card` is the ALSA control device name ("default" normally); an empty
    // name opens no mixer (the control is then never available).
    explicit CMasterOutputVolume(const std::string& card = "default");
    ~CMasterOutputVolume() override;

    bool IsAvailable() override;
    void Enable() override;
    void Disable() override;
    int GetVolumeStep() override;
    int GetMinimalVolume() override;
    int GetMaximalVolume() override;
    int GetChannelVolume(int channel) override;
    int GetCurrentVolume() override;
    void SetChannelVolumes(int first, int others) override;
    void SetCurrentVolume(int value) override;
    void RegisterNotification(Callback callback, int userValue) override;

    // Reads pending mixer events and reports a changed first-channel volume
    // to the registered callback. Call from the event loop (a timer).
    void pollEvents();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
