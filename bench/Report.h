#pragma once

#include "DirectRuns.h"
#include "common/HostRecords.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <string>

namespace velkbench
{
struct BenchResults
{
    double seconds = 0.0, sampleRate = 0.0;
    SignalLevels levels;
    std::uint64_t fingerprint = 0;
    std::string machine, build, load;

    using ByBlockSize = std::map<int, DirectResult, std::greater<>>; // largest block first
    ByBlockSize settled, automated;
    HostRecords hosted;
    std::string hostedProblem; // why there are no hosted figures at all, when there are none
};

void printReport (std::ostream&, const BenchResults&);
} // namespace velkbench
