// SPDX-License-Identifier: MIT
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>

#include "engine/folderusage.h"
#include "model/scanresult.h"

// What the benchmarks share: the tree they scan, and the processor time they count.
namespace bench {

// The tree to scan, or nullptr after marking the benchmark skipped.
inline const char* TreeOrSkip(benchmark::State& state) {
    const char* pszTree = std::getenv("BRASK_BENCH_TREE");
    if (pszTree == nullptr || *pszTree == '\0') {
        state.SkipWithError("set BRASK_BENCH_TREE to a tree made by bench/make_tree.py");
        return nullptr;
    }
    return pszTree;
}

// User and system time of every thread of the process so far: steadier than wall time on a
// shared machine.
inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A first scan of pszTree by pUsage, which is then let go of untimed, as a window lets go of
// its tree when it closes; the processor time the scan took.
inline double FirstScanCpuSeconds(benchmark::State& state, std::unique_ptr<CFolderUsage> pUsage,
                                  const char* pszTree) {
    CScanResult result;
    result.m_strFolder = pszTree;
    const double dCpuBefore = ProcessCpuSeconds();
    pUsage->Scan(result);
    const double dCpuSeconds = ProcessCpuSeconds() - dCpuBefore;
    benchmark::DoNotOptimize(result.m_nTotalBytes);
    state.PauseTiming();
    pUsage.reset();
    state.ResumeTiming();
    return dCpuSeconds;
}

}  // namespace bench
