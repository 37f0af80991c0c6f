// SPDX-License-Identifier: MIT
#include "fw/dialogservice.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <utility>

#include "fw/resstring.h"

namespace {

CDialogService* s_pService = nullptr;
QStringList s_notes;  // of the CMessageNote objects alive, oldest first

std::string ToPath(const QString& strPath) {
    return QFile::encodeName(strPath).toStdString();
}

}  // namespace

CDialogService& CDialogService::Get() {
    static CDialogService s_realDialogs;
    return s_pService ? *s_pService : s_realDialogs;
}

CDialogService* CDialogService::Exchange(CDialogService* pService) {
    return std::exchange(s_pService, pService);
}

std::optional<std::string> CDialogService::ChooseFolder(QWidget* pOwner, const QString& strTitle,
                                                        const std::string& strStart) {
    const QString strFolder = QFileDialog::getExistingDirectory(
        pOwner, strTitle, QFile::decodeName(QByteArray::fromStdString(strStart)));
    return strFolder.isEmpty() ? std::nullopt : std::optional(ToPath(strFolder));
}

std::optional<std::string> CDialogService::ChooseOpenFile(QWidget* pOwner, const QString& strTitle,
                                                          const QStringList& filters) {
    const QString strFile = QFileDialog::getOpenFileName(pOwner, strTitle, QString(),
                                                         filters.join(QStringLiteral(";;")));
    return strFile.isEmpty() ? std::nullopt : std::optional(ToPath(strFile));
}

std::optional<std::string> CDialogService::ChooseSaveFile(QWidget* pOwner, const QString& strTitle,
                                                          const QStringList& filters,
                                                          const std::string& strProposed) {
    const QString strFile = QFileDialog::getSaveFileName(
        pOwner, strTitle, QFile::decodeName(QByteArray::fromStdString(strProposed)),
        filters.join(QStringLiteral(";;")));
    return strFile.isEmpty() ? std::nullopt : std::optional(ToPath(strFile));
}

QMessageBox::StandardButton CDialogService::ShowMessage(QWidget* pOwner, const QString& strText,
                                                        QMessageBox::Icon icon,
                                                        QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, CResString::Load(AFX_IDS_APP_TITLE), strText, buttons, pOwner);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int CDialogService::RunModal(QDialog& dialog) {
    return dialog.exec();
}

QAction* CDialogService::TrackPopupMenu(QMenu& menu, const QPoint& position) {
    return menu.exec(position);
}

bool CDialogService::SetupPrinter(QPrinter& printer, QWidget* pOwner) {
    QPrintDialog dialog(&printer, pOwner);
    return dialog.exec() == QDialog::Accepted;
}

QMessageBox::StandardButton AfxMessageBox(const QString& strText) {
    QStringList lines(strText);
    lines += s_notes;
    return CDialogService::Get().ShowMessage(QApplication::activeWindow(),
                                             lines.join(QLatin1Char('\n')), QMessageBox::Warning,
                                             QMessageBox::Ok);
}

QMessageBox::StandardButton AfxMessageBox(UINT nIDPrompt) {
    return AfxMessageBox(CResString::Load(nIDPrompt));
}

CMessageNote::CMessageNote(QString strLine) : m_strLine(std::move(strLine)) {
    s_notes.append(m_strLine);
}

CMessageNote::~CMessageNote() {
    s_notes.removeAt(s_notes.lastIndexOf(m_strLine));
}
