// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include "fw/scopedoverride.h"

#include "fw/fwids.h"

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QPrinter;
class QWidget;

// Every modal dialog the program shows goes through here, so that tests can put a script
// in its place and never block on a dialog. Paths are byte strings, as the file system
// has them.
class CDialogService {
public:
    virtual ~CDialogService() = default;

    // A folder, or nothing when the user cancels; the picker opens in strStart (empty: the
    // working folder).
    virtual std::optional<std::string> ChooseFolder(QWidget* pOwner, const QString& strTitle,
                                                    const std::string& strStart);
    // A file to open, or nothing.
    virtual std::optional<std::string> ChooseOpenFile(QWidget* pOwner, const QString& strTitle,
                                                      const QStringList& filters);
    // A file to save to, starting from strProposed (a path: the dialog opens in its folder
    // with its name filled in), or nothing.
    virtual std::optional<std::string> ChooseSaveFile(QWidget* pOwner, const QString& strTitle,
                                                      const QStringList& filters,
                                                      const std::string& strProposed);
    // A message box with the program's caption; returns the button chosen.
    virtual QMessageBox::StandardButton ShowMessage(QWidget* pOwner, const QString& strText,
                                                    QMessageBox::Icon icon,
                                                    QMessageBox::StandardButtons buttons);
    // Runs a dialog of the program's own (the About box) to its end.
    virtual int RunModal(QDialog& dialog);
    // Shows menu at a screen position; returns the action chosen, or nullptr.
    virtual QAction* TrackPopupMenu(QMenu& menu, const QPoint& position);
    // Lets the user choose a printer (or a PDF file) for printer; false when cancelled.
    virtual bool SetupPrinter(QPrinter& printer, QWidget* pOwner);

    // The service in use; the real dialogs unless a test has put another in their place
    // (CScopedDialogService).
    static CDialogService& Get();

private:
    friend class CScopedOverride<CDialogService>;
    // Puts pService in use (not owned; nullptr: the real dialogs); returns the one before.
    static CDialogService* Exchange(CDialogService* pService);
};

// A test's own dialogs for as long as it lives.
using CScopedDialogService = CScopedOverride<CDialogService>;

// The framework's message box: caption "Brask", warning icon, OK. The lines of the notes
// alive (CMessageNote) follow the text.
QMessageBox::StandardButton AfxMessageBox(const QString& strText);
QMessageBox::StandardButton AfxMessageBox(UINT nIDPrompt);

// While it lives, every message of AfxMessageBox gets strLine on a line of its own after its
// text: the context that a message of the framework's lacks, such as which file it was about.
class CMessageNote {
public:
    explicit CMessageNote(QString strLine);
    ~CMessageNote();
    CMessageNote(const CMessageNote&) = delete;
    CMessageNote& operator=(const CMessageNote&) = delete;

private:
    QString m_strLine;
};
