// Console reporter that also keeps every run's real time per iteration (in
// the benchmark's time unit) by benchmark name, so a benchmark program can
// print its table of ratios measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                nsPerIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    struct TRow {
        const char *bench;
        const char *label;
    };

    // A table of ns per iteration of each row's benchmark (rows that did not
    // run are left out) and its time as a multiple of `reference`'s.
    void printRatios(const std::vector<TRow> &rows, const char *reference, const char *labelTitle,
                     const char *ratioTitle) const
    {
        const auto ref = nsPerIteration.find(reference);
        std::printf("%-24s %12s %12s\n", labelTitle, "ns", ratioTitle);
        for (const TRow &row : rows) {
            const auto it = nsPerIteration.find(row.bench);
            if (it == nsPerIteration.end())
                continue;
            std::printf("%-24s %12.0f", row.label, it->second);
            if (ref != nsPerIteration.end())
                std::printf(" %12.2f", it->second / ref->second);
            std::printf("\n");
        }
    }
};
