// SPDX-License-Identifier: MIT
// Times the scan on a tree that bench/make_tree.py built; the tree's path comes from
// BRASK_BENCH_TREE, so the numbers always say which tree they are for.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "folderscanner.h"
#include "folderusage.h"
#include "posixfolderlisting.h"
#include "scanresult.h"
#include "usageentrylist.h"

namespace {

// The tree to scan, or nullptr after marking the benchmark skipped.
const char* TreeOrSkip(benchmark::State& state) {
    const char* pszTree = std::getenv("BRASK_BENCH_TREE");
    if (pszTree == nullptr || *pszTree == '\0') {
        state.SkipWithError("set BRASK_BENCH_TREE to a tree made by bench/make_tree.py");
        return nullptr;
    }
    return pszTree;
}

// What the document does on a scan: the sums, then the shares and the title.
void BM_ScanFolder(benchmark::State& state) {
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    CFolderUsage usage;
    CScanResult result;
    result.m_strFolder = pszTree;
    usage.Scan(result);  // untimed: these are warm-cache figures, as run_bench.sh's are
    for (auto _ : state) {
        usage.Scan(result);
        benchmark::DoNotOptimize(result.m_nTotalBytes);
    }
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(usage.GetProgress().GetFiles()),
                           benchmark::Counter::kIsIterationInvariantRate);
}
// The work happens on the pool's threads, so only wall time means anything.
BENCHMARK(BM_ScanFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scanner alone by worker count, to see where more threads stop paying off.
void BM_ScanChildren(benchmark::State& state) {
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    const std::string strTree = pszTree;
    CPosixFolderListing listing;
    CFolderScanner scanner(listing, static_cast<int>(state.range(0)));
    {
        CUsageEntryList warmUp;
        scanner.ScanChildren(strTree, warmUp);
    }
    for (auto _ : state) {
        CUsageEntryList entries;
        if (!scanner.ScanChildren(strTree, entries)) {
            state.SkipWithError("the tree cannot be listed");
            break;
        }
        benchmark::DoNotOptimize(entries);
    }
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(scanner.GetProgress().GetFiles()),
                           benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScanChildren)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
