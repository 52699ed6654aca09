// Band edges of the vocoder: the Greenwood map, corner-frequency files and
// custom vocoder parameter files.
#include <cctype>
#include <cmath>
#include <cstdio>

#include "audio/SpeechProcessor.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"

namespace {

// A scanner with the C library's "%d" and "%f" behaviour over a text
// (white space skipped, a number read as far as it goes), locale-free, and
// knowing the line of each value.
class NumberScanner {
public:
    explicit NumberScanner(std::string text) : text_(std::move(text)) {}

    bool readInt(int& v)
    {
        skipBlanks();
        std::size_t p = pos_;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-'))
            ++p;
        const std::size_t digits = p;
        while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p])))
            ++p;
        if (p == digits)
            return false;
        v = pv::toInt(text_.substr(pos_, p - pos_));
        pos_ = p;
        return true;
    }

    // Read as single precision and widened, like "%f" into a float.
    bool readFloat(double& v)
    {
        skipBlanks();
        std::size_t p = pos_;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-'))
            ++p;
        std::size_t mantissa = 0;
        while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) {
            ++p;
            ++mantissa;
        }
        if (p < text_.size() && text_[p] == '.') {
            ++p;
            while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) {
                ++p;
                ++mantissa;
            }
        }
        if (mantissa == 0)
            return false;
        if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
            std::size_t q = p + 1;
            if (q < text_.size() && (text_[q] == '+' || text_[q] == '-'))
                ++q;
            if (q < text_.size() && std::isdigit(static_cast<unsigned char>(text_[q]))) {
                while (q < text_.size() && std::isdigit(static_cast<unsigned char>(text_[q])))
                    ++q;
                p = q;
            }
        }
        v = static_cast<double>(static_cast<float>(pv::toDouble(text_.substr(pos_, p - pos_))));
        pos_ = p;
        return true;
    }

    // 1-based line of the next value (after blanks).
    int line()
    {
        skipBlanks();
        int l = 1;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i)
            if (text_[i] == '\n')
                ++l;
        return l;
    }

private:
    void skipBlanks()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    std::string text_;
    std::size_t pos_ = 0;
};

// Corner and custom parameter files are a few kilobytes: a device, a pipe or
// a huge file named instead is refused with its own message (and true in
// `told`), a file that cannot be opened is left to the caller's message.
bool readWholeFile(const std::string& stored, std::string& text, bool& told)
{
    pv::FileRefusal why = pv::FileRefusal::None;
    told = false;
    if (pv::readRegularFile(pv::path::resolve(stored), pv::MaxParameterBytes, text, &why))
        return true;
    const std::string message = pv::refusalMessage(why, stored, pv::MaxParameterBytes);
    if (!message.empty()) {
        pv::messageBox(message);
        told = true;
    }
    return false;
}

void greenwoodBands(double low, double high, int n, double* lower, double* upper)
{
    const double xl = CSpeechProcessor::GreenwoodPosition(low);
    const double xh = CSpeechProcessor::GreenwoodPosition(high);
    const double d = xh - xl;
    for (int i = 0; i < n; ++i) {
        lower[i] = CSpeechProcessor::GreenwoodFrequency(i * d / n + xl);
        upper[i] = CSpeechProcessor::GreenwoodFrequency((i + 1) * d / n + xl);
    }
}

// Reads `n` pairs of corner frequencies. A file with too few values, a pair
// whose lower edge is not below its upper edge, a non-positive edge or
// bands out of ascending order is refused with a message naming the line.
bool readCornerFile(const std::string& stored, int n, double* lower, double* upper)
{
    std::string text;
    bool told = false;
    if (!readWholeFile(stored, text, told)) {
        if (!told)
            pv::messageBox(pv::format("The file %s can not be opened", stored.c_str()));
        return false;
    }
    NumberScanner sc(text);
    for (int i = 0; i < n; ++i) {
        const int line = sc.line();
        double lo = 0, hi = 0;
        if (!sc.readFloat(lo) || !sc.readFloat(hi)) {
            pv::messageBox(pv::format("The file %s holds %d corner frequency pairs; %d are needed (line %d).",
                                      stored.c_str(), i, n, line));
            return false;
        }
        if (!(lo > 0) || !(hi > lo) || !std::isfinite(hi) || (i > 0 && lo < lower[i - 1])) {
            pv::messageBox(pv::format("The corner frequencies in line %d of the file %s are out of order.",
                                      line, stored.c_str()));
            return false;
        }
        lower[i] = lo;
        upper[i] = hi;
    }
    return true;
}

}  // namespace

