// SPDX-License-Identifier: MIT
#include "cli/importfailureenglish.h"

#include <rapidjson/error/en.h>

namespace {

// Puts the failure record of an import into one English phrase for a message. ImportFailureEnglish
// is the way in: it takes the wording from Reason and adds the byte offset when the record carries
// one. Reason chooses by m_eReason and, depending on the case, fills in m_strDetail, m_nLimit or
// m_nSyntaxCode, so whoever sets a reason must also set the field its phrase uses. Limited joins
// wording and number for the reasons that name a bound.
std::string Limited(const char* pszWhat, std::uint64_t nLimit) {
    return std::string(pszWhat) + std::to_string(nLimit);
}

// Gives the phrase without offset or full stop, so that the caller can go on with the sentence.
// For kLongName and a limit of 4096 it returns "a name longer than 4096 bytes".
std::string Reason(const CImportFailure& failure) {
    using R = EImportReason;
    const std::string& strDetail = failure.m_strDetail;
    const std::uint64_t nLimit = failure.m_nLimit;
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a reason is added.
    switch (failure.m_eReason) {
        case R::kNone:
            return {};
        case R::kEmpty:
            // RapidJSON's own wording is used, as for kSyntax below, so that an empty document
            // reads like its other parse errors.
            return rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentEmpty);
        case R::kCutShort:
            return "the export is cut short";
        case R::kEndsTooEarly:
            return "the export ends too early";
        case R::kTooLarge:
            return Limited("the export is larger than ", nLimit) + " bytes";
        case R::kVersion:
            return "format version " + strDetail + " is not one that can be read (1)";
        case R::kMinorVersion:
            return "a minor version out of range";
        case R::kMisplacedArray:
            return "an array where none belongs";
        case R::kMisplacedObject:
            return "an object where none belongs";
        case R::kMisplacedNumber:
            return "a number where none belongs";
        case R::kMisplacedString:
            return "a string where none belongs";
        case R::kMisplacedValue:
            return "a value where none belongs";
        case R::kFolderWithoutInfo:
            return "a folder without its info object";
        case R::kFoldersTooDeep:
            return Limited("folders nested deeper than ", nLimit);
        case R::kValuesTooDeep:
            return Limited("values nested deeper than ", nLimit);
        case R::kRepeatedName:
            return "two items named '" + strDetail + "' in one folder";
        case R::kNameNotString:
            return "a name that is not a string";
        case R::kNotWholeNumber:
            // The upper end is 2^64 - 1, the greatest value a std::uint64_t can hold.
            return "'" + strDetail + "' is not a whole number from 0 to 18446744073709551615";
        case R::kLoneLowSurrogate:
            return "a low surrogate escape without its high half";
        case R::kLoneHighSurrogate:
            return "a high surrogate escape without its low half";
        case R::kLongName:
            return Limited("a name longer than ", nLimit) + " bytes";
        case R::kLongPath:
            return Limited("a path longer than ", nLimit) + " bytes";
        case R::kLongString:
            return Limited("a string longer than ", nLimit) + " bytes";
        case R::kLongNumber:
            return Limited("a number longer than ", nLimit) + " bytes";
        case R::kNoName:
            return "an item without a name";
        case R::kNameWithSlash:
            return "a name with a '/' in it";
        case R::kNameWithNul:
            return "a name with a NUL character in it";
        case R::kDotName:
            return "an item named '" + strDetail + "'";
        case R::kRelativePath:
            return "the folder's name is not an absolute path";
        case R::kPathWithDot:
            return "the folder's path has a '" + strDetail + "' in it";
        case R::kSyntax:
            // The record carries the parser's code as a plain number; it has to come from a
            // rapidjson::ParseErrorCode for the text to fit.
            return rapidjson::GetParseError_En(
                static_cast<rapidjson::ParseErrorCode>(failure.m_nSyntaxCode));
        case R::kGzipCannotStart:
            return "cannot start decompressing";
        case R::kGzipCutShort:
            return "the compressed file is cut short";
        case R::kGzipCorrupt:
            return "the compressed file is corrupt";
    }
    // Reached only by a value that matches no case above; the text is then empty, as for kNone.
    return {};
}

}  // namespace

std::string ImportFailureEnglish(const CImportFailure& failure) {
    std::string strText = Reason(failure);
    // This asks whether an offset is there, not whether it is nonzero: a failure at the very start
    // still gets "(at byte 0)".
    if (failure.m_nOffset) {
        strText += " (at byte " + std::to_string(*failure.m_nOffset) + ")";
    }
    return strText;
}
