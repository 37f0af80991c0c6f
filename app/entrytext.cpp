// SPDX-License-Identifier: MIT
#include "entrytext.h"

#include "displayname.h"
#include "formatbytecount.h"
#include "formatpercent.h"
#include "resstring.h"

bool IsIncomplete(const CUsageEntry& entry, bool bScanStopped) {
    return entry.m_nUnreadable > 0 || (bScanStopped && entry.m_bFolder != 0);
}

QString EntryRowName(const CUsageEntry& entry, bool bScanStopped) {
    const QString strName = QString::fromUtf8(DisplayName(entry.m_strName));
    return IsIncomplete(entry, bScanStopped) ? CResString::Load(IDS_INCOMPLETE_MARK) + strName
                                             : strName;
}

// A stopped scan also counts the folders it broke off in as unreadable, so after a stop only
// the stop is given as the reason.
QString IncompleteNote(const CUsageEntry& entry, bool bScanStopped) {
    if (bScanStopped && entry.m_bFolder != 0) {
        return CResString::Load(IDS_STOPPED_BELOW);
    }
    if (entry.m_nUnreadable > 0) {
        return CResString::Load(IDS_UNREADABLE_BELOW)
            .arg(QString::fromLatin1(FormatByteCount(entry.m_nUnreadable).c_str()));
    }
    return {};
}

QString EntryAccessibleText(const CUsageEntry& entry, bool bScanStopped, EMeasure eMeasure) {
    QString strText =
        CResString::Load(entry.m_bFolder != 0 ? IDS_ACC_FOLDER_ROW : IDS_ACC_FILE_ROW)
            .arg(QString::fromUtf8(DisplayName(entry.m_strName)),
                 QString::fromLatin1(FormatByteCount(entry.GetBytes(eMeasure)).c_str()),
                 QString::fromLatin1(FormatPercent(entry.GetPermille(eMeasure)).c_str()));
    const QString strNote = IncompleteNote(entry, bScanStopped);
    return strNote.isEmpty() ? strText : strText + QLatin1Char(' ') + strNote;
}
