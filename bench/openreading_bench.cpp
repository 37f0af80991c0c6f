// SPDX-License-Identifier: MIT
// Opening a gzip export of 12.5 MB that unfolds to 12 GiB of JSON, read on its own thread
// as the window reads it: the whole read; the time from a stop request to the reader's end
// (what Esc waits for), at several points of the read; and the longest the window's loop went
// without handling an event while it waited for the read.
//
//     QT_QPA_PLATFORM=offscreen openreading_bench [MIB] [FOLDER-FOR-THE-FILE]
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/support/spaciousexport.h"
#include "base/filereading.h"
#include "files/ncduimport.h"
#include "window/scanwatch.h"

namespace {

using namespace std::chrono_literals;

struct CReadResult {
    std::atomic<bool> m_bReturned{false};
    std::string m_strError;
    std::uint64_t m_nItems = 0;
};

CFileReading::CRead ReadExport(const std::shared_ptr<CReadResult>& pResult) {
    return [pResult](std::istream& in, std::optional<std::uint64_t>) {
        const auto exported = CNcduImport::Read(in, CNcduImport::CLimits(), pResult->m_strError);
        pResult->m_nItems = exported ? exported->m_nItems : 0;
        pResult->m_bReturned = true;
    };
}

double Seconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The whole file, read while the window's loop runs, and the loop's longest gap meanwhile.
void TimeWholeRead(const std::string& strFile, std::uint64_t nPlainBytes) {
    auto pResult = std::make_shared<CReadResult>();
    QElapsedTimer took;
    took.start();
    CFileReading reading(strFile, ReadExport(pResult));
    qint64 nLongestGapMs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &tick,
                     [&] { nLongestGapMs = std::max(nLongestGapMs, sinceTick.restart()); });
    tick.start(5);
    CScanWatch(reading, strFile, nullptr).Run();
    const double dSeconds = Seconds(took);
    std::printf("whole read: %.2f s, %.0f MB/s of JSON, %.1f MB/s of the file; error '%s'\n",
                dSeconds, static_cast<double>(nPlainBytes) / 1e6 / dSeconds,
                static_cast<double>(std::filesystem::file_size(strFile)) / 1e6 / dSeconds,
                pResult->m_strError.c_str());
    std::printf("window loop: longest gap between 5 ms ticks while reading: %lld ms\n",
                static_cast<long long>(nLongestGapMs));
}

// How long the reader takes to end once stopped, after each of delays into the read.
void TimeStops(const std::string& strFile) {
    std::vector<double> stops;
    for (const auto delay : {300ms, 1000ms, 3000ms, 6000ms, 10000ms}) {
        auto pResult = std::make_shared<CReadResult>();
        CFileReading reading(strFile, ReadExport(pResult));
        std::this_thread::sleep_for(delay);
        QElapsedTimer took;
        took.start();
        reading.GetProgress().RequestAbort();
        while (!pResult->m_bReturned) {
            std::this_thread::sleep_for(1ms);
        }
        stops.push_back(Seconds(took) * 1000);
        std::printf("stop after %lld ms: the reader ended %.1f ms later, %llu bytes read\n",
                    static_cast<long long>(delay.count()), stops.back(),
                    static_cast<unsigned long long>(reading.GetProgress().GetBytes()));
    }
    std::sort(stops.begin(), stops.end());
    std::printf("stops: median %.1f ms, longest %.1f ms\n", stops[stops.size() / 2], stops.back());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::uint64_t nMiB = argc > 1 ? std::stoull(argv[1]) : 12'000;
    const std::filesystem::path folder =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
    const std::string strFile = (folder / "brask-openreading-bench.json.gz").string();
    WriteSpaciousExport(strFile, "/bench/nowhere", nMiB);
    std::printf("%s: %llu bytes, %llu MiB of JSON\n", strFile.c_str(),
                static_cast<unsigned long long>(std::filesystem::file_size(strFile)),
                static_cast<unsigned long long>(nMiB));
    TimeWholeRead(strFile, nMiB << 20);
    TimeStops(strFile);
    std::filesystem::remove(strFile);
    return 0;
}
