// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "document.h"
#include "scanresult.h"

// The document: the scanned folder and its result, which the views and the frame read
// directly. Result files hold the scan result; opening one shows its folder scanned afresh.
class CBraskDoc : public CDocument, public CScanResult {
public:
    CBraskDoc();

    // The title goes to the document (and so to the window) as well as to the scan result.
    void SetTitle(const std::string& strTitle) override;
    using CDocument::GetTitle;

    void Serialize(CArchive& ar) override;
    // Asks for a folder; true when one was chosen. The views' first update scans it.
    bool OnNewDocument() override;
    // The scanned folder's last name ("root" for "/").
    std::string GetDefaultSaveName() const override;

    // Cuts the last component off the folder: /home/alice -> /home -> /.
    void GoUp();
    // Whether the folder has a parent.
    bool CanGoUp() const;

    // The next New takes strFolder instead of asking (a folder named on the command line).
    void SetStartFolder(const std::string& strFolder) { m_strStartFolder = strFolder; }
    // An absolute path without "." or ".." components and without trailing slashes.
    static std::string NormalizeFolder(const std::string& strFolder);

protected:
    // The window goes on painting, shows the progress and lets the user stop the scan.
    void WaitForScan(CFolderScanner& scanner) override;

private:
    std::string m_strStartFolder;
};
