// SPDX-License-Identifier: MIT
// What the scan rules cost on a tree that bench/make_tree.py built (BRASK_BENCH_TREE): the
// rules timed here match nothing in such a tree, so that each figure is the cost of asking
// alone, against rules:0 (none) in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "benchsupport.h"
#include "engine/folderusage.h"
#include "model/scanresult.h"
#include "scan/scanrules.h"

namespace {

using bench::FirstScanCpuSeconds;
using bench::TreeOrSkip;

// 0: none; 1: a name pattern; 2: a pattern on the ends of paths; 3: caches; 4: one file
// system; 5: all of them.
CScanRules RulesOfKind(std::int64_t nKind) {
    CScanRules rules;
    if (nKind == 1 || nKind == 5) {
        rules.AddPattern("*.brask-none");
    }
    if (nKind == 2 || nKind == 5) {
        rules.AddPattern("d99/brask-none");
    }
    rules.SetExcludeCaches(nKind == 3 || nKind == 5);
    rules.SetOneFileSystem(nKind == 4 || nKind == 5);
    return rules;
}

// The report's scan (keep:0) and the window's first one (keep:1), a new engine each time.
void BM_FirstScanWithRules(benchmark::State& state) {
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    const CScanRules rules = RulesOfKind(state.range(1));
    double dCpuSeconds = 0;
    for (auto _ : state) {
        auto pUsage = std::make_unique<CFolderUsage>();
        pUsage->SetScanRules(rules);
        if (state.range(0) != 0) {
            pUsage->KeepScannedTree();
        }
        dCpuSeconds += FirstScanCpuSeconds(state, std::move(pUsage), pszTree);
    }
    state.counters["cpu_s"] = benchmark::Counter(dCpuSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstScanWithRules)
    ->ArgNames({"keep", "rules"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The root's update after one file changed: under rules its rows count what was left out
// below it, a pass over every record of the tree.
void BM_UpdateAfterAChangeWithRules(benchmark::State& state) {
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    CFolderUsage usage;
    usage.SetScanRules(RulesOfKind(state.range(0)));
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = pszTree;
    usage.Scan(result);
    const std::filesystem::path file = std::filesystem::path(pszTree) / "brask-bench-change";
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(file, std::ios::app) << "change";
        state.ResumeTiming();
        usage.Scan(result);
        benchmark::DoNotOptimize(result.m_nExcludedItems);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_UpdateAfterAChangeWithRules)
    ->ArgName("rules")
    ->Arg(0)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
