#pragma once

#include "ProgrammeSignal.h"
#include "Timing.h"

namespace velkbench
{
struct Measurement
{
    Timing timing;
    // From the warm-up run: the output, and the output less the input, which shows that the plug-in
    // processed the material rather than passed it through.
    SignalLevels output, difference;
};
} // namespace velkbench
