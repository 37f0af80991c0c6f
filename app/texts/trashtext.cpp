// SPDX-License-Identifier: MIT
#include "texts/trashtext.h"

#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "fw/shellexecute.h"
#include "res/resource.h"

namespace {

// The sentence that says why the trash was refused; "" when none was.
QString RefusalText(const CTrashResult& result) {
    // This is the refused trash folder, not the item being moved; TrashFailureText adds the item's
    // path around the sentence.
    const QString strFolder = ShownPath(result.m_strRefused);
    switch (result.m_eRefusal) {
        case ETrashRefusal::kLink:
            return CResString::Load(IDS_TRASH_IS_LINK).arg(strFolder);
        case ETrashRefusal::kNotFolder:
            return CResString::Load(IDS_TRASH_NOT_FOLDER).arg(strFolder);
        case ETrashRefusal::kOtherOwner:
            return CResString::Load(IDS_TRASH_OTHER_OWNER).arg(strFolder);
        case ETrashRefusal::kOpenToOthers:
            return CResString::Load(IDS_TRASH_OPEN_TO_OTHERS).arg(strFolder);
        case ETrashRefusal::kRemoteMount:
            return CResString::Load(IDS_TRASH_REMOTE_MOUNT).arg(strFolder);
        case ETrashRefusal::kNone:
            break;
    }
    return {};
}

}  // namespace

// A refusal takes precedence over the error number, which is turned into text only when the trash
// was not refused. RefusalText is therefore not called with kNone from here.
QString TrashFailureText(const CTrashResult& result, std::string_view strPath) {
    const QString strWhy = result.m_eRefusal != ETrashRefusal::kNone
                               ? RefusalText(result)
                               : CShellExecute::ErrorText(result.m_nError);
    // The flag picks the outer sentence independently of the reason, so both resources must take
    // the item's path first and the reason second.
    return CResString::Load(result.m_bNoTrash ? IDS_TRASH_NO_TRASH : IDS_TRASH_FAILED)
        .arg(ShownPath(strPath), strWhy);
}
