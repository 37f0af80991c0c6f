// SPDX-License-Identifier: MIT
#include "itemcommands/propertiesdialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <grp.h>
#include <pwd.h>

#include <vector>

#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "res/resource.h"
#include "text/formatbytecount.h"

// Shows what a path and a stat record say about one item, one row of selectable text for each
// fact, with mode bits, ids and times turned into readable text. A file's size stands there at
// once. A folder's rows start with a placeholder and fill in when the count passed to the dialog
// hands over its figures. Those may come at once or from another thread, so they are brought to
// the dialog's own thread before the labels change. The dialog owns the running count.
CPropertiesDialog::CPropertiesDialog(const std::string& strPath, const struct stat& status,
                                     QWidget* pOwner, const CCount& count)
    : QDialog(pOwner) {
    setWindowTitle(QStringLiteral("プロパティ"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pForm = new QFormLayout;
    pLayout->addLayout(pForm);

    AddRow(pForm, QStringLiteral("場所:"), "path", ShownPath(strPath));
    // A folder's st_size is that of the directory itself, not of what it holds, so its figures
    // come from count. For everything else, a link included, st_size is shown and count is not
    // called.
    if (S_ISDIR(status.st_mode)) {
        AddFolderRows(pForm, count);
    } else {
        AddRow(pForm, QStringLiteral("サイズ:"), "size",
               QString::fromStdString(FormatByteCount(static_cast<std::uint64_t>(status.st_size))) +
                   QStringLiteral(" バイト"));
    }
    AddRow(pForm, QStringLiteral("種類:"), "type", TypeText(status));
    AddRow(pForm, CResString::Load(IDS_PROP_OWNER), "owner", OwnerText(status.st_uid));
    AddRow(pForm, CResString::Load(IDS_PROP_GROUP), "group", GroupText(status.st_gid));
    AddRow(pForm, CResString::Load(IDS_PROP_PERMISSIONS), "permissions",
           PermissionsText(status.st_mode));
    AddRow(pForm, QStringLiteral("更新日時:"), "modified", TimeText(status.st_mtim));
    AddRow(pForm, QStringLiteral("アクセス日時:"), "accessed", TimeText(status.st_atim));
    AddRow(pForm, QStringLiteral("属性変更日時:"), "changed", TimeText(status.st_ctim));

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

CPropertiesDialog::~CPropertiesDialog() = default;

// The count may end on another thread: its figures are shown on the dialog's, and not at all
// once the dialog is gone (the walk goes first and waits for its thread).
void CPropertiesDialog::AddFolderRows(QFormLayout* pLayout, const CCount& count) {
    m_pSize =
        AddRow(pLayout, QStringLiteral("サイズ:"), "size", CResString::Load(IDS_PROP_COUNTING));
    m_pContents = AddRow(pLayout, CResString::Load(IDS_PROP_CONTENTS), "contents", QString());
    // Set before count is called, because count may hand over its figures at once: on this thread
    // invokeMethod then runs ShowContents directly, before m_pWalk is assigned. Set afterwards,
    // the flag would stay true with the figures already shown.
    m_bCounting = true;
    m_pWalk = count([this](const CFolderContents& contents) {
        QMetaObject::invokeMethod(this, [this, contents] { ShowContents(contents); });
    });
}

void CPropertiesDialog::ShowContents(const CFolderContents& contents) {
    m_bCounting = false;
    m_pSize->setText(QString::fromStdString(FormatByteCount(contents.m_nBytes)) +
                     QStringLiteral(" バイト"));
    QString strContents = CResString::Load(IDS_PROP_CONTENTS_TEXT)
                              .arg(QString::fromStdString(FormatByteCount(contents.m_nFiles)),
                                   QString::fromStdString(FormatByteCount(contents.m_nFolders)));
    if (contents.m_nUnreadable > 0) {
        strContents += QLatin1Char('\n') +
                       CResString::Load(IDS_UNREADABLE_FOLDERS)
                           .arg(QString::fromStdString(FormatByteCount(contents.m_nUnreadable)));
    }
    m_pContents->setText(strContents);
}

// Builds a type letter, nine permission letters and the octal value: 0100640 gives "-rw-r-----
// (0640)". The octal part keeps the low twelve bits, so 01777 ends in "(1777)".
QString CPropertiesDialog::PermissionsText(mode_t nMode) {
    const char cType = S_ISDIR(nMode)    ? 'd'
                       : S_ISLNK(nMode)  ? 'l'
                       : S_ISFIFO(nMode) ? 'p'
                       : S_ISSOCK(nMode) ? 's'
                       : S_ISCHR(nMode)  ? 'c'
                       : S_ISBLK(nMode)  ? 'b'
                                         : '-';
    QString strText(1, QLatin1Char(cType));
    // Owner, group, others; the set-id and sticky bits show in the execute places.
    const mode_t nSpecial[] = {S_ISUID, S_ISGID, S_ISVTX};
    const char cSpecial[] = {'s', 's', 't'};
    for (int nClass = 0; nClass < 3; ++nClass) {
        // The shift is 6, 3 and 0 for owner, group and others, which brings each class's bits down
        // to 4, 2 and 1.
        const int nShift = 6 - 3 * nClass;
        strText += (nMode >> nShift) & 4 ? QLatin1Char('r') : QLatin1Char('-');
        strText += (nMode >> nShift) & 2 ? QLatin1Char('w') : QLatin1Char('-');
        const bool bExecute = ((nMode >> nShift) & 1) != 0;
        // A special bit takes the execute place, in lower case when execute is set too and in
        // upper case when not: a file with 04755 starts "-rws", one with 04644 "-rwS".
        if (nMode & nSpecial[nClass]) {
            strText += QLatin1Char(bExecute ? cSpecial[nClass]
                                            : QChar(cSpecial[nClass]).toUpper().toLatin1());
        } else {
            strText += bExecute ? QLatin1Char('x') : QLatin1Char('-');
        }
    }
    return strText + QStringLiteral(" (%1)").arg(nMode & 07777, 4, 8, QLatin1Char('0'));
}

QString CPropertiesDialog::OwnerText(uid_t nUser) {
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* pFound = nullptr;
    // The strings of entry point into buffer, which must therefore live until the text is built.
    // pFound is null when the id has no entry or the lookup fails, and the bare number is shown.
    getpwuid_r(nUser, &entry, buffer.data(), buffer.size(), &pFound);
    return pFound
               ? QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(pFound->pw_name)).arg(nUser)
               : QString::number(nUser);
}

QString CPropertiesDialog::GroupText(gid_t nGroup) {
    std::vector<char> buffer(16384);
    group entry;
    group* pFound = nullptr;
    // A group's member list goes into buffer as well; a group that does not fit is shown by its
    // number alone.
    getgrgid_r(nGroup, &entry, buffer.data(), buffer.size(), &pFound);
    return pFound
               ? QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(pFound->gr_name)).arg(nGroup)
               : QString::number(nGroup);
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
    // Only whole seconds are used: two changes within the same second read alike.
    return QDateTime::fromSecsSinceEpoch(time.tv_sec)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QLabel* CPropertiesDialog::AddRow(QFormLayout* pLayout, const QString& strLabel,
                                  const char* pszName, const QString& strValue) {
    auto* pValue = new QLabel(strValue, this);
    pValue->setObjectName(QString::fromLatin1(pszName));
    // A file name is text, never markup.
    pValue->setTextFormat(Qt::PlainText);
    pValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pLayout->addRow(strLabel, pValue);
    return pValue;
}
