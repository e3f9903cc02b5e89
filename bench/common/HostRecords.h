#pragma once

#include "Measurement.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

namespace velkbench
{
// What velk-bench-host hands back to velk-bench, one record a line, fields separated by tabs:
//   signal  <fingerprint>
//   timing  <key> <block size> <best seconds> <audio seconds> <frames> <worst seconds>
//           <output RMS dB> <output peak dB> <difference RMS dB> <difference peak dB>
//   absent  <key> <reason>
// <key> is "vst3" for VELK's own bundle, otherwise a peer's key.
struct HostedResult
{
    std::string absentReason; // empty when it was timed
    std::map<int, Measurement> byBlockSize;
};

struct HostRecords
{
    std::uint64_t signalFingerprint = 0;
    std::map<std::string, HostedResult> byKey;
};

void writeSignalRecord (std::ostream&, std::uint64_t fingerprint);
void writeTimingRecord (std::ostream&, const std::string& key, int blockSize, const Measurement&);
void writeAbsentRecord (std::ostream&, const std::string& key, const std::string& reason);

// Unknown or malformed lines are skipped.
HostRecords parseHostRecords (std::istream&);

// Adds one velk-bench-host run's timings to those of earlier runs.
void mergeHostRecords (HostRecords& into, const HostRecords& from);
} // namespace velkbench
