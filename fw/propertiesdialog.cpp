// SPDX-License-Identifier: MIT
#include "propertiesdialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "elidemiddle.h"
#include "formatbytecount.h"

CPropertiesDialog::CPropertiesDialog(const std::string& strPath, const struct stat& status,
                                     QWidget* pOwner)
    : QDialog(pOwner) {
    setWindowTitle(QStringLiteral("プロパティ"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pForm = new QFormLayout;
    pLayout->addLayout(pForm);

    AddRow(pForm, QStringLiteral("場所:"), "path", ShownPath(strPath));
    AddRow(pForm, QStringLiteral("サイズ:"), "size",
           QString::fromStdString(FormatByteCount(static_cast<std::uint64_t>(status.st_size))) +
               QStringLiteral(" バイト"));
    AddRow(pForm, QStringLiteral("種類:"), "type", TypeText(status));
    AddRow(pForm, QStringLiteral("更新日時:"), "modified", TimeText(status.st_mtim));
    AddRow(pForm, QStringLiteral("アクセス日時:"), "accessed", TimeText(status.st_atim));
    AddRow(pForm, QStringLiteral("属性変更日時:"), "changed", TimeText(status.st_ctim));

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

QString CPropertiesDialog::TypeText(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) {
        return QStringLiteral("フォルダ");
    }
    if (S_ISREG(status.st_mode)) {
        return QStringLiteral("ファイル");
    }
    if (S_ISLNK(status.st_mode)) {
        return QStringLiteral("シンボリック リンク");
    }
    return QStringLiteral("その他");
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
