// areolith-calc's stream of well-known-text pairs: its throughput over one
// million seeded pairs, against the same pairs through GEOS's C API in one
// process (read, intersect, measure, write the three areas), measured in the
// same run; and its peak memory at 100 000 and at 1 000 000 lines, which
// must not grow with the stream.
//
// The pairs are written once to a temporary file in full precision (the
// shortest decimal of every coordinate); each contender reads that file.
// areolith-calc runs as its own process with the file on its standard input
// and its results going to /dev/null; its wall time includes its start.

#include "OvUnit.h"
#include "testPolygons.h"

#include "tableReporter.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr std::uint64_t kSeed = 20261212;
constexpr long kShortLines = 100'000;
constexpr long kLongLines = 1'000'000;

std::string shortFile, longFile;

// ---------------------------------------------------------------------------
// The seeded stream: random corner counts 3 to 12, valid shapes, B's centre
// within about one size of A's, so most pairs overlap.

void appendWkt(std::string &s, const TPolygon &p)
{
    char buf[32];
    s += "POLYGON((";
    for (int k = 1; k <= p.count + 1; ++k) {
        const TPolyPoint &q = p.points[k <= p.count ? k : 1];
        if (k > 1)
            s += ", ";
        s.append(buf, std::to_chars(buf, buf + sizeof buf, q.x).ptr);
        s += ' ';
        s.append(buf, std::to_chars(buf, buf + sizeof buf, q.y).ptr);
    }
    s += "))";
}

void writeStream(const std::string &dir)
{
    shortFile = dir + "/pairs-100k.wkt";
    longFile = dir + "/pairs-1M.wkt";
    std::FILE *shortOut = std::fopen(shortFile.c_str(), "wb");
    std::FILE *longOut = std::fopen(longFile.c_str(), "wb");
    if (!shortOut || !longOut) {
        std::perror("bench_calc: cannot write the pair stream");
        std::exit(1);
    }
    std::mt19937_64 rng(kSeed);
    std::uniform_int_distribution<int> corners(3, 12);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::string line;
    for (long n = 0; n < kLongLines;) {
        const double sa = 0.5 + 19.5 * unit(rng) * unit(rng);
        const double sb = 0.5 + 19.5 * unit(rng) * unit(rng);
        const double cx = 40 * unit(rng) - 10, cy = 30 * unit(rng) - 5;
        const double reach = 0.7 * (sa + sb);
        const double dx = reach * (2 * unit(rng) - 1), dy = reach * (2 * unit(rng) - 1);
        const TPolygon a = randomConvex(rng, corners(rng), cx, cy, sa);
        const TPolygon b = randomConvex(rng, corners(rng), cx + dx, cy + dy, sb);
        if (!CheckShape(a) || !CheckShape(b))
            continue;
        line.clear();
        appendWkt(line, a);
        line += ';';
        appendWkt(line, b);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), longOut);
        if (n < kShortLines)
            std::fwrite(line.data(), 1, line.size(), shortOut);
        ++n;
    }
    if (std::fclose(shortOut) != 0 || std::fclose(longOut) != 0) {
        std::perror("bench_calc: cannot write the pair stream");
        std::exit(1);
    }
}

// ---------------------------------------------------------------------------
// areolith-calc as a process.

struct TChildRun {
    double seconds = 0;
    long maxRssKiB = 0;
    bool ok = false;
};

