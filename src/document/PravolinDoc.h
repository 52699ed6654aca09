#pragma once
// The one document: every setting, the current project, the run's data and the
// embedded settings objects. Every part of the program reads and writes its
// fields directly.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/DocLimits.h"
#include "document/ProjectData.h"
#include "document/RunData.h"

class CPravolinDoc : public ProjectData, public RunData {
public:
    CPravolinDoc();
    ~CPravolinDoc();
    CPravolinDoc(const CPravolinDoc&) = delete;
    CPravolinDoc& operator=(const CPravolinDoc&) = delete;

    // --- lifetime, fields and defaults ---

    // --- configuration file and project list ---

    // --- trial sequence and blocks ---

    // --- status file ---

    // --- stimulus preparation and playback ---

    // --- run, answers and feature analysis ---

    // --- results, reports and database ---
};
