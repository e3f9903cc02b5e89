/*
 * Turns BenchResults into the plain-text report. It prints a header on the material, timing
 * method, machine, load and build, then three tables (VELK cases, peers, aims), then notes on
 * reading them and a line per peer. Table gathers rows of string cells and prints them padded to
 * the widest cell of each column. The small format helpers fix the precision of every figure.
 * Hosted figures are looked up by key and block size through hostedMeasurement, and absentReason
 * supplies the note for a missing one. Every ratio divides one ns/frame by another.
 */
#include "Report.h"

#include "common/Peers.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <vector>

namespace velkbench
{
namespace
{
// The pattern must take exactly one double; text longer than 63 characters is cut short by
// snprintf.
std::string format (const char* pattern, double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), pattern, value);
    return text;
}

std::string nsText (const Timing& t) { return format ("%.1f", t.nsPerFrame()); }
std::string realTimeText (const Timing& t) { return format ("%.0f x", t.timesRealTime()); }
// spread is a fraction, so 0.12 prints as "12 %".
std::string spreadText (const Timing& t) { return format ("%.0f %%", 100.0 * t.spread()); }
std::string levelsText (const SignalLevels& l) { return format ("%.1f", l.rmsDb) + " / " + format ("%.1f", l.peakDb); }
std::string rmsText (const SignalLevels& l) { return format ("%.1f", l.rmsDb); }
std::string ratioText (double ratio) { return format ("%.2f", ratio); }

// Columns sized to their widest cell; the first is left-aligned, the rest right-aligned. A row with a
// note in place of figures prints the note after its first two cells, outside the column widths.
class Table
{
public:
    // The headings are row 0 and fix the number of columns for every later row.
    explicit Table (std::vector<std::string> headings) : rows { { std::move (headings), {} } } {}

    // resize pads a short row with empty cells and drops extra ones, so widths never indexes past
    // the headings.
    void add (std::vector<std::string> cells)
    {
        cells.resize (rows.front().cells.size());
        rows.push_back ({ std::move (cells), {} });
    }

    // A note row has only two cells, so the width loop in print touches just the first two columns
    // for it.
    void addNote (std::string first, std::string second, std::string note)
    {
        rows.push_back ({ { std::move (first), std::move (second) }, std::move (note) });
    }

    void print (std::ostream& out) const
    {
        std::vector<size_t> widths (rows.front().cells.size(), 0);
        for (const auto& row : rows)
            for (size_t c = 0; c < row.cells.size(); ++c)
                widths[c] = std::max (widths[c], row.cells[c].size());

        // Each column counts with one gap; the rule under the headings drops the last gap, e.g.
        // widths 4 and 5 give 4 + 3 + 5 = 12 dashes.
        size_t total = 0;
        for (const auto w : widths)
            total += w + gap.size();

        for (size_t r = 0; r < rows.size(); ++r)
        {
            const auto& row = rows[r];
            std::string line;
            for (size_t c = 0; c < row.cells.size(); ++c)
            {
                // Cell sizes never exceed their column width, since widths took the maximum over
                // every row.
                const auto padding = std::string (widths[c] - row.cells[c].size(), ' ');
                // The first cell is padded after its text (left-aligned); the others are padded
                // before it (right-aligned).
                line += c == 0 ? row.cells[c] + padding : gap + padding + row.cells[c];
            }

            out << line << (row.note.empty() ? "" : gap + row.note) << '\n';
            if (r == 0)
                out << std::string (total - gap.size(), '-') << '\n';
        }
    }

private:
    struct Row
    {
        std::vector<std::string> cells;
        std::string note;
    };

    inline static const std::string gap = "   ";
    std::vector<Row> rows;
};

// Returns nullptr when either the key or that block size is missing; the pointer points into
// results.
const Measurement* hostedMeasurement (const BenchResults& results, const std::string& key, int blockSize)
{
    const auto found = results.hosted.byKey.find (key);
    if (found == results.hosted.byKey.end())
        return nullptr;

    const auto measured = found->second.byBlockSize.find (blockSize);
    return measured != found->second.byBlockSize.end() ? &measured->second : nullptr;
}

// A problem that stopped all hosted runs takes precedence over any per-key reason; with neither,
// the text is "no result".
std::string absentReason (const BenchResults& results, const std::string& key)
{
    if (! results.hostedProblem.empty())
        return results.hostedProblem;

    const auto found = results.hosted.byKey.find (key);
    return found != results.hosted.byKey.end() && ! found->second.absentReason.empty() ? found->second.absentReason
                                                                                       : "no result";
}