TChildRun runCalc(const std::string &input)
{
    TChildRun r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char program[] = AREOLITH_CALC;
    char wkt[] = "--wkt";
    char *argv[] = {program, wkt, nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return r;
    int status = 0;
    struct rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.maxRssKiB = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// ---------------------------------------------------------------------------
// The same pairs through GEOS's C API, in this process: each line split at
// its ';', both polygons read with GEOS's WKT reader, their intersection and
// the three areas computed, and the areas written as text to /dev/null, as
// areolith-calc writes them. `intersect` false reads the polygons only.

long geosRun(const std::string &input, bool intersect)
{
    GEOSContextHandle_t ctx = GEOS_init_r();
    GEOSWKTReader *reader = GEOSWKTReader_create_r(ctx);
    std::FILE *in = std::fopen(input.c_str(), "rb");
    std::FILE *out = std::fopen("/dev/null", "wb");
    char *line = nullptr;
    size_t capacity = 0;
    long pairs = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, in)) > 0) {
        if (line[length - 1] == '\n')
            line[length - 1] = '\0';
        char *split = std::strchr(line, ';');
        if (!split)
            continue;
        *split = '\0';
        GEOSGeometry *a = GEOSWKTReader_read_r(ctx, reader, line);
        GEOSGeometry *b = GEOSWKTReader_read_r(ctx, reader, split + 1);
        if (a && b && intersect) {
            double areaA = 0, areaB = 0, overlap = 0;
            GEOSArea_r(ctx, a, &areaA);
            GEOSArea_r(ctx, b, &areaB);
            if (GEOSGeometry *g = GEOSIntersection_r(ctx, a, b)) {
                GEOSArea_r(ctx, g, &overlap);
                GEOSGeom_destroy_r(ctx, g);
            }
            std::fprintf(out, "%.3f\t%.3f\t%.3f\n", areaA, areaB, overlap);
        }
        pairs += a && b;
        GEOSGeom_destroy_r(ctx, a);
        GEOSGeom_destroy_r(ctx, b);
    }
    std::free(line);
    std::fclose(in);
    std::fclose(out);
    GEOSWKTReader_destroy_r(ctx, reader);
    GEOS_finish_r(ctx);
    return pairs;
}

// ---------------------------------------------------------------------------

struct TResult {
    double pairsPerSecond = 0;
    long maxRssKiB = 0;
};
std::map<std::string, TResult> results;

void calcBench(benchmark::State &state, const std::string *input, long lines, const char *key)
{
    for (auto _ : state) {
        const TChildRun r = runCalc(*input);
        if (!r.ok) {
            state.SkipWithError("areolith-calc --wkt failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        results[key] = {lines / r.seconds, r.maxRssKiB};
        state.counters["pairs/s"] = lines / r.seconds;
        state.counters["maxRSS_KiB"] = static_cast<double>(r.maxRssKiB);
    }
}

void geosBench(benchmark::State &state, bool intersect, const char *key)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const long pairs = geosRun(longFile, intersect);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (pairs != kLongLines) {
            state.SkipWithError("GEOS did not read every pair");
            return;
        }
        state.SetIterationTime(seconds);
        results[key] = {pairs / seconds, 0};
        state.counters["pairs/s"] = pairs / seconds;
    }
}

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("areolith-bench-calc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::printf("writing %ld seeded pairs (seed %llu) ...\n", kLongLines, static_cast<unsigned long long>(kSeed));
    writeStream(dir.string());
    std::printf("stream: %.0f MB\n", std::filesystem::file_size(longFile) / 1e6);

    benchmark::RegisterBenchmark("areolith-calc --wkt/100k", calcBench, &shortFile, kShortLines, "calc100k")
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("areolith-calc --wkt/1M", calcBench, &longFile, kLongLines, "calc1M")
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GEOS read+intersect/1M", geosBench, true, "geos")
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GEOS read only/1M", geosBench, false, "geosRead")
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);

    const auto row = [](const char *label, const char *key, const char *lines) {
        const auto it = results.find(key);
        if (it == results.end())
            return;
        const auto calc = results.find("calc1M");
        std::printf("%-34s %9s %12.0f", label, lines, it->second.pairsPerSecond);
        if (calc != results.end())
            std::printf(" %10.2f", calc->second.pairsPerSecond / it->second.pairsPerSecond);
        else
            std::printf(" %10s", "");
        if (it->second.maxRssKiB > 0)
            std::printf(" %10.1f", it->second.maxRssKiB / 1024.0);
        std::printf("\n");
    };
    // "time x": the time per pair as a multiple of areolith-calc's on the 1M stream.
    std::printf("\n%-34s %9s %12s %10s %10s\n", "pairs of WKT polygons", "lines", "pairs/s", "time x", "maxRSS MiB");
    row("areolith-calc --wkt", "calc1M", "1M");
    row("areolith-calc --wkt", "calc100k", "100k");
    row("GEOS C API: read, intersect, area", "geos", "1M");
    row("GEOS C API: read only", "geosRead", "1M");
    return 0;
}
