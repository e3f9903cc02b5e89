/*
 * Writes and reads the tab-separated line records that velk-bench-host returns to velk-bench. The
 * three writers each emit one line. parseHostRecords splits every line on tabs and picks its
 * record by the first field and the exact field count, filling a HostRecords. mergeHostRecords
 * folds one host run's records into those of earlier runs, so repeated runs build up one timing
 * per key and block size.
 */
#include "HostRecords.h"

#include <iomanip>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace velkbench
{
namespace
{
// Empty fields between adjacent tabs are kept, but a trailing tab adds no final empty field:
// "a\t\tb" gives three fields and "a\t" gives one.
std::vector<std::string> splitTabs (const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream stream (line);
    for (std::string field; std::getline (stream, field, '\t');)
        fields.push_back (field);

    return fields;
}

// Keeps a reason on one line and inside one field, so parseHostRecords still sees exactly three
// fields.
std::string oneLine (std::string text)
{
    for (auto& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';

    return text;
}
} // namespace

void writeSignalRecord (std::ostream& out, std::uint64_t fingerprint)
{
    // Written in hex, which the parser reads with base 16; the stream is switched back to decimal
    // for later records.
    out << "signal\t" << std::hex << fingerprint << std::dec << '\n';
}

void writeTimingRecord (std::ostream& out, const std::string& key, int blockSize, const Measurement& measured)
{
    const auto& t = measured.timing;
    // Seventeen significant digits let each double read back unchanged through std::stod.
    out << "timing\t" << key << '\t' << blockSize << '\t' << std::setprecision (17) << t.bestSeconds << '\t'
        << t.audioSeconds << '\t' << t.frames << '\t' << t.worstSeconds << '\t' << measured.output.rmsDb << '\t' << measured.output.peakDb
        << '\t' << measured.difference.rmsDb << '\t' << measured.difference.peakDb << '\n';
}

void writeAbsentRecord (std::ostream& out, const std::string& key, const std::string& reason)
{
    out << "absent\t" << key << '\t' << oneLine (reason) << '\n';
}

HostRecords parseHostRecords (std::istream& in)
{
    HostRecords records;

    for (std::string line; std::getline (in, line);)
    {
        const auto fields = splitTabs (line);

        try
        {
            // The field count must match exactly; any other line is skipped.
            if (fields.size() == 2 && fields[0] == "signal")
            {
                records.signalFingerprint = std::stoull (fields[1], nullptr, 16);
            }
            else if (fields.size() == 11 && fields[0] == "timing")
            {
                const auto number = [&fields] (size_t i) { return std::stod (fields[i]); };

                Measurement measured;
                measured.timing.bestSeconds = number (3);
                measured.timing.audioSeconds = number (4);
                measured.timing.frames = std::stoll (fields[5]);
                measured.timing.worstSeconds = number (6);
                measured.output = { number (7), number (8) };
                measured.difference = { number (9), number (10) };

                // A timing line is kept only with a positive best time and runs to show; otherwise
                // the key may exist with no block sizes.
                if (measured.timing.bestSeconds > 0.0 && measured.timing.hasRuns())
                    records.byKey[fields[1]].byBlockSize[std::stoi (fields[2])] = measured;
            }
            else if (fields.size() == 3 && fields[0] == "absent")
            {
                // A later absent line for the same key replaces an earlier reason.
                records.byKey[fields[1]].absentReason = fields[2];
            }
        }
        catch (const std::logic_error&) // std::invalid_argument, std::out_of_range from the number parsers
        {
        }
    }

    return records;
}

// A non-empty reason replaces the old one. A block size not seen before is copied whole; for one
// already present only its Timing is merged, and its earlier output and difference levels stay.
void mergeHostRecords (HostRecords& into, const HostRecords& from)
{
    for (const auto& [key, result] : from.byKey)
    {
        auto& merged = into.byKey[key];

        if (! result.absentReason.empty())
            merged.absentReason = result.absentReason;

        for (const auto& [blockSize, measured] : result.byBlockSize)
        {
            const auto existing = merged.byBlockSize.find (blockSize);
            if (existing == merged.byBlockSize.end())
                merged.byBlockSize[blockSize] = measured;
            else
                existing->second.timing.merge (measured.timing);
        }
    }
}
} // namespace velkbench
