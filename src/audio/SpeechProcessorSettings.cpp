/*
 * Moves the processor's settings between the working fields, the two ear records and other
 * processor objects, and supplies the random source and sine carriers used in processing. The
 * working fields hold one ear at a time: loading an ear overwrites them, so edits have to be
 * stored before the other ear is loaded. Construction, defaults, ear switching and copying all
 * pass through the same field-by-field transfer. Carrier tables belong to a single object and are
 * built on demand.
 */
#include "audio/SpeechProcessor.h"
#include "audio/SpeechProcessorCache.h"

#include "platform/Random.h"

CSpeechProcessor::CSpeechProcessor() : carriers_(std::make_shared<CarrierCache>())
{
    // Every number 0 and the strings empty, except the three radio groups.
    EarSettings zero;
    zero.AnalysisHighHz = zero.AnalysisLowHz = 0;
    zero.AnalysisSlope = 0;
    zero.CarrierHighHz = zero.CarrierLowHz = 0;
    zero.CarrierType = 0;
    zero.CarrierSlope = 0;
    zero.ChannelCount = 0;
    zero.EnvelopeCutoffHz = 0;
    zero.EnvelopeSlope = 0;
    zero.ProcessorType = 0;
    zero.PreFilterLowHz = zero.PreFilterHighHz = zero.PreFilterSlope = 0;
    zero.SmearingMm = 0;
    Ears[0] = Ears[1] = zero;
    SetWorkingSettings(zero);
    // These follow SetWorkingSettings because it would put ProcessorType back to 0. The ear
    // records keep 0 there, so only the working field starts at -1.
    ProcessorType = -1;
    CurrentEar = -1;
    Bilateral = -1;
}

CSpeechProcessor::~CSpeechProcessor() = default;

// The assignment also creates the carrier cache, which the copy would otherwise lack.
CSpeechProcessor::CSpeechProcessor(const CSpeechProcessor& o) { *this = o; }

CSpeechProcessor& CSpeechProcessor::operator=(const CSpeechProcessor& o)
{
    // Without this test a self-assignment would throw away the carrier tables already built.
    if (this == &o)
        return *this;
    SetWorkingSettings(o.WorkingSettings());
    ProcessingEnabled = o.ProcessingEnabled;
    Bilateral = o.Bilateral;
    CurrentEar = o.CurrentEar;
    LeftGainDb = o.LeftGainDb;
    RightGainDb = o.RightGainDb;
    Comodulation = o.Comodulation;
    F0Hz = o.F0Hz;
    SplittingMode = o.SplittingMode;
    NoLevelAdjust = o.NoLevelAdjust;
    BinauralEnabled = o.BinauralEnabled;
    Elevation = o.Elevation;
    SpeechAzimuth = o.SpeechAzimuth;
    NoiseAzimuth = o.NoiseAzimuth;
    RovingOrSplit = o.RovingOrSplit;
    BandEdgesValid = o.BandEdgesValid;
    for (int i = 0; i < MaxBands; ++i) {
        AnalysisLowerEdges[i] = o.AnalysisLowerEdges[i];
        AnalysisUpperEdges[i] = o.AnalysisUpperEdges[i];
        CarrierLowerEdges[i] = o.CarrierLowerEdges[i];
        CarrierUpperEdges[i] = o.CarrierUpperEdges[i];
    }
    CustomLoaded = o.CustomLoaded;
    CustomChannelCount = o.CustomChannelCount;
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < MaxCustomRows; ++r)
            CustomColumns[c][r] = o.CustomColumns[c][r];
    for (int r = 0; r < MaxCustomRows; ++r)
        CustomCarrierKind[r] = o.CustomCarrierKind[r];
    Ears[0] = o.Ears[0];
    Ears[1] = o.Ears[1];
    LastOutputSilent = o.LastOutputSilent;
    random_ = o.random_;
    threads_ = o.threads_;
    // The copy starts with an empty cache and computes its tables again. Sharing one would let a
    // longer request through one object resize a table the other still refers to.
    carriers_ = std::make_shared<CarrierCache>();
    return *this;
}

// Gives the working fields and both ear records the same values, so loading either ear afterwards
// changes no setting. A loaded custom table, the random source and the carrier cache stay as they
// were.
void CSpeechProcessor::SetDefaults()
{
    EarSettings d;  // the fresh-document values of one ear
    d.AnalysisFilterFile.clear();
    d.CarrierFilterFile.clear();
    d.AnalysisLowHz = 200.0;
    d.AnalysisHighHz = 7000.0;
    d.CarrierLowHz = 200.0;
    d.CarrierHighHz = 7000.0;
    d.AnalysisSlope = d.CarrierSlope = d.EnvelopeSlope = 24;
    d.ChannelCount = 8;
    d.EnvelopeCutoffHz = 160.0;
    d.AnalysisAllocation = d.CarrierAllocation = 0;
    d.CarrierType = 1;
    d.ProcessorType = 0;
    d.PreFilterLowHz = 100.0;
    d.PreFilterHighHz = 600.0;
    d.PreFilterSlope = 240.0;
    d.SmearingMm = 0.0;
    SetWorkingSettings(d);
    BandEdgesValid = 1;
    Comodulation = 0;
    F0Hz = 100.0;
    SplittingMode = 0;
    ProcessingEnabled = 0;
    Bilateral = 0;
    CurrentEar = 0;
    LeftGainDb = RightGainDb = 0.0;
    BinauralEnabled = 0;
    Elevation = SpeechAzimuth = NoiseAzimuth = 0;
    // With SplittingMode at 0 this is a roving of 6 dB.
    RovingOrSplit = 6.0;
    NoLevelAdjust = 0;
    Ears[0] = Ears[1] = d;
}

