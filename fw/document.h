// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "base/filereading.h"
#include "fw/archive.h"
#include "fw/cmdtarget.h"

class CSingleDocTemplate;
class CView;

// A document: the data that the views show, with its title, the file it came from and
// its views. It handles Save (ID_FILE_SAVE) and Save As (ID_FILE_SAVE_AS).
class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    virtual void SetTitle(const std::string& strTitle);
    const std::string& GetTitle() const { return m_strTitle; }
    // Sets the file and the title (its name), and adds the file to the recent-file list.
    virtual void SetPathName(const std::string& strPathName, bool bAddToRecent = true);
    const std::string& GetPathName() const { return m_strPathName; }

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    // In the order they were added.
    const std::vector<CView*>& GetViews() const { return m_views; }
    // Calls OnUpdate of every view but pSender; every one has run when this returns.
    void UpdateAllViews(CView* pSender, long lHint = 0, void* pHint = nullptr);

    // Clears the file name and the changed flag and calls DeleteContents; true to go on.
    virtual bool OnNewDocument();
    // Reads the file through Serialize; reports a failure to the user and returns false.
    // Anything but a regular file or a FIFO of at most 1 GiB is refused before the document
    // changes. The file is read off the window's thread (see ReadInBackground); a reading
    // that the user stopped returns false without a word, and the document is as it was.
    virtual bool OnOpenDocument(const std::string& strPathName);
    // Whether the last OnOpenDocument was stopped by the user: nothing is known against the
    // file.
    bool WasOpenStopped() const { return m_bOpenStopped; }
    // Writes the file through Serialize, never leaving a half-written file behind; a failure
    // is reported with the file and why.
    virtual bool OnSaveDocument(const std::string& strPathName);
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& ar);
    // The name that Save As proposes: the title cut before its first ":", "/" or "\".
    virtual std::string GetDefaultSaveName() const;

    // Whether Save may write over the document's file without asking; when not, Save asks
    // for a name as Save As does.
    virtual bool CanSaveInPlace() const { return true; }

    // Saves to strPathName, or asks for a name when it is empty; true when saved. The dialog
    // opens in the folder of the last result file (this document's, or the most recent one
    // of the recent-file list), or in the home folder.
    bool DoSave(const std::string& strPathName);

    void SetDocTemplate(CSingleDocTemplate* pTemplate) { m_pDocTemplate = pTemplate; }

protected:
    // Where a save dialog opens (see DoSave).
    std::string SaveFolder() const;

    enum class EReadOutcome { kRead, kStopped, kFailed };
    // Reads strPathName on a thread of its own through read (see CFileReading), while the
    // window of the first view waits for it: it goes on drawing, shows the bytes read and
    // takes Esc, which stops the reading. kFailed for a file that cannot be opened or read.
    EReadOutcome ReadInBackground(const std::string& strPathName, CFileReading::CRead read);
    // The whole of in, at most 1 GiB; nothing for more or when memory runs short. A file whose
    // size, nSize, is beyond that is refused before any of it is read.
    static std::optional<std::string> ReadDocumentBytes(std::istream& in,
                                                        std::optional<std::uint64_t> nSize);
    // Replaces the contents with those of bytes, a whole file, through Serialize; a failure
    // is reported and returns false. An empty file leaves the document as it was.
    bool LoadDocument(std::string& bytes);

private:
    void OnFileSave();
    void OnFileSaveAs();

    std::string m_strTitle;
    std::string m_strPathName;
    bool m_bModified = false;
    bool m_bOpenStopped = false;
    std::vector<CView*> m_views;
    CSingleDocTemplate* m_pDocTemplate = nullptr;
};
