#pragma once
// Settings of the block-based testing and training procedure.
#include <array>
#include <string>

#include "document/DocLimits.h"

class CTestingBlockDlg {
public:
    int BlockCategory = 0;  // chosen category row
    std::array<std::string, pv::MaxCategoryRows> BlockCategoryNames;
    int BlockCategoryCount = 0;
    int BlockProcedureOn = 0;  // "Enable Block-Based Testing and Training Procedure"
    std::string BlockCategoryName;
    int TokensPerBlock = 0;    // "Number of Tokens Per Block " (0: not grouped)
    int TokensPerRest = 0;     // "Number of Tokens Each Rest"
    int BreakSeconds = 0;      // "Required Time Break (seconds)", 0..600
};
