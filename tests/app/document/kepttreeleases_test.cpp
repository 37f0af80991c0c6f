// SPDX-License-Identifier: MIT
#include "document/kepttreeleases.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/support/fakefolderlisting.h"
#include "document/braskdoc.h"
#include "model/keptfolder.h"
#include "settings/brasksettings.h"

namespace {

// A reader whose thread reads until it is told to stop, and takes a while to notice, as a
// snapshot in the middle of a folder would: a change that did not wait for it would be seen
// to go on while it still reads.
class CThreadReader : public CKeptTreeReader {
public:
    ~CThreadReader() {
        if (m_thread.joinable()) {
            m_bStop = true;
            m_thread.join();
        }
    }

    // read is called again and again on the thread until the reader is stopped.
    void Start(CKeptTreeLeases::CLease&& lease, std::function<void()> read) {
        m_lease = std::move(lease);
        m_bReading = true;
        m_thread = std::thread([this, read = std::move(read)] {
            while (!m_bStop) {
                read();
                m_nPasses.fetch_add(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_bReading = false;
        });
        while (m_nPasses.load() == 0) {
            std::this_thread::yield();
        }
    }
    void StopReading() override {
        ++m_nStops;
        m_bStop = true;
        m_thread.join();
        m_bStop = false;
    }

    std::optional<CKeptTreeLeases::CLease> m_lease;
    std::atomic<bool> m_bReading{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nPasses{0};
    int m_nStops = 0;

private:
    std::thread m_thread;
};

void Idle() {
    std::this_thread::yield();
}

}  // namespace

class KeptTreeLeasesTest : public QObject {
    Q_OBJECT

private slots:
    void aChangeStopsTheReaderAndWaitsForIt() {
        CKeptTreeLeases leases;
        CThreadReader reader;
        std::optional<CKeptTreeLeases::CLease> lease = leases.Lease(reader);
        QVERIFY(lease);
        reader.Start(std::move(*lease), Idle);
        lease.reset();  // a moved-from lease lets nothing go
        QVERIFY(leases.IsLeased());
        {
            const CKeptTreeLeases::CChange change(leases);
            QVERIFY(!reader.m_bReading);
            QCOMPARE(reader.m_nStops, 1);
            QVERIFY(!leases.IsLeased());
            QVERIFY(!leases.Lease(reader));  // nobody reads while the tree changes
            { const CKeptTreeLeases::CChange inner(leases); }
            QVERIFY(!leases.Lease(reader));  // the outer change still holds
        }
        // The old lease was taken back: letting it go now frees nothing of a new one.
        std::optional<CKeptTreeLeases::CLease> again = leases.Lease(reader);
        QVERIFY(again);
        reader.m_lease.reset();
        QVERIFY(leases.IsLeased());
        QVERIFY(!leases.Lease(reader));  // one reader at a time
        again.reset();
        QVERIFY(!leases.IsLeased());
    }

    void aReaderThatLetGoIsNotStopped() {
        CKeptTreeLeases leases;
        CThreadReader reader;
        {
            std::optional<CKeptTreeLeases::CLease> lease = leases.Lease(reader);
            QVERIFY(lease);
        }
        QVERIFY(!leases.IsLeased());
        const CKeptTreeLeases::CChange change(leases);
        QCOMPARE(reader.m_nStops, 0);
    }

    void theLeasesGoingStopTheReader() {
        CThreadReader reader;
        {
            CKeptTreeLeases leases;
            std::optional<CKeptTreeLeases::CLease> lease = leases.Lease(reader);
            QVERIFY(lease);
            reader.Start(std::move(*lease), Idle);
        }
        QCOMPARE(reader.m_nStops, 1);
        QVERIFY(!reader.m_bReading);
        reader.m_lease.reset();  // after its owner: touches nothing that is gone
    }

    // The document's scans change the kept tree that the reader walks: each must read the
    // disk only once the reader has stopped, and say meanwhile that a scan runs.
    void everyScanWaitsForTheReaderOfTheKeptTree() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QSettings store(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        CBraskSettings settings(store);
        CBraskDoc document(settings);
        CFakeFolderListing listing;
        for (int i = 0; i < 50; ++i) {
            listing.AddFile("/t/d" + std::to_string(i) + "/f", 100);
        }
        document.SetListing(listing);
        document.SetFolder("/t");
        document.ScanFolder();
        QCOMPARE(document.GetResult().m_nTotalBytes, ByteCount{5000});

        using CScan = void (CBraskDoc::*)();
        for (const auto& [pszName, scan] :
             {std::pair<const char*, CScan>{"scan", &CBraskDoc::ScanFolder},
              {"rescan", &CBraskDoc::RescanFolder}}) {
            CThreadReader reader;
            std::optional<CKeptTreeLeases::CLease> lease = document.LeaseKeptTree(reader);
            QVERIFY2(lease, pszName);
            const CKeptFolder* pFolder = document.KeptFolder("/t");
            QVERIFY2(pFolder != nullptr, pszName);
            std::atomic<int> nChildren{0};
            reader.Start(std::move(*lease), [pFolder, &nChildren] {
                int nSeen = 0;
                for (const CKeptFolder* pChild : pFolder->Children()) {
                    nSeen += pChild->GetName().empty() ? 0 : 1;
                }
                nChildren = nSeen;
            });
            // On the scan's threads: the folders unwatched here are read again by each scan.
            std::atomic<int> nReads{0};
            std::atomic<int> nReadsWhileReading{0};
            std::atomic<int> nReadsWhileIdle{0};  // the document saying no scan runs
            listing.SetReadHook([&](const std::string&) {
                nReads.fetch_add(1);
                nReadsWhileReading.fetch_add(reader.m_bReading ? 1 : 0);
                nReadsWhileIdle.fetch_add(document.IsScanning() ? 0 : 1);
            });
            (document.*scan)();
            listing.SetReadHook(nullptr);
            QCOMPARE(nChildren.load(), 50);
            QCOMPARE(reader.m_nStops, 1);
            QVERIFY2(!reader.m_bReading, pszName);
            QVERIFY2(nReads.load() > 0, pszName);
            QCOMPARE(nReadsWhileReading.load(), 0);
            QCOMPARE(nReadsWhileIdle.load(), 0);
            QCOMPARE(document.GetResult().m_nTotalBytes, ByteCount{5000});
            QVERIFY2(!document.IsScanning(), pszName);
        }
    }
};

QTEST_MAIN(KeptTreeLeasesTest)
#include "kepttreeleases_test.moc"