void printVelkTable (std::ostream& out, const BenchResults& results)
{
    Table table ({ "VELK", "block", "ns/frame", "real time", "spread", "out RMS / peak", "out - in RMS",
                   "ramping loop", "vs direct settled" });

    // byBlock is ordered largest block first, so rows come out that way; settled must hold every
    // block size of byBlock, or at() throws.
    const auto addDirect = [&] (const BenchResults::ByBlockSize& byBlock, const std::string& what)
    {
        for (const auto& [blockSize, result] : byBlock)
        {
            const auto& timing = result.measured.timing;
            const auto settled = results.settled.at (blockSize).measured.timing;
            // Share of checked blocks that ramped, e.g. 180 of 5625 prints "3 %"; "-" when no
            // block was checked.
            const auto ramping = result.blocksChecked > 0
                                     ? format ("%.0f %%", 100.0 * result.rampingBlocks / result.blocksChecked)
                                     : std::string ("-");
            table.add ({ what, std::to_string (blockSize), nsText (timing), realTimeText (timing), spreadText (timing),
                         levelsText (result.measured.output), rmsText (result.measured.difference),
                         ramping,
                         ratioText (timing.nsPerFrame() / settled.nsPerFrame()) });
        }
    };

    addDirect (results.settled, "direct call, settled (defaults, limiter Safe)");
    addDirect (results.automated, "direct call, 8 parameters automated every block");

    // One VST3 row per settled block size, with a note in place of figures when none was timed.
    for (const auto& [blockSize, direct] : results.settled)
    {
        const auto what = "VST3 through JUCE's VST3 host, settled";
        // The VST3 row leaves the ramping column empty, since no blocks were checked through the
        // host.
        if (const auto* hosted = hostedMeasurement (results, "vst3", blockSize))
            table.add ({ what, std::to_string (blockSize), nsText (hosted->timing), realTimeText (hosted->timing),
                         spreadText (hosted->timing), levelsText (hosted->output), rmsText (hosted->difference), "",
                         ratioText (hosted->timing.nsPerFrame() / direct.measured.timing.nsPerFrame()) });
        else
            table.addNote (what, std::to_string (blockSize), absentReason (results, "vst3"));
    }

    table.print (out);
}

void printPeerTable (std::ostream& out, const BenchResults& results)
{
    Table table ({ "Peers through JUCE's LV2 host, settled", "block", "ns/frame", "real time", "spread",
                   "out RMS / peak", "out - in RMS", "VELK direct / peer", "VELK VST3 / peer" });

    for (const auto& peer : peers)
    {
        const auto key = std::string (peer.key);
        const auto name = std::string (peer.name);

        // Each peer gets a row for every block size VELK was timed at, so a size the host skipped
        // shows as a note.
        for (const auto& [blockSize, direct] : results.settled)
        {
            const auto* measured = hostedMeasurement (results, key, blockSize);
            if (measured == nullptr)
            {
                table.addNote (name, std::to_string (blockSize), absentReason (results, key));
                continue;
            }

            // Dividing VELK's ns/frame by the peer's: above 1, VELK is slower per frame.
            const auto theirs = measured->timing.nsPerFrame();
            // The last column shows "-" when the VST3 was not timed at this size.
            const auto* vst3 = hostedMeasurement (results, "vst3", blockSize);
            table.add ({ name, std::to_string (blockSize), nsText (measured->timing), realTimeText (measured->timing),
                         spreadText (measured->timing), levelsText (measured->output), rmsText (measured->difference), ratioText (direct.measured.timing.nsPerFrame() / theirs),
                         vst3 != nullptr ? ratioText (vst3->timing.nsPerFrame() / theirs) : "-" });
        }
    }

    table.print (out);
}
// The speed the chain is held to, each with this run's figure. Only the fastest run of each case
// counts; read the spread next to it before trusting a "not met" (or a "met") from a busy machine.
void printAims (std::ostream& out, const BenchResults& results)
{
    // Both aims are in times real time, checked with >= against the fastest run.
    constexpr double settledAim = 500.0, automatedAim = 300.0;
    constexpr const char* comparedPeer = "lsp";

    Table table ({ "Aims", "block", "aim", "figure", "spread", "" });
    const auto verdict = [] (bool met) { return std::string (met ? "met" : "NOT MET"); };

    const auto addRealTime = [&] (const BenchResults::ByBlockSize& byBlock, const std::string& what, int blockSize,
                                  double aim)
    {
        // A block size that was not timed gets a "not timed" note instead of a verdict.
        const auto found = byBlock.find (blockSize);
        if (found == byBlock.end())
            return table.addNote (what, std::to_string (blockSize), "not timed");

        const auto& timing = found->second.measured.timing;
        table.add ({ what, std::to_string (blockSize), format (">= %.0f x", aim), realTimeText (timing),
                     spreadText (timing), verdict (timing.timesRealTime() >= aim) });
    };

    // The settled aim is checked at every block size, but the automated aim is checked only at the
    // last entry of blockSizes.
    for (const auto blockSize : blockSizes)
        addRealTime (results.settled, "direct call, settled: times real time", blockSize, settledAim);
    addRealTime (results.automated, "direct call, 8 parameters automated: times real time", blockSizes.back(),
                 automatedAim);

    for (const auto blockSize : blockSizes)
    {
        const auto what = "direct call, settled: ns/frame of VELK / LSP Compressor Stereo";
        const auto* theirs = hostedMeasurement (results, comparedPeer, blockSize);
        const auto ours = results.settled.find (blockSize);
        // The comparison needs both sides; when either is missing, the note gives the peer's
        // absent reason.
        if (theirs == nullptr || ours == results.settled.end())
        {
            table.addNote (what, std::to_string (blockSize), absentReason (results, comparedPeer));
            continue;
        }

        // A ratio below 1.00 means VELK spends less time per frame than the peer; the spread
        // column shows both runs' spreads.
        const auto ratio = ours->second.measured.timing.nsPerFrame() / theirs->timing.nsPerFrame();
        table.add ({ what, std::to_string (blockSize), "< 1.00", ratioText (ratio),
                     spreadText (ours->second.measured.timing) + " / " + spreadText (theirs->timing),
                     verdict (ratio < 1.0) });
    }

    table.print (out);
}
} // namespace

