// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "removal/posixremovalsystem.h"

// The real removal's calls over a real tree, but for the failures a test names: an
// operation ("open", "list", "unlink", "rmdir") at a path below the folder given to Watch
// ("" for that folder) fails with the errno value given. Every unlink that goes through is
// told to m_onUnlinked, so that a test can stop the removal part way, and each folder opened
// to m_beforeOpen.
class CFakeRemovalSystem : public CRemovalSystem {
public:
    // nFolder: the open folder that paths are named from.
    void Watch(int nFolder) { m_paths[nFolder] = ""; }
    void FailAt(const std::string& strOperation, const std::string& strPath, int nError) {
        m_failures[{strOperation, strPath}] = nError;
    }
    std::function<void()> m_onUnlinked;
    // Told of each folder about to be opened (by its path, as FailAt names it), so that a
    // test can move things under the removal.
    std::function<void(const std::string&)> m_beforeOpen;

    int OpenFolder(int nParent, const char* pszName) override {
        const std::string strPath = PathOf(nParent, pszName);
        if (const int nError = FailureAt("open", strPath)) {
            return -nError;
        }
        if (m_beforeOpen) {
            m_beforeOpen(strPath);
        }
        const int nFolder = m_real.OpenFolder(nParent, pszName);
        if (nFolder >= 0) {
            m_paths[nFolder] = strPath;
            m_nMostOpen = std::max(m_nMostOpen, OpenCount());
        }
        return nFolder;
    }
    long ReadEntries(int nFolder, char* pBuffer, std::size_t nSize) override {
        const int nError = FailureAt("list", m_paths[nFolder]);
        return nError != 0 ? -nError : m_real.ReadEntries(nFolder, pBuffer, nSize);
    }
    int StatEntry(int nFolder, const char* pszName, CRemovalStat& stat) override {
        return m_real.StatEntry(nFolder, pszName, stat);
    }
    int Unlink(int nFolder, const char* pszName, bool bFolder) override {
        if (const int nError = FailureAt(bFolder ? "rmdir" : "unlink", PathOf(nFolder, pszName))) {
            return nError;
        }
        const int nError = m_real.Unlink(nFolder, pszName, bFolder);
        if (nError == 0 && m_onUnlinked) {
            m_onUnlinked();
        }
        return nError;
    }
    void CloseFolder(int nFolder) override {
        m_paths.erase(nFolder);
        m_real.CloseFolder(nFolder);
    }
    // Descriptors the remover holds open now.
    std::size_t OpenCount() const { return m_paths.size() - 1; }
    // The most it held open at once.
    std::size_t MostOpen() const { return m_nMostOpen; }

private:
    std::string PathOf(int nFolder, const std::string& strName) {
        const auto found = m_paths.find(nFolder);
        const std::string strFolder = found != m_paths.end() ? found->second : "?";
        if (strName == "..") {
            const auto nSlash = strFolder.rfind('/');
            return nSlash == std::string::npos ? "" : strFolder.substr(0, nSlash);
        }
        return strFolder.empty() ? strName : strFolder + "/" + strName;
    }
    int FailureAt(const std::string& strOperation, const std::string& strPath) const {
        const auto found = m_failures.find({strOperation, strPath});
        return found != m_failures.end() ? found->second : 0;
    }

    CPosixRemovalSystem m_real;
    std::map<int, std::string> m_paths;
    std::map<std::pair<std::string, std::string>, int> m_failures;
    std::size_t m_nMostOpen = 0;
};
