// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "settings/scanrulessettings.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// View > 走査の設定: what scans leave out, as the command line's --exclude, --exclude-from,
// --exclude-caches and --one-file-system do. The caller keeps and applies what it gives.
class CScanRulesDialog : public QDialog {
public:
    CScanRulesDialog(const CScanRulesSettings& settings, QWidget* pParent);

    // What the dialog holds now: one pattern a line, blank lines dropped.
    CScanRulesSettings GetSettings() const;

    // Its parts, for the tests that fill it in.
    QPlainTextEdit& GetPatterns() const { return *m_pPatterns; }
    QLineEdit& GetPatternFile() const { return *m_pPatternFile; }
    QCheckBox& GetExcludeCaches() const { return *m_pCaches; }
    QCheckBox& GetOneFileSystem() const { return *m_pOneFileSystem; }

private:
    void ChoosePatternFile();

    QPlainTextEdit* m_pPatterns;
    QLineEdit* m_pPatternFile;
    QCheckBox* m_pCaches;
    QCheckBox* m_pOneFileSystem;
};
