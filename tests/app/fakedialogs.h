// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <deque>

#include "dialogservice.h"

// Dialogs that answer from a script and record what they were asked, so that no test
// blocks on a modal dialog.
class CFakeDialogs : public CDialogService {
public:
    std::optional<std::string> ChooseFolder(QWidget*, const QString& strTitle) override {
        m_folderTitles.push_back(strTitle);
        return Next(m_folders);
    }
    std::optional<std::string> ChooseOpenFile(QWidget*, const QString&,
                                              const QStringList& filters) override {
        m_openFilters = filters;
        return Next(m_openFiles);
    }
    std::optional<std::string> ChooseSaveFile(QWidget*, const QString&, const QStringList&,
                                              const std::string& strProposed) override {
        m_proposedNames.push_back(strProposed);
        return Next(m_saveFiles);
    }
    QMessageBox::StandardButton ShowMessage(QWidget*, const QString& strText, QMessageBox::Icon,
                                            QMessageBox::StandardButtons) override {
        m_messages.push_back(strText);
        return QMessageBox::Ok;
    }
    int RunModal(QDialog& dialog) override {
        m_dialogTitles.push_back(dialog.windowTitle());
        return QDialog::Accepted;
    }

    // Answers, in order; an empty optional is a cancel. Running out also cancels.
    std::deque<std::optional<std::string>> m_folders, m_openFiles, m_saveFiles;
    // What was asked.
    QStringList m_folderTitles, m_messages, m_dialogTitles, m_openFilters;
    std::vector<std::string> m_proposedNames;

private:
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
