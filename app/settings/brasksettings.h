// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <cstddef>
#include <optional>
#include <vector>

#include "model/usageentry.h"
#include "settings/scanrulessettings.h"

class QSettings;

// Every key the program keeps in the settings store, each with its default and in the type
// its users want. One is made over the application's store and handed to who reads or
// writes it. The keys and the form of their values reach files already on users' disks:
// they must stay stable. The framework keeps its own keys (the recent files, the window's
// place) in the same store.
class CBraskSettings {
public:
    // store: kept by reference; it must outlive this.
    explicit CBraskSettings(QSettings& store) : m_store(store) {}
    CBraskSettings(const CBraskSettings&) = delete;
    CBraskSettings& operator=(const CBraskSettings&) = delete;

    // The store itself, for the framework's own keys.
    QSettings& GetStore() const { return m_store; }

    // View/Measure: what the figures count; apparent bytes by default.
    EMeasure GetMeasure() const;
    void SetMeasure(EMeasure eMeasure);
    // View/FollowDisk: the list follows the disk's changes; on by default.
    bool IsFollowingDisk() const;
    void SetFollowingDisk(bool bFollow);
    // View/Units: sizes in KiB, MiB... rather than bytes; off by default.
    bool IsShowingUnits() const;
    void SetShowingUnits(bool bUnits);

    // View/KeepSort: the rows' order stays across folders and runs; off by default.
    bool IsSortKept() const;
    void SetSortKept(bool bKept);
    // View/SortColumn: the column sorted by, -1 (the default) for none.
    int GetSortColumn() const;
    void SetSortColumn(int nColumn);
    // View/SortAscending: on by default.
    bool IsSortAscending() const;
    void SetSortAscending(bool bAscending);

    // View/Treemap, View/LargestFiles, View/FileKinds: the overview's parts; all shown by
    // default.
    bool IsTreemapShown() const;
    void SetTreemapShown(bool bShown);
    bool AreLargestFilesShown() const;
    void SetLargestFilesShown(bool bShown);
    bool AreFileKindsShown() const;
    void SetFileKindsShown(bool bShown);

    // View/WatchBudget: the watches a kept tree may take; none set by default (nor when the
    // value is not a number), and nullopt removes it.
    std::optional<std::size_t> GetWatchBudget() const;
    void SetWatchBudget(std::optional<std::size_t> nBudget);

    // Window/OverviewSplit: the splitter's own state between list and overview; empty by
    // default.
    QByteArray GetOverviewSplit() const;
    void SetOverviewSplit(const QByteArray& state);

    // Columns/Widths: pixels per column, in column order; empty by default. A width that
    // cannot be read is 0.
    std::vector<int> GetColumnWidths() const;
    void SetColumnWidths(const std::vector<int>& widths);

    // Scan/Exclude, Scan/ExcludeFrom, Scan/ExcludeCaches, Scan/OneFileSystem: the scan
    // rules; none by default. Empty patterns are left out.
    CScanRulesSettings GetScanRules() const;
    void SetScanRules(const CScanRulesSettings& rules);

private:
    QSettings& m_store;
};
