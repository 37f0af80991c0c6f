// SPDX-License-Identifier: MIT
#include "propertiesdialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "formatbytecount.h"

CPropertiesDialog::CPropertiesDialog(const std::string& strPath, const struct stat& status,
                                     QWidget* pOwner)
    : QDialog(pOwner) {
    setWindowTitle(QStringLiteral("Properties"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pForm = new QFormLayout;
    pLayout->addLayout(pForm);

    AddRow(pForm, QStringLiteral("Path:"), "path",
           QFile::decodeName(QByteArray::fromStdString(strPath)));
    AddRow(pForm, QStringLiteral("Size:"), "size",
           QString::fromStdString(FormatByteCount(static_cast<std::uint64_t>(status.st_size))) +
               QStringLiteral(" bytes"));
    AddRow(pForm, QStringLiteral("Type:"), "type", TypeText(status));
    AddRow(pForm, QStringLiteral("Modified:"), "modified", TimeText(status.st_mtim));
    AddRow(pForm, QStringLiteral("Accessed:"), "accessed", TimeText(status.st_atim));
    AddRow(pForm, QStringLiteral("Status changed:"), "changed", TimeText(status.st_ctim));

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

QString CPropertiesDialog::TypeText(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) {
        return QStringLiteral("Folder");
    }
    if (S_ISREG(status.st_mode)) {
        return QStringLiteral("File");
    }
    if (S_ISLNK(status.st_mode)) {
        return QStringLiteral("Symbolic link");
    }
    return QStringLiteral("Other");
}

QString CPropertiesDialog::TimeText(const struct timespec& time) {
    return QDateTime::fromSecsSinceEpoch(time.tv_sec)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void CPropertiesDialog::AddRow(QFormLayout* pLayout, const QString& strLabel, const char* pszName,
                               const QString& strValue) {
    auto* pValue = new QLabel(strValue, this);
    pValue->setObjectName(QString::fromLatin1(pszName));
    // A file name is text, never markup.
    pValue->setTextFormat(Qt::PlainText);
    pValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pLayout->addRow(strLabel, pValue);
}
