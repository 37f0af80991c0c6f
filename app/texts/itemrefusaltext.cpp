// SPDX-License-Identifier: MIT
#include "texts/itemrefusaltext.h"

#include <limits.h>

#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "fw/shellexecute.h"
#include "res/resource.h"

namespace {

// Words the message shown when an item command is turned down. Both public functions fill the same
// frame, IDS_ITEM_REFUSED, with the item's path and then a reason. ItemRefusalText takes its
// reason from ReasonText, which switches on the refusal and uses KindText to name kinds of item,
// while PathTooLongText builds its own from two lengths. KindText always gives a word, falling
// back to the one for other kinds.
QString KindText(EItemKind eKind) {
    switch (eKind) {
        case EItemKind::kFolder:
            return CResString::Load(IDS_ITEM_KIND_FOLDER);
        case EItemKind::kNotFolder:
            return CResString::Load(IDS_ITEM_KIND_NOT_FOLDER);
        case EItemKind::kFile:
            return CResString::Load(IDS_ITEM_KIND_FILE);
        case EItemKind::kLink:
            return CResString::Load(IDS_ITEM_KIND_LINK);
        case EItemKind::kOther:
            break;
    }
    return CResString::Load(IDS_ITEM_KIND_OTHER);
}

QString ReasonText(const CResolvedItem& item, EItemKind eRow) {
    // The place the resolution reports, which may differ from the item's own path. Only the kind
    // mismatch leaves it out, naming two kinds instead.
    const QString strAt = ShownPath(item.m_strAt);
    switch (item.m_eRefusal) {
        case EItemRefusal::kRootReplaced:
            return CResString::Load(IDS_ITEM_ROOT_REPLACED).arg(strAt);
        // These two share a sentence, and the system's text for the error number tells them apart.
        case EItemRefusal::kRootUnreachable:
        case EItemRefusal::kMissing:
            return CResString::Load(IDS_ITEM_CANNOT_OPEN)
                .arg(strAt, CShellExecute::ErrorText(item.m_nError));
        case EItemRefusal::kOutsideRoot:
            return CResString::Load(IDS_ITEM_OUTSIDE_ROOT).arg(strAt);
        case EItemRefusal::kNotFolderOnWay:
            return CResString::Load(IDS_ITEM_NOT_FOLDER_ON_WAY).arg(strAt, KindText(item.m_eFound));
        // The kind the row claimed comes first and the kind found second; swapping them would
        // reverse the message.
        case EItemRefusal::kKindDiffers:
            return CResString::Load(IDS_ITEM_KIND_DIFFERS)
                .arg(KindText(eRow), KindText(item.m_eFound));
        case EItemRefusal::kObjectDiffers:
            return CResString::Load(IDS_ITEM_OBJECT_DIFFERS).arg(strAt);
        case EItemRefusal::kNone:
            break;
    }
    return {};
}

}  // namespace

QString ItemRefusalText(const CResolvedItem& item, std::string_view strPath, EItemKind eRow) {
    return CResString::Load(IDS_ITEM_REFUSED).arg(ShownPath(strPath), ReasonText(item, eRow));
}

// Lengths are in bytes, so "é" in UTF-8 counts as two. PATH_MAX includes the terminating NUL,
// which is why the limit shown is one less: 4095 where PATH_MAX is 4096.
QString PathTooLongText(std::string_view strPath) {
    return CResString::Load(IDS_ITEM_REFUSED)
        .arg(ShownPath(strPath),
             CResString::Load(IDS_ITEM_PATH_TOO_LONG)
                 .arg(QString::number(strPath.size()), QString::number(PATH_MAX - 1)));
}
