// SPDX-License-Identifier: MIT
#include "document/showntrees.h"

#include <QtTest>
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace {

// Whatever may change a tree is out of reach but through a change: the engine and the export
// shown come out const, a change gives them whole, and a change is made only of trees that
// may be changed and cannot be carried out of the scope that made it.
template <class T>
concept ReadOnly = requires(T& trees) {
    { trees.GetUsage() } -> std::same_as<const CFolderUsage&>;
    { trees.GetExport() } -> std::same_as<const CShownExport*>;
};
template <class T>
concept Changing = requires(const T& change, CScanResult& result) {
    { change.Usage() } -> std::same_as<CFolderUsage&>;
    { change.Export() } -> std::same_as<std::unique_ptr<CShownExport>&>;
    change.Usage().Scan(result);
};
static_assert(ReadOnly<CShownTrees>);
static_assert(Changing<CShownTrees::CChange>);
static_assert(!std::is_constructible_v<CShownTrees::CChange, const CShownTrees&>);
static_assert(!std::is_move_constructible_v<CShownTrees::CChange>);

// Reads the name of the export's file when it is told to stop, as a reader still at work on
// the export's tree would touch it.
class CExportReader : public CKeptTreeReader {
public:
    void StopReading() override {
        ++m_nStops;
        m_strSeen = m_pShown != nullptr ? m_pShown->m_strFile : std::string();
    }

    const CShownExport* m_pShown = nullptr;
    std::optional<CKeptTreeLeases::CLease> m_lease;
    std::string m_strSeen;
    int m_nStops = 0;
};

// Long enough to be held apart from the export, so that a freed one is not read as it was.
const std::string s_strFile = "/exports/" + std::string(64, 'x') + ".json";

void ShowExport(CShownTrees& trees) {
    const CShownTrees::CChange change(trees);
    change.Export() = std::make_unique<CShownExport>();
    change.Export()->m_strFile = s_strFile;
}

}  // namespace

class ShownTreesTest : public QObject {
    Q_OBJECT

private slots:
    void aChangeOfTheTreesTakesTheirLeaseBack() {
        CShownTrees trees;
        ShowExport(trees);
        CExportReader reader;
        reader.m_pShown = trees.GetExport();
        reader.m_lease = trees.Lease(reader);
        QVERIFY(reader.m_lease);
        {
            const CShownTrees::CChange change(trees);
            QCOMPARE(reader.m_nStops, 1);
            QCOMPARE(reader.m_strSeen, s_strFile);  // stopped before the export went
            QVERIFY(!trees.Lease(reader));
            change.Export().reset();
        }
        QVERIFY(!trees.GetExport());
        QVERIFY(trees.Lease(reader));
    }

    // The reader of an export still shown when the trees go is stopped while the export is
    // there.
    void theTreesGoingStopTheirReaderFirst() {
        CExportReader reader;
        {
            CShownTrees trees;
            ShowExport(trees);
            reader.m_pShown = trees.GetExport();
            reader.m_lease = trees.Lease(reader);
            QVERIFY(reader.m_lease);
        }
        QCOMPARE(reader.m_nStops, 1);
        QCOMPARE(reader.m_strSeen, s_strFile);
        reader.m_lease.reset();  // taken back: touches nothing that is gone
    }
};

QTEST_MAIN(ShownTreesTest)
#include "showntrees_test.moc"
