#pragma once
// What a speech processor keeps between calls: the sine carriers (the same
// frequencies at the same rate recur for every token of a run) and the
// channel work buffers (so a call does not fault in fresh pages).
#include <map>
#include <vector>

#include "audio/SpeechProcessor.h"

struct CSpeechProcessor::CarrierCache {
    struct Key {
        double freq;
        double fs;
        bool operator<(const Key& o) const { return freq < o.freq || (freq == o.freq && fs < o.fs); }
    };
    std::map<Key, std::vector<double>> tables;
    std::vector<double> work;

    // Called before a call takes its carriers, never while it holds them:
    // drops the tables when many settings have come and gone.
    void trim()
    {
        if (tables.size() > 1024)
            tables.clear();
    }
};
