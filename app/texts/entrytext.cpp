// SPDX-License-Identifier: MIT
#include "texts/entrytext.h"

#include <sys/stat.h>

#include <QDateTime>

#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "res/resource.h"
#include "text/displayname.h"
#include "text/formatbytecount.h"
#include "text/formatpercent.h"
#include "text/terminaltext.h"

namespace {

// Builds the texts of a list row: its name, figures, tooltip lines and the sentence for assistive
// technologies. Names pass through DisplayName and TerminalText before they are decoded as UTF-8,
// so the visible row and the spoken one use the same form. IsIncomplete and IncompleteNote test
// the same two conditions and must change together, or a row could carry the mark without giving a
// reason. Sentences come from the string resources and take formatted figures as arguments. The
// functions keep no state, and ModifiedTip queries the file system itself each time it is called.
QString ShownName(const CUsageEntry& entry) {
    return QString::fromUtf8(TerminalText(DisplayName(entry.m_strName)));
}

}  // namespace

// After a stop every folder counts as incomplete, even one with no unreadable folders below it,
// while a file is judged by its own count alone.
bool IsIncomplete(const CUsageEntry& entry, bool bScanStopped) {
    return entry.m_nUnreadable > 0 || (bScanStopped && entry.m_bFolder != 0);
}

QString EntryRowName(const CUsageEntry& entry, bool bScanStopped) {
    const QString strName = ShownName(entry);
    return IsIncomplete(entry, bScanStopped) ? CResString::Load(IDS_INCOMPLETE_MARK) + strName
                                             : strName;
}

QString DecodedPathTip(const std::string& strPath) {
    const QString strDecoded = DecodedPath(strPath);
    // Comparing the two finished texts avoids searching for escapes: if they are equal, the extra
    // line would tell the user nothing new.
    return strDecoded == ShownPath(strPath)
               ? QString()
               : CResString::Load(IDS_TIP_DECODED_NAME).arg(strDecoded);
}

// A stopped scan also counts the folders it broke off in as unreadable, so after a stop only
// the stop is given as the reason.
QString IncompleteNote(const CUsageEntry& entry, bool bScanStopped) {
    if (bScanStopped && entry.m_bFolder != 0) {
        return CResString::Load(IDS_STOPPED_BELOW);
    }
    // After a stopped scan only an entry that is not a folder gets this far.
    if (entry.m_nUnreadable > 0) {
        return CResString::Load(IDS_UNREADABLE_BELOW)
            .arg(QString::fromLatin1(FormatByteCount(entry.m_nUnreadable).c_str()));
    }
    return {};
}

QString EntryAccessibleText(const CUsageEntry& entry, bool bScanStopped, EMeasure eMeasure) {
    // The three arguments go into one arg call, which replaces all the places in a single pass.
    // With chained calls, a file named "a%2" would have part of its name replaced by the size.
    QString strText =
        CResString::Load(entry.m_bFolder != 0 ? IDS_ACC_FOLDER_ROW : IDS_ACC_FILE_ROW)
            .arg(ShownName(entry),
                 QString::fromLatin1(FormatByteCount(entry.GetBytes(eMeasure)).c_str()),
                 QString::fromLatin1(FormatPercent(entry.GetPermille(eMeasure)).c_str()));
    // Joined before the note, so that the exclusion reads as one more item of the list and the
    // note follows as a sentence of its own.
    if (entry.m_bExcluded) {
        strText += QStringLiteral("、") + CResString::Load(IDS_TIP_EXCLUDED);
    }
    const QString strNote = IncompleteNote(entry, bScanStopped);
    return strNote.isEmpty() ? strText : strText + QLatin1Char(' ') + strNote;
}

QString SizeText(ByteCount nBytes, bool bUnits) {
    return QString::fromLatin1(
        (bUnits ? FormatByteUnits(nBytes) : FormatByteCount(nBytes)).c_str());
}

QString ChangeText(const CResultComparison::CChange* pChange, bool bUnits) {
    if (pChange == nullptr) {
        return {};
    }
    // New and gone children get a word and no figure; only a kept child goes on to the signed
    // change below.
    switch (pChange->m_eKind) {
        case CResultComparison::EKind::kNew:
            return CResString::Load(IDS_CHANGE_NEW);
        case CResultComparison::EKind::kGone:
            return CResString::Load(IDS_CHANGE_GONE);
        case CResultComparison::EKind::kKept:
            break;
    }
    return QString::fromUtf8(FormatByteChange(pChange->m_change, bUnits).c_str());
}

QString SizeTip(ByteCount nBytes, EMeasure eMeasure) {
    return CResString::Load(eMeasure == EMeasure::kApparent ? IDS_TIP_SIZE : IDS_TIP_DISK_SIZE)
        .arg(SizeText(nBytes, false), SizeText(nBytes, true));
}

QString ContentsTip(std::uint64_t nFiles, std::uint64_t nFolders) {
    return CResString::Load(IDS_TIP_CONTENTS)
        .arg(QString::fromLatin1(FormatByteCount(nFiles).c_str()),
             QString::fromLatin1(FormatByteCount(nFolders).c_str()));
}

// The link itself, not what it points to: the list counts links as they are.
QString ModifiedTip(const std::string& strPath) {
    struct stat status {};
    if (::lstat(strPath.c_str(), &status) != 0) {
        return {};
    }
    // The seconds are widened to 64 bits before the multiplication, so a 32-bit time_t cannot
    // overflow it. The nanoseconds are cut to whole milliseconds: 2 s and 345678901 ns make 2345
    // ms. The resulting QDateTime is in local time.
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000);
    return CResString::Load(IDS_TIP_MODIFIED)
        .arg(modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString ChangeTip(const CResultComparison::CChange& change) {
    // Used by the gone and kept cases; a new child's text has no stored size to give.
    const QString strStored = QString::fromLatin1(FormatByteCount(change.m_nStoredBytes).c_str());
    switch (change.m_eKind) {
        case CResultComparison::EKind::kNew:
            return CResString::Load(IDS_TIP_CHANGE_NEW);
        case CResultComparison::EKind::kGone:
            return CResString::Load(IDS_TIP_CHANGE_GONE).arg(strStored);
        case CResultComparison::EKind::kKept:
            break;
    }
    return CResString::Load(IDS_TIP_CHANGE)
        .arg(QString::fromUtf8(FormatByteChange(change.m_change).c_str()), strStored);
}
