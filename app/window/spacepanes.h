// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CStatusBar;
class QTimer;
class QWidget;

// The status bar's free-space pane: what the file system of the shown folder has left, so
// that the figures above can be weighed against it. It is read again on a timer while the
// window is active, since other programs fill and free the disk too.
class CSpacePanes {
public:
    struct CSpace {
        std::uint64_t m_nAvailable = 0;  // what the user can still write
        std::uint64_t m_nFree = 0;       // with the blocks kept for root
        std::uint64_t m_nTotal = 0;
    };

    // units: whether sizes are shown with units, as the list shows them at the time.
    CSpacePanes(CStatusBar& statusBar, QWidget& window, std::function<bool()> units);
    ~CSpacePanes();
    CSpacePanes(const CSpacePanes&) = delete;
    CSpacePanes& operator=(const CSpacePanes&) = delete;

    // Shows the space of the file system that holds strFolder (empty: none is shown);
    // nFolder, when not -1, is a descriptor of it, read without walking the path again.
    void Show(const std::string& strFolder, int nFolder = -1);
    static std::optional<CSpace> Read(const std::string& strFolder, int nFolder);

    // How often the pane is read again while the window is active.
    static constexpr int kRefreshMs = 5000;

private:
    void Refresh();

    CStatusBar& m_statusBar;
    QWidget& m_window;
    std::function<bool()> m_units;
    std::string m_strFolder;
    int m_nFolder = -1;
    QTimer* m_pTimer;
};