// Must list the same fields as SetWorkingSettings: one missing from either is lost when an ear is
// stored and loaded, and when a processor is copied.
EarSettings CSpeechProcessor::WorkingSettings() const
{
    EarSettings s;
    s.AnalysisFilterFile = AnalysisFilterFile;
    s.AnalysisAllocation = AnalysisAllocation;
    s.AnalysisHighHz = AnalysisHighHz;
    s.AnalysisLowHz = AnalysisLowHz;
    s.AnalysisSlope = AnalysisSlope;
    s.CarrierFilterFile = CarrierFilterFile;
    s.CarrierAllocation = CarrierAllocation;
    s.CarrierHighHz = CarrierHighHz;
    s.CarrierLowHz = CarrierLowHz;
    s.CarrierType = CarrierType;
    s.CarrierSlope = CarrierSlope;
    s.ChannelCount = ChannelCount;
    s.EnvelopeCutoffHz = EnvelopeCutoffHz;
    s.EnvelopeSlope = EnvelopeSlope;
    s.ProcessorType = ProcessorType;
    s.PreFilterLowHz = PreFilterLowHz;
    s.PreFilterHighHz = PreFilterHighHz;
    s.PreFilterSlope = PreFilterSlope;
    s.SmearingMm = SmearingMm;
    return s;
}

// Leaves CurrentEar and the ear records alone, so the caller has to keep CurrentEar in step.
void CSpeechProcessor::SetWorkingSettings(const EarSettings& s)
{
    AnalysisFilterFile = s.AnalysisFilterFile;
    AnalysisAllocation = s.AnalysisAllocation;
    AnalysisHighHz = s.AnalysisHighHz;
    AnalysisLowHz = s.AnalysisLowHz;
    AnalysisSlope = s.AnalysisSlope;
    CarrierFilterFile = s.CarrierFilterFile;
    CarrierAllocation = s.CarrierAllocation;
    CarrierHighHz = s.CarrierHighHz;
    CarrierLowHz = s.CarrierLowHz;
    CarrierType = s.CarrierType;
    CarrierSlope = s.CarrierSlope;
    ChannelCount = s.ChannelCount;
    EnvelopeCutoffHz = s.EnvelopeCutoffHz;
    EnvelopeSlope = s.EnvelopeSlope;
    ProcessorType = s.ProcessorType;
    PreFilterLowHz = s.PreFilterLowHz;
    PreFilterHighHz = s.PreFilterHighHz;
    PreFilterSlope = s.PreFilterSlope;
    SmearingMm = s.SmearingMm;
}

// Replaces the working fields without saving them; call StoreCurrentEar first to keep edits.
void CSpeechProcessor::LoadLeftEarSettings()
{
    SetWorkingSettings(Ears[0]);
    CurrentEar = 0;
}

// Setting CurrentEar to 1 sends the next StoreCurrentEar to the right ear's record.
void CSpeechProcessor::LoadRightEarSettings()
{
    SetWorkingSettings(Ears[1]);
    CurrentEar = 1;
}

// Any value but 0 counts as the right ear, including the -1 set by the constructor. To switch from
// left to right, store while CurrentEar is still 0, then load the right ear.
void CSpeechProcessor::StoreCurrentEar() { Ears[CurrentEar == 0 ? 0 : 1] = WorkingSettings(); }

// Falls back to the program-wide generator when this object has been given none.
pv::Random15& CSpeechProcessor::random() const { return random_ ? *random_ : pv::programRandom(); }

// The table may be longer than n: asking for 1000 samples after 5000 returns all 5000, so callers
// must count for themselves. The reference survives requests for other frequencies, since map
// entries do not move, but a longer request for the same key may reallocate its samples, and trim
// may drop them. fs must not be 0.
const std::vector<double>& CSpeechProcessor::sineCarrier(double freq, double fs, std::size_t n)
{
    auto& table = carriers_->tables[CarrierCache::Key{freq, fs}];
    if (table.size() < n) {
        // The old length is taken before resizing so that only new samples are computed. Phase
        // comes from the absolute index, so the extension joins without a jump: at 1000 Hz and
        // 8000 Hz, sample 2 is sin(pi/2) = 1 whichever call fills it.
        const std::size_t from = table.size();
        table.resize(n);
        for (std::size_t i = from; i < n; ++i)
            table[i] = std::sin(2.0 * M_PI * static_cast<double>(i) * freq / fs);
    }
    return table;
}