void printReport (std::ostream& out, const BenchResults& results)
{
    out << "VELK speed benchmark\n"
        << "  material: " << format ("%.1f", results.seconds) << " s stereo at " << format ("%.0f", results.sampleRate)
        << " Hz, pink-ish noise, moving envelope, drum-like hits; RMS " << format ("%.1f", results.levels.rmsDb)
        << " dBFS, peak " << format ("%.1f", results.levels.peakDb) << " dBFS\n"
        << "  timing:   CPU time of a single-threaded loop (its wall time on an idle core; other processes' time\n"
        << "            slices not counted), best of " << timedRuns << " runs after a warm-up run; the runs are taken in " << timedRuns << " rounds,\n"
        << "            each timing every case once, so load on the machine hits all cases alike;\n"
        << "            real time = audio seconds / those seconds\n"
        << "  machine:  " << results.machine << "\n"
        << "  load:     " << results.load << " (1-minute load average before and after)\n"
        << "  build:    " << results.build << "\n\n";

    printVelkTable (out, results);
    out << "\n";
    printPeerTable (out, results);
    out << "\n";
    printAims (out, results);

    out << "\nRatios divide ns/frame by ns/frame: above 1, VELK takes longer per frame than the other.\n"
        << "Spread: how much slower the slowest of the " << timedRuns << " runs was than the fastest; tens of per cent mean\n"
        << "  other work on the machine disturbed the runs, and the figures are slower and noisier than on a quiet one.\n"
        << "Levels in dBFS over the whole output of the warm-up run; out - in is the RMS of what the plug-in changed.\n"
        << "Ramping loop: share of blocks (after the first second) that ended with a parameter ramp still moving.\n"
        << "\nWork per sample\n"
        << "  VELK: input gain, user HPF/LPF (state-variable), 20 Hz HPF, feed-forward compressor (powf/cbrt curve),\n"
        << "    12 Hz HPF, band-limit LPF, level/trim, tanh saturation + soft clip, 90 Hz bell (double), output gain,\n"
        << "    brickwall limiter, alignment delay, polarity, dry/wet mix, peak meters.\n";

    for (const auto& peer : peers)
    {
        out << "  " << peer.name << " (" << peer.uri << "): " << peer.workComparedWithVelk;
        // The timed parameter setting is printed only for peers that name one.
        if (! peer.parameterSymbol.empty())
            out << ". Timed with " << peer.parameterSymbol << " = " << peer.parameterValue << ", the rest at defaults";
        out << ".\n";
    }
}
} // namespace velkbench
