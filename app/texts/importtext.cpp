// SPDX-License-Identifier: MIT
#include "texts/importtext.h"

#include "fw/resstring.h"
#include "res/resource.h"

namespace {

using R = EImportReason;

// Turns the reason an import failed into one sentence. ReasonID picks the string resource,
// Argument supplies the figure or word for its placeholder, and ImportFailureText joins them and
// adds the byte offset when there is one. An ID of 0 means there is nothing to say, so it must not
// belong to a real sentence. The switch has no default, which lets a compiler warn about a reason
// without a case. A new reason whose sentence names a limit also needs a case in Argument, or it
// gets the detail text.
UINT ReasonID(EImportReason eReason) {
    switch (eReason) {
        case R::kEmpty:
            return IDS_IMPORT_EMPTY;
        case R::kCutShort:
            return IDS_IMPORT_CUT_SHORT;
        case R::kEndsTooEarly:
            return IDS_IMPORT_ENDS_TOO_EARLY;
        case R::kTooLarge:
            return IDS_IMPORT_TOO_LARGE;
        case R::kVersion:
            return IDS_IMPORT_VERSION;
        case R::kMinorVersion:
            return IDS_IMPORT_MINOR_VERSION;
        case R::kMisplacedArray:
            return IDS_IMPORT_MISPLACED_ARRAY;
        case R::kMisplacedObject:
            return IDS_IMPORT_MISPLACED_OBJECT;
        case R::kMisplacedNumber:
            return IDS_IMPORT_MISPLACED_NUMBER;
        case R::kMisplacedString:
            return IDS_IMPORT_MISPLACED_STRING;
        case R::kMisplacedValue:
            return IDS_IMPORT_MISPLACED_VALUE;
        case R::kFolderWithoutInfo:
            return IDS_IMPORT_FOLDER_WITHOUT_INFO;
        case R::kFoldersTooDeep:
            return IDS_IMPORT_FOLDERS_TOO_DEEP;
        case R::kValuesTooDeep:
            return IDS_IMPORT_VALUES_TOO_DEEP;
        case R::kRepeatedName:
            return IDS_IMPORT_REPEATED_NAME;
        case R::kNameNotString:
            return IDS_IMPORT_NAME_NOT_STRING;
        case R::kNotWholeNumber:
            return IDS_IMPORT_NOT_WHOLE_NUMBER;
        case R::kLoneLowSurrogate:
            return IDS_IMPORT_LONE_LOW_SURROGATE;
        case R::kLoneHighSurrogate:
            return IDS_IMPORT_LONE_HIGH_SURROGATE;
        case R::kLongName:
            return IDS_IMPORT_LONG_NAME;
        case R::kLongPath:
            return IDS_IMPORT_LONG_PATH;
        case R::kLongString:
            return IDS_IMPORT_LONG_STRING;
        case R::kLongNumber:
            return IDS_IMPORT_LONG_NUMBER;
        case R::kNoName:
            return IDS_IMPORT_NO_NAME;
        case R::kNameWithSlash:
            return IDS_IMPORT_NAME_WITH_SLASH;
        case R::kNameWithNul:
            return IDS_IMPORT_NAME_WITH_NUL;
        case R::kDotName:
            return IDS_IMPORT_DOT_NAME;
        case R::kRelativePath:
            return IDS_IMPORT_RELATIVE_PATH;
        case R::kPathWithDot:
            return IDS_IMPORT_PATH_WITH_DOT;
        case R::kSyntax:
            return IDS_IMPORT_SYNTAX;
        case R::kGzipCannotStart:
            return IDS_IMPORT_GZIP_CANNOT_START;
        case R::kGzipCutShort:
            return IDS_IMPORT_GZIP_CUT_SHORT;
        case R::kGzipCorrupt:
            return IDS_IMPORT_GZIP_CORRUPT;
        case R::kNone:
            break;
    }
    return 0;
}

// The one figure or word that the reason's sentence holds, if it holds one.
QString Argument(const CImportFailure& failure) {
    // Reasons about exceeding a limit give that limit: kLongName with a limit of 255 yields "255".
    // The others give the detail text, which is used only if the sentence has a place for it.
    switch (failure.m_eReason) {
        case R::kTooLarge:
        case R::kFoldersTooDeep:
        case R::kValuesTooDeep:
        case R::kLongName:
        case R::kLongPath:
        case R::kLongString:
        case R::kLongNumber:
            return QString::number(failure.m_nLimit);
        default:
            // Read as a C string, so the text ends at the first NUL byte. Bytes that are not valid
            // UTF-8 become replacement characters.
            return QString::fromUtf8(failure.m_strDetail.c_str());
    }
}

}  // namespace

QString ImportFailureText(const CImportFailure& failure) {
    const UINT nID = ReasonID(failure.m_eReason);
    // Checked before the offset, so a failure without a reason gives an empty text even if it
    // carries an offset.
    if (nID == 0) {
        return {};
    }
    QString strText = CResString::Load(nID);
    // The resource decides whether an argument appears. Calling arg on a text without a
    // placeholder would leave it unchanged but log a Qt warning.
    if (strText.contains(QLatin1String("%1"))) {
        strText = strText.arg(Argument(failure));
    }
    // Tests whether an offset is present, not its value, so a failure at byte 0 is still reported
    // with its place.
    if (failure.m_nOffset) {
        // The finished sentence becomes an argument of the outer one. Both arguments go in
        // together, so a "%2" within the detail text is not taken for the offset's place.
        strText =
            CResString::Load(IDS_IMPORT_AT_BYTE).arg(strText, QString::number(*failure.m_nOffset));
    }
    return strText;
}