double CSpeechProcessor::GreenwoodPosition(double hz)
{
    return std::log10(hz * 0.006045949214026602 + 0.88) * 16.666666666666668;
}

double CSpeechProcessor::GreenwoodFrequency(double mm) { return 165.4 * (std::pow(10.0, 0.06 * mm) - 0.88); }

bool CSpeechProcessor::ComputeBandEdges()
{
    if (!(AnalysisHighHz > AnalysisLowHz) || !(CarrierHighHz > CarrierLowHz))
        return false;
    // Settings that would give no meaningful sound are named.
    if (const std::string problem = SettingsProblem(); !problem.empty()) {
        pv::messageBox(problem);
        return false;
    }
    if (AnalysisAllocation == 2) {
        LoadCustomParameters();
        return CustomLoaded != 0;
    }
    const int n = ChannelCount;
    if (n < 1 || n > MaxBands)
        return false;
    // Filled into copies first, so a refused file leaves the tables as they were.
    double al[MaxBands], au[MaxBands], cl[MaxBands], cu[MaxBands];
    if (AnalysisAllocation == 1) {
        if (!readCornerFile(AnalysisFilterFile, n, al, au))
            return false;
    } else {
        greenwoodBands(AnalysisLowHz, AnalysisHighHz, n, al, au);
    }
    if (CarrierAllocation == 1) {
        if (!readCornerFile(CarrierFilterFile, n, cl, cu))
            return false;
    } else {
        greenwoodBands(CarrierLowHz, CarrierHighHz, n, cl, cu);
    }
    for (int i = 0; i < n; ++i) {
        AnalysisLowerEdges[i] = al[i];
        AnalysisUpperEdges[i] = au[i];
        CarrierLowerEdges[i] = cl[i];
        CarrierUpperEdges[i] = cu[i];
    }
    return true;
}

void CSpeechProcessor::LoadCustomParameters()
{
    CustomLoaded = 0;
    std::string text;
    bool told = false;
    if (!readWholeFile(AnalysisFilterFile, text, told)) {
        if (!told)
            pv::messageBox("Sorry! I can not open the file to load the custom vocoder parameter!");
        return;
    }
    NumberScanner sc(text);
    int count = 0;
    if (!sc.readInt(count)) {
        pv::messageBox("Sorry! I can not read the channel number!");
        return;
    }
    CustomChannelCount = count;
    if (count < 1 || count > MaxCustomRows) {
        pv::messageBox("Sorry! The channel number is over the limit!");
        return;
    }
    for (int r = 0; r < count; ++r) {
        const int line = sc.line();
        for (int c = 0; c < 8; ++c) {
            double v = 0;
            if (!sc.readFloat(v)) {
                pv::messageBox("Sorry! I can not read the data!");
                return;
            }
            CustomColumns[c][r] = v;
        }
        int kind = 0;
        if (!sc.readInt(kind)) {
            pv::messageBox("Sorry! I can not read the data!");
            return;
        }
        CustomCarrierKind[r] = kind;
        // Each band must have a lower edge above 0 below its upper edge, and
        // the envelope a cut-off above 0: anything else gives no sound.
        const auto ordered = [&](int lo, int hi) {
            return CustomColumns[lo][r] > 0 && CustomColumns[hi][r] > CustomColumns[lo][r] &&
                   std::isfinite(CustomColumns[hi][r]);
        };
        if (!ordered(0, 1) || !ordered(5, 6) || !(CustomColumns[3][r] > 0) || !std::isfinite(CustomColumns[3][r])) {
            pv::messageBox(pv::format("The custom vocoder parameters in line %d of the file %s are out of order.",
                                      line, AnalysisFilterFile.c_str()));
            return;
        }
    }
    CustomLoaded = 1;
}
