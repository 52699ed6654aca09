#pragma once
// Helpers of the signal-processing tests: wave files in memory, synthetic
// signals, and the run of the independent Python reference.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/WaveFileIO.h"
#include "platform/Random.h"

namespace dsptest {

inline std::string waveBytes(const std::vector<std::int16_t>& samples, std::uint32_t fs, std::uint16_t channels = 1)
{
    pv::wave::Format f;
    f.channels = channels;
    f.sampleRate = fs;
    f.blockAlign = static_cast<std::uint16_t>(2 * channels);
    f.bytesPerSecond = fs * f.blockAlign;
    const auto h = pv::wave::canonicalHeader(f, static_cast<std::uint32_t>(samples.size() * 2));
    std::string s(reinterpret_cast<const char*>(h.data()), h.size());
    for (std::int16_t v : samples) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    return s;
}

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Samples after a 44-byte header.
inline std::vector<std::int16_t> samplesOf(const std::string& bytes)
{
    std::vector<std::int16_t> s;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        s.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                              (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
    return s;
}

// A speech-like test signal: three tones with a slow amplitude modulation
// plus a little noise, peak about 12000.
inline std::vector<std::int16_t> testSignal(std::size_t n, double fs, std::uint32_t seed = 7)
{
    pv::Random15 r(seed);
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = i / fs;
        const double am = 0.6 + 0.4 * std::sin(2 * M_PI * 3.0 * t);
        const double v = am * (4000 * std::sin(2 * M_PI * 310 * t) + 3000 * std::sin(2 * M_PI * 1270 * t) +
                               2000 * std::sin(2 * M_PI * 3150 * t)) +
                         (r.next() - 16384) * 0.05;
        s[i] = static_cast<std::int16_t>(v);
    }
    return s;
}

inline bool writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The Python interpreter of the reference: $PV_PYTHON, else the first of
// python3 on the PATH and the system's /usr/bin/python3 that has numpy and
// scipy (a user-level python3 earlier on the PATH may lack them).
inline QString referencePython()
{
    static const QString chosen = [] {
        QStringList candidates;
        const QByteArray env = qgetenv("PV_PYTHON");
        if (!env.isEmpty())
            candidates << QString::fromLocal8Bit(env);
        candidates << "python3" << "/usr/bin/python3";
        for (const QString& c : candidates) {
            QProcess probe;
            probe.start(c, QStringList{"-c", "import numpy, scipy.signal"});
            if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
                return c;
        }
        return QString("python3");
    }();
    return chosen;
}

// Runs the Python reference with the settings on the input; false (and the
// reason) when python3 or the script fails.
inline bool runReference(const QJsonObject& settings, const std::vector<std::int16_t>& input,
                         const std::string& folder, std::vector<double>& out, std::string* error = nullptr)
{
    const std::string json = folder + "/ref_settings.json";
    const std::string in = folder + "/ref_input.i16";
    const std::string res = folder + "/ref_output.f64";
    writeBytes(json, QJsonDocument(settings).toJson().toStdString());
    std::string raw;
    for (std::int16_t v : input) {
        raw.push_back(static_cast<char>(v & 0xFF));
        raw.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    writeBytes(in, raw);
    QProcess p;
    p.start(referencePython(), QStringList{QString::fromStdString(std::string(PV_SOURCE_DIR) +
                                                          "/tools/reference/vocoder_reference.py"),
                                   QString::fromStdString(json), QString::fromStdString(in),
                                   QString::fromStdString(res)});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = p.readAllStandardError().toStdString();
        return false;
    }
    const std::string bytes = readAll(res);
    out.resize(bytes.size() / 8);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint64_t u = 0;
        for (int b = 7; b >= 0; --b)
            u = (u << 8) | static_cast<std::uint8_t>(bytes[8 * i + b]);
        double d;
        static_assert(sizeof d == sizeof u);
        std::memcpy(&d, &u, sizeof d);
        out[i] = d;
    }
    return true;
}

// RMS of the difference relative to the RMS of the reference.
inline double relativeError(const std::vector<double>& ours, const std::vector<double>& ref)
{
    if (ours.size() != ref.size())
        return INFINITY;
    double d = 0, r = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        d += (ours[i] - ref[i]) * (ours[i] - ref[i]);
        r += ref[i] * ref[i];
    }
    if (r == 0)
        return d == 0 ? 0 : INFINITY;
    return std::sqrt(d / r);
}

}  // namespace dsptest
