// SPDX-License-Identifier: MIT
// Times the scan on a tree that bench/make_tree.py built; the tree's path comes from
// BRASK_BENCH_TREE, so the numbers always say which tree they are for.
#include <benchmark/benchmark.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "benchsupport.h"
#include "engine/folderusage.h"
#include "model/scanresult.h"
#include "model/usageentrylist.h"
#include "overview/filekindtotals.h"
#include "overview/largestfiles.h"
#include "overview/treemap.h"
#include "overview/treemappainter.h"
#include "scan/folderscanner.h"
#include "scan/posixfolderlisting.h"

namespace {

using bench::FirstScanCpuSeconds;
using bench::TreeOrSkip;

// A window's engine that has scanned the tree and keeps it.
std::unique_ptr<CFolderUsage> KeptTreeOf(const char* pszTree) {
    auto pUsage = std::make_unique<CFolderUsage>();
    pUsage->KeepScannedTree();
    CScanResult result;
    result.m_strFolder = pszTree;
    pUsage->Scan(result);
    return pUsage;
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

// Lets the kernel forget its cached names and inodes (not the page cache, so nothing is read
// from the disk again): the state of a tree that was not walked lately. Needs root.
bool ForgetCachedEntries() {
    std::ofstream caches("/proc/sys/vm/drop_caches");
    caches << "2\n";
    caches.close();
    return static_cast<bool>(caches);
}

// The first scan of a window, which keeps and watches the tree (keep:1), against the
// report's, which does neither (keep:0): a new engine each time, as each starts with nothing.
// With cached:0 the kernel has forgotten the tree's names and inodes before each scan: a
// watch then flags no cached entry of its folder, since it comes before the folder is read.
void BM_FirstScan(benchmark::State& state) {
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    const bool bCached = state.range(1) != 0;
    double dCpuSeconds = 0;
    for (auto _ : state) {
        if (!bCached) {
            state.PauseTiming();
            if (!ForgetCachedEntries()) {
                state.SkipWithError("forgetting the cached entries needs root");
                break;
            }
            state.ResumeTiming();
        }
        auto pUsage = std::make_unique<CFolderUsage>();
        if (state.range(0) != 0) {
            pUsage->KeepScannedTree();
        }
        dCpuSeconds += FirstScanCpuSeconds(state, std::move(pUsage), pszTree);
    }
    // Every thread's processor time: steadier than wall time on a shared machine.
    state.counters["cpu_s"] = benchmark::Counter(dCpuSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstScan)
    ->ArgNames({"keep", "cached"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// New on a folder outside the kept tree, a small one: the time goes into dropping what was
// kept, its watches above all.
void BM_LeaveTheKeptTree(benchmark::State& state) {
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    char szOther[] = "/tmp/brask-bench-other-XXXXXX";
    if (mkdtemp(szOther) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::unique_ptr<CFolderUsage> pUsage;
    CScanResult result;
    for (auto _ : state) {
        state.PauseTiming();
        pUsage = std::make_unique<CFolderUsage>();
        pUsage->KeepScannedTree();
        result.m_strFolder = pszTree;
        pUsage->Scan(result);
        result.m_strFolder = szOther;
        state.ResumeTiming();
        pUsage->Scan(result);
    }
    pUsage.reset();
    rmdir(szOther);
}
BENCHMARK(BM_LeaveTheKeptTree)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Up and into folders of an unchanged kept tree: the root, and one folder of each level.
void BM_UpdateUnchanged(benchmark::State& state) {
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    CFolderUsage usage;
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = pszTree;
    usage.Scan(result);
    const std::string strFolder = std::string(pszTree) + "/d03/d01/d02/d00";
    result.m_strFolder = strFolder.substr(0, std::string(pszTree).size() + 4 * state.range(0));
    for (auto _ : state) {
        usage.Scan(result);
        benchmark::DoNotOptimize(result.m_nTotalBytes);
    }
    state.SetLabel(result.m_strFolder.substr(std::string(pszTree).size()));
}
BENCHMARK(BM_UpdateUnchanged)
    ->ArgName("depth")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// pszTree and every folder below it, for changes scattered over it.
std::vector<std::filesystem::path> FoldersBelow(const char* pszTree) {
    std::vector<std::filesystem::path> folders{pszTree};
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(pszTree)) {
        if (entry.is_directory(error) && !entry.is_symlink(error)) {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

// An update of the root after a file was made in each of 1,000 folders scattered over the
// tree; the files are removed again, untimed, so that the tree stays as it was built.
void BM_UpdateAfterChanges(benchmark::State& state) {
    namespace fs = std::filesystem;
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    const std::vector<std::filesystem::path> folders = FoldersBelow(pszTree);
    std::mt19937 random(1216);
    CFolderUsage usage;
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = pszTree;
    usage.Scan(result);
    std::vector<fs::path> touched;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < state.range(0); ++i) {
            touched.push_back(folders[random() % folders.size()] / "brask-bench-change");
            std::ofstream(touched.back(), std::ios::app) << "change";
        }
        state.ResumeTiming();
        usage.Scan(result);
        benchmark::DoNotOptimize(result.m_nTotalBytes);
        state.PauseTiming();
        for (const fs::path& file : touched) {
            fs::remove(file);
        }
        touched.clear();
        usage.Scan(result);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UpdateAfterChanges)
    ->ArgName("changes")
    ->Arg(1)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

namespace {

// Counts the folders opened, so that a benchmark can say how many were read.
class CCountingListing : public CPosixFolderListing {
public:
    int OpenFolder(int nParent, const char* pszName) override {
        ++m_nOpens;
        return CPosixFolderListing::OpenFolder(nParent, pszName);
    }
    std::atomic<int> m_nOpens{0};
};

// A mv inside the kept tree of a folder holding 10,100 folders, then an update of the root:
// only the folders it left and entered are read again (folders_read), the moved ones keep
// their nodes. The folders are made below the tree and removed at the end.
void BM_MoveSubtree(benchmark::State& state) {
    namespace fs = std::filesystem;
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    const fs::path base = fs::path(pszTree) / "brask-bench-move";
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j) {
            fs::create_directories(base / "a/moved" / std::to_string(i) / std::to_string(j));
        }
    }
    fs::create_directories(base / "b");
    CCountingListing listing;
    CFolderUsage usage(listing);
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = pszTree;
    usage.Scan(result);
    bool bInA = true;
    for (auto _ : state) {
        state.PauseTiming();
        fs::rename(base / (bInA ? "a" : "b") / "moved", base / (bInA ? "b" : "a") / "moved");
        bInA = !bInA;
        listing.m_nOpens = 0;
        state.ResumeTiming();
        usage.Scan(result);
        benchmark::DoNotOptimize(result.m_nTotalBytes);
    }
    state.counters["folders_read"] = listing.m_nOpens.load();
    fs::remove_all(base);
}
BENCHMARK(BM_MoveSubtree)->Unit(benchmark::kMillisecond)->UseRealTime();

// The treemap of the kept root at 1600 by 600 (apparent sizes: disk:0; on disk: 1), laid out
// and painted.
void BM_TreemapOfTheRoot(benchmark::State& state) {
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    const std::unique_ptr<CFolderUsage> pUsage = KeptTreeOf(pszTree);
    CTreemap::COptions options;
    options.m_bDiskUsage = state.range(0) != 0;
    std::size_t nTiles = 0;
    std::vector<std::uint32_t> pixels(1600 * 600);
    for (auto _ : state) {
        const std::vector<CTreemapTile> tiles =
            CTreemap::Build(*pUsage->GetKeptTree()->GetRoot(), {0, 0, 1600, 600}, options);
        CTreemapPainter::Paint(tiles, CTreemapPalette::Light(), pixels.data(), 1600, 600, 1600);
        nTiles = tiles.size();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["tiles"] = static_cast<double>(nTiles);
}
// The 100 largest files below the kept root, and what kinds of files fill it.
void BM_OverviewOfTheRoot(benchmark::State& state) {
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    const std::unique_ptr<CFolderUsage> pUsage = KeptTreeOf(pszTree);
    const CKeptFolder& root = *pUsage->GetKeptTree()->GetRoot();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(CLargestFiles::Find(root, 100, false));
        } else {
            const CFileKindTotals kinds(root, false);
            benchmark::DoNotOptimize(kinds.GetExtensions().data());
        }
    }
}
BENCHMARK(BM_OverviewOfTheRoot)
    ->ArgName("kinds")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_TreemapOfTheRoot)
    ->ArgName("disk")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each part of the overview of the root (part 0: the treemap at 1600 by 600, laid out and
// painted; 1: the 100 largest files; 2: the kinds of files), made after a file somewhere in
// the tree grew and the kept tree was updated (untimed): nothing is kept between two
// overviews, so a change costs them nothing more than the update.
void BM_OverviewAfterAChange(benchmark::State& state) {
    namespace fs = std::filesystem;
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    const std::vector<std::filesystem::path> folders = FoldersBelow(pszTree);
    std::mt19937 random(1219);
    CFolderUsage usage;
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = pszTree;
    usage.Scan(result);
    std::vector<fs::path> touched;
    std::vector<std::uint32_t> pixels(1600 * 600);
    for (auto _ : state) {
        state.PauseTiming();
        touched.push_back(folders[random() % folders.size()] / "brask-bench-change");
        std::ofstream(touched.back(), std::ios::app) << std::string(4096, 'x');
        usage.Scan(result);
        const CKeptFolder& root = *usage.GetKeptTree()->GetRoot();
        state.ResumeTiming();
        if (state.range(0) == 0) {
            const std::vector<CTreemapTile> tiles = CTreemap::Build(root, {0, 0, 1600, 600}, {});
            CTreemapPainter::Paint(tiles, CTreemapPalette::Light(), pixels.data(), 1600, 600, 1600);
            benchmark::DoNotOptimize(pixels.data());
        } else if (state.range(0) == 1) {
            benchmark::DoNotOptimize(CLargestFiles::Find(root, 100, false));
        } else {
            const CFileKindTotals kinds(root, false);
            benchmark::DoNotOptimize(kinds.GetExtensions().data());
        }
    }
    for (const fs::path& file : touched) {
        fs::remove(file);
    }
}
BENCHMARK(BM_OverviewAfterAChange)
    ->ArgName("part")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 2,000 new folders with a file each under the folder shown, as an unpacked archive makes
// them, then its update: one job for all of them.
void BM_BurstOfNewFolders(benchmark::State& state) {
    namespace fs = std::filesystem;
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    const fs::path base = fs::path(pszTree) / "brask-bench-burst";
    CFolderUsage usage;
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = pszTree;
    usage.Scan(result);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 2000; ++i) {
            const fs::path folder = base / std::to_string(i / 100) / std::to_string(i);
            fs::create_directories(folder);
            std::ofstream(folder / "file") << "burst";
        }
        state.ResumeTiming();
        usage.Scan(result);
        benchmark::DoNotOptimize(result.m_nTotalBytes);
        state.PauseTiming();
        fs::remove_all(base);
        usage.Scan(result);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BurstOfNewFolders)->Unit(benchmark::kMillisecond)->UseRealTime();

// Unmounts on the way out, whatever happened.
class CBenchMount {
public:
    explicit CBenchMount(std::string strTarget) : m_strTarget(std::move(strTarget)) {
        m_bMounted = mount("brask-bench", m_strTarget.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~CBenchMount() { Unmount(); }
    CBenchMount(const CBenchMount&) = delete;
    CBenchMount& operator=(const CBenchMount&) = delete;
    bool IsMounted() const { return m_bMounted; }
    void Unmount() {
        if (m_bMounted) {
            umount2(m_strTarget.c_str(), MNT_DETACH);
            m_bMounted = false;
        }
    }

private:
    std::string m_strTarget;
    bool m_bMounted = false;
};

// A tmpfs mounted on a folder three levels below the root, then the root's update, and the
// same after it is unmounted again: only the mount point's folder is walked again
// (folders_read), the rest stays kept and watched. Needs the right to mount.
void BM_UpdateAfterAMount(benchmark::State& state) {
    namespace fs = std::filesystem;
    const char* pszTree = TreeOrSkip(state);
    if (pszTree == nullptr) {
        return;
    }
    const fs::path target = fs::path(pszTree) / "d03/d01/d02/brask-bench-mount";
    fs::create_directories(target);
    CCountingListing listing;
    CFolderUsage usage(listing);
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = pszTree;
    usage.Scan(result);
    int nOpens = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CBenchMount mounted(target.string());
        if (!mounted.IsMounted()) {
            state.SkipWithError("cannot mount a tmpfs here (needs root)");
            break;
        }
        listing.m_nOpens = 0;
        state.ResumeTiming();
        usage.Scan(result);
        state.PauseTiming();
        mounted.Unmount();
        state.ResumeTiming();
        usage.Scan(result);
        benchmark::DoNotOptimize(result.m_nTotalBytes);
        nOpens = listing.m_nOpens.load();
    }
    state.counters["folders_read"] = nOpens;
    fs::remove(target);
}
BENCHMARK(BM_UpdateAfterAMount)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
