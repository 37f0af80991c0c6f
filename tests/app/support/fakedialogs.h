// SPDX-License-Identifier: MIT
#pragma once

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPrinter>
#include <deque>
#include <functional>

#include "fw/dialogservice.h"

// Dialogs that answer from a script and record what they were asked, so that no test
// blocks on a modal dialog.
class CFakeDialogs : public CDialogService {
public:
    std::optional<std::string> ChooseFolder(QWidget*, const QString& strTitle,
                                            const std::string& strStart) override {
        m_folderTitles.push_back(strTitle);
        m_folderStarts.push_back(strStart);
        return Next(m_folders);
    }
    std::optional<std::string> ChooseOpenFile(QWidget*, const QString& strTitle,
                                              const QStringList& filters) override {
        m_fileTitles.push_back(strTitle);
        m_openFilters = filters;
        return Next(m_openFiles);
    }
    std::optional<std::string> ChooseSaveFile(QWidget*, const QString& strTitle, const QStringList&,
                                              const std::string& strProposed) override {
        m_fileTitles.push_back(strTitle);
        m_proposedNames.push_back(strProposed);
        return Next(m_saveFiles);
    }
    // A box with OK alone answers OK; a question takes the next of m_answers, or when they
    // have run out what Esc gives (No, else Cancel).
    QMessageBox::StandardButton ShowMessage(QWidget*, const QString& strText, QMessageBox::Icon,
                                            QMessageBox::StandardButtons buttons) override {
        m_messages.push_back(strText);
        if (buttons == QMessageBox::Ok) {
            return QMessageBox::Ok;
        }
        if (m_onQuestion) {
            m_onQuestion();
        }
        if (m_answers.empty()) {
            return buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Cancel;
        }
        const QMessageBox::StandardButton answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    int RunModal(QDialog& dialog) override {
        m_dialogTitles.push_back(dialog.windowTitle());
        if (m_onDialog) {
            m_onDialog(dialog);
        }
        return QDialog::Accepted;
    }
    // Prints to the PDF file m_strPrintFile; cancels when it is empty.
    bool SetupPrinter(QPrinter& printer, QWidget*) override {
        if (m_strPrintFile.isEmpty()) {
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_strPrintFile);
        return true;
    }
    // Records the menu's items, their states and its position, runs m_onMenu, then chooses
    // the item of m_nChooseID.
    QAction* TrackPopupMenu(QMenu& menu, const QPoint& position) override {
        m_menuItems.clear();
        m_menuPosition = position;
        if (m_onMenu) {
            m_onMenu();
        }
        QAction* pChosen = nullptr;
        for (QAction* pAction : menu.actions()) {
            m_menuItems.push_back({pAction->text(), pAction->isEnabled()});
            if (pAction->data().toUInt() == m_nChooseID) {
                pChosen = pAction;
            }
        }
        ++m_nMenusShown;
        return pChosen;
    }

    // Answers, in order; an empty optional is a cancel. Running out also cancels.
    std::deque<std::optional<std::string>> m_folders, m_openFiles, m_saveFiles;
    std::deque<QMessageBox::StandardButton> m_answers;
    UINT m_nChooseID = 0;
    QString m_strPrintFile;
    std::function<void(QDialog&)> m_onDialog;
    std::function<void()> m_onMenu;
    // Runs while a question stands open, before it is answered.
    std::function<void()> m_onQuestion;
    // What was asked.
    QStringList m_folderTitles, m_messages, m_dialogTitles, m_openFilters;
    QStringList m_fileTitles;  // of the open and save dialogs
    std::vector<std::string> m_proposedNames;
    std::vector<std::string> m_folderStarts;
    std::vector<std::pair<QString, bool>> m_menuItems;  // text, enabled
    QPoint m_menuPosition;
    int m_nMenusShown = 0;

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
