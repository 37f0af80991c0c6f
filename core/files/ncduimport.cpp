// SPDX-License-Identifier: MIT
#include "files/ncduimport.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>

#include "files/boundedjsonstream.h"
#include "files/gunzipbuffer.h"
#include "files/ncdutreebuilder.h"
#include "model/keptfolderrows.h"

namespace {

using CInfo = CNcduTreeBuilder::CInfo;
using R = EImportReason;

// The events of the JSON text, checked against the format as they come: the top array, the
// versions, the metadata, then folders as arrays that start with their info object.
class CHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CHandler> {
public:
    // Keeps references to limits, stream and out, so all three must outlive the handler.
    CHandler(const CNcduImport::CLimits& limits, const CBoundedJsonStream& stream,
             CNcduImport::CExport& out)
        : m_limits(limits), m_stream(stream), m_out(out), m_tree(out) {}

    const CImportFailure& GetFailure() const { return m_failure; }
    // What a string or number that the stream cut off for its length was; the name says
    // the limit on names rather than on all values.
    CImportFailure DescribeLongToken() const {
        // After the key "name" the stage stays kValue until its value is complete, so a string cut
        // off here is the name itself. An overlong key is cut off while the stage is still
        // kInfoKeys, and counts as a plain long string.
        const bool bName = m_nSkipDepth == 0 && m_eStage == EStage::kValue &&
                           m_eValueStage == EStage::kInfoKeys && m_key == "name";
        if (bName && m_stream.IsInString()) {
            return DescribeLongName();
        }
        return Failure(m_stream.IsInString() ? R::kLongString : R::kLongNumber, {},
                       m_limits.m_nMaxToken);
    }
    bool IsComplete() const { return m_eStage == EStage::kEnd; }

    bool StartArray() {
        // In kValue the array belongs to a key, and none of the keys read takes an array, so it is
        // skipped.
        if (m_nSkipDepth > 0 || m_eStage == EStage::kValue) {
            return PassOverOpen();
        }
        switch (m_eStage) {
            case EStage::kTop:
                m_eStage = EStage::kMajor;
                return true;
            case EStage::kRoot:
            case EStage::kItems:
                // The depth counts folders already open, as this one opens only when its info
                // ends. With a limit of 3 and three folders open, a fourth is refused here.
                if (m_tree.GetDepth() >= m_limits.m_nMaxDepth) {
                    return Fail(R::kFoldersTooDeep, {}, m_limits.m_nMaxDepth);
                }
                m_eStage = EStage::kFolderInfo;
                return true;
            case EStage::kFolderInfo:
                return Fail(R::kFolderWithoutInfo);
            default:
                return Fail(R::kMisplacedArray);
        }
    }
    bool EndArray(rapidjson::SizeType) {
        if (m_nSkipDepth > 0) {
            return PassOverClose();
        }
        if (m_eStage == EStage::kItems) {
            // Asked only now because a repeat can come as late as the folder's last entry, and
            // before CloseFolder, while this folder is still the current one.
            if (const auto strName = m_tree.FindRepeatedName()) {
                return Fail(R::kRepeatedName, *strName);
            }
            m_tree.CloseFolder();
            // Depth 0 means that the root has just closed, so only the end of the top array may
            // follow; otherwise reading goes on among the parent's items.
            m_eStage = m_tree.GetDepth() == 0 ? EStage::kClose : EStage::kItems;
            return true;
        }
        if (m_eStage == EStage::kClose) {
            m_eStage = EStage::kEnd;
            return true;
        }
        // For example, [1,2,{}] ends in stage kRoot and so too early, while the inner array of
        // [1,2,{},[]] ends in kFolderInfo, without its info.
        return Fail(m_eStage == EStage::kFolderInfo ? R::kFolderWithoutInfo : R::kEndsTooEarly);
    }
    bool StartObject() {
        if (m_nSkipDepth > 0 || m_eStage == EStage::kValue) {
            return PassOverOpen();
        }
        switch (m_eStage) {
            case EStage::kMeta:
                m_eStage = EStage::kMetaKeys;
                return true;
            case EStage::kFolderInfo:
            case EStage::kItems:
                // Kept apart from the stage, which moves on at once: EndInfo, the name limit and
                // the nesting count still need to know whether this object opens a folder or
                // stands for a file.
                m_bFolderInfo = m_eStage == EStage::kFolderInfo;
                // Starts from the defaults, or keys missing here would keep the values of the
                // entry before.
                m_info = CInfo();
                m_eStage = EStage::kInfoKeys;
                return true;
            default:
                return Fail(R::kMisplacedObject);
        }
    }
    bool EndObject(rapidjson::SizeType) {
        if (m_nSkipDepth > 0) {
            return PassOverClose();
        }
        if (m_eStage == EStage::kMetaKeys) {
            m_eStage = EStage::kRoot;
            return true;
        }
        // The parser pairs the brackets, and the skipped and metadata objects are dealt with
        // above, so this closes an info object.
        return EndInfo();
    }
    bool Key(const char* psz, rapidjson::SizeType nLength, bool) {
        // Comes before the skip test, so that a lone surrogate is refused even inside a value that
        // is passed over.
        if (!CheckEscapes()) {
            return false;
        }
        // Keys inside a skipped value must not touch m_key or m_eValueStage, which still describe
        // the key that the whole value belongs to.
        if (m_nSkipDepth > 0) {
            return true;
        }
        m_key.assign(psz, nLength);
        m_eValueStage = m_eStage;
        m_eStage = EStage::kValue;
        return true;
    }
    bool RawNumber(const char* psz, rapidjson::SizeType nLength, bool) {
        if (m_nSkipDepth > 0) {
            return true;
        }
        std::uint64_t nValue = 0;
        const auto [pEnd, error] = std::from_chars(psz, psz + nLength, nValue);
        // The entire text must be an unsigned 64-bit number: 12.5 and 1e3 stop from_chars early,
        // -1 does not start as one, and 18446744073709551616 is out of range.
        const bool bWhole = error == std::errc() && pEnd == psz + nLength;
        switch (m_eStage) {
            case EStage::kMajor:
                if (!bWhole || nValue != 1) {
                    return Fail(R::kVersion, std::string(psz, nLength));
                }
                m_eStage = EStage::kMinor;
                return true;
            case EStage::kMinor:
                if (!bWhole || nValue > 10000) {
                    return Fail(R::kMinorVersion);
                }
                m_eStage = EStage::kMeta;
                return true;
            case EStage::kValue:
                // A number that is not whole goes on as no number, and Value decides whether the
                // key minds: "asize" refuses 1.5, while "mtime" ignores it.
                return Value(bWhole ? std::optional(nValue) : std::nullopt,
                             std::string_view(psz, nLength));
            default:
                return Fail(R::kMisplacedNumber);
        }
    }
    bool String(const char* psz, rapidjson::SizeType nLength, bool) {
        if (!CheckEscapes()) {
            return false;
        }
        if (m_nSkipDepth > 0) {
            return true;
        }
        if (m_eStage != EStage::kValue) {
            return Fail(R::kMisplacedString);
        }
        return Value(std::nullopt, std::string_view(psz, nLength), true);
    }
    bool Bool(bool b) {
        if (m_nSkipDepth > 0) {
            return true;
        }
        if (m_eStage != EStage::kValue) {
            return Fail(R::kMisplacedValue);
        }
        if (!CheckOtherKind()) {
            return false;
        }
        // Goes back to the stage of the key's object before looking at the key, so that the flags
        // are set from an info object and not from the metadata.
        m_eStage = m_eValueStage;
        if (m_eStage == EStage::kInfoKeys) {
            if (m_key == "hlnkc") {
                m_info.m_bHardLinked = b;
            } else if (m_key == "read_error") {
                m_info.m_bReadError = b;
            } else if (m_key == "excluded") {
                m_info.m_bExcluded = b;
            } else if (m_key == "notreg") {
                m_info.m_bNotRegular = b;
            }
        }
        return true;
    }
    // Null counts as false, so "excluded":null leaves the entry included, and a null "name" or
    // "asize" is refused just as false is.
    bool Null() { return Bool(false); }
    // Values of keys that are not read are passed by, whatever they hold.
    bool Default() { return Fail(R::kMisplacedValue); }

private:
    // The stage says what may come next. For [1,2,{},[{"name":"/a"}]] it runs kTop, kMajor,
    // kMinor, kMeta, kMetaKeys, kRoot, kFolderInfo, kInfoKeys, kValue, kInfoKeys, kItems, kClose,
    // kEnd. Each key makes a detour through kValue, and m_eValueStage holds the way back.
    enum class EStage {
        kTop,
        kMajor,
        kMinor,
        kMeta,
        kMetaKeys,
        kRoot,
        kFolderInfo,
        kInfoKeys,
        kItems,
        kValue,
        kClose,
        kEnd,
    };
    static CImportFailure Failure(EImportReason eReason, std::string strDetail = {},
                                  std::uint64_t nLimit = 0) {
        CImportFailure failure;
        failure.m_eReason = eReason;
        failure.m_strDetail = std::move(strDetail);
        failure.m_nLimit = nLimit;
        return failure;
    }
    // Keeps the first failure only. The false it returns is passed back to the parser, which stops
    // there.
    bool Fail(CImportFailure failure) {
        if (m_failure.m_eReason == R::kNone) {
            m_failure = std::move(failure);
        }
        return false;
    }
    bool Fail(EImportReason eReason, std::string strDetail = {}, std::uint64_t nLimit = 0) {
        return Fail(Failure(eReason, std::move(strDetail), nLimit));
    }
    // A key's value that is an array or object is passed over whole; it counts to the nesting
    // as folders do, or a value of nothing but brackets would grow the parser's stack without
    // end.
    bool PassOverOpen() {
        // Only the outermost bracket is the key's own value; those further in belong to content
        // that is not read.
        if (m_nSkipDepth == 0 && !CheckOtherKind()) {
            return false;
        }
        ++m_nSkipDepth;
        // A folder's own info is read before the folder is opened.
        const bool bInFolderInfo = m_eValueStage == EStage::kInfoKeys && m_bFolderInfo;
        // With only the root open, a sub-folder's info holding "x":[ counts 1 + 1 + 1 = 3, so a
        // limit of 2 refuses it. The same value in a file's info counts 1 + 0 + 1 = 2 and passes.
        if (m_tree.GetDepth() + bInFolderInfo + m_nSkipDepth > m_limits.m_nMaxDepth) {
            return Fail(R::kValuesTooDeep, {}, m_limits.m_nMaxDepth);
        }
        return true;
    }
    bool PassOverClose() {
        // The stage stays kValue during the whole skip and goes back only when the outermost
        // bracket closes.
        if (--m_nSkipDepth == 0) {
            m_eStage = m_eValueStage;
        }
        return true;
    }
    // A value that is neither a string nor a number (an array, an object, true, false, null),
    // where the key being read may need one.
    bool CheckOtherKind() {
        if (m_eValueStage != EStage::kInfoKeys) {
            return true;
        }
        if (m_key == "name") {
            return Fail(R::kNameNotString);
        }
        if (IsWholeNumberKey(m_key)) {
            return NotAWholeNumber(m_key);
        }
        return true;
    }
    // Has to agree with the keys that Value insists on, its size table and "ino": a key missing
    // here would have an array or null passed over instead of refused.
    static bool IsWholeNumberKey(std::string_view key) {
        return key == "asize" || key == "dsize" || key == "nlink" || key == "ino";
    }
    // The stream notes escapes as the parser takes the characters, so by the time Key or String is
    // called the whole string has been watched.
    bool CheckEscapes() { return !m_stream.GetLoneLowSurrogate() || Fail(R::kLoneLowSurrogate); }

    // A key's value: an object or array starts a skip; others are taken or passed by.
    bool Value(std::optional<std::uint64_t> nNumber, std::string_view text, bool bString = false) {
        m_eStage = m_eValueStage;
        if (m_eStage == EStage::kMetaKeys) {
            if (m_key == "progname" && bString) {
                // The name goes in front and the version behind, so the keys may come in either
                // order: version "2" first gives " 2", and then name "a" makes it "a 2".
                m_out.m_strProgram.insert(0, text);
            } else if (m_key == "progver" && bString) {
                m_out.m_strProgram += ' ';
                m_out.m_strProgram += text;
            } else if (m_key == "hostname" && bString) {
                m_out.m_strHost = text;
            } else if (m_key == "timestamp" && nNumber) {
                m_out.m_nTimestamp = static_cast<std::int64_t>(*nNumber);
            }
            return true;
        }
        if (m_key == "name") {
            if (!bString) {
                return Fail(R::kNameNotString);
            }
            if (text.size() > GetMaxName()) {
                return Fail(DescribeLongName());
            }
            m_info.m_strName = std::string(text);
            return true;
        }
        if (m_key == "excluded") {
            // Any string or number counts as excluded, whatever it says; true, false and null come
            // through Bool instead.
            m_info.m_bExcluded = true;  // "pattern", "otherfs", "kernfs"...
            return true;
        }
        static constexpr std::array<std::pair<std::string_view, std::uint64_t CInfo::*>, 3> s_sizes{
            {{"asize", &CInfo::m_nAsize},
             {"dsize", &CInfo::m_nDsize},
             {"nlink", &CInfo::m_nLinks}}};
        for (const auto& [key, pMember] : s_sizes) {
            if (m_key == key) {
                if (bString || !nNumber) {
                    return NotAWholeNumber(key);
                }
                m_info.*pMember = *nNumber;
                return true;
            }
        }
        if (m_key == "ino") {
            if (bString || !nNumber) {
                return NotAWholeNumber(m_key);
            }
            // The keys from here on are optional extras: except for "ino", a value of the wrong
            // kind is ignored and the field keeps its default.
            m_info.m_nIno = nNumber;
        } else if (m_key == "dev" && nNumber) {
            m_info.m_nDev = nNumber;
        } else if (m_key == "mtime" && nNumber && *nNumber <= INT64_MAX) {
            m_info.m_nModified = static_cast<std::int64_t>(*nNumber);
        } else if (m_key == "mode" && nNumber) {
            // The mode comes as a decimal number. 493 is octal 0755 and has execute bits set; 420
            // is octal 0644 and has none.
            m_info.m_bExecutable = (*nNumber & 0111) != 0;
        }
        return true;
    }
    std::size_t GetMaxName() const {
        return m_bFolderInfo && m_tree.GetDepth() == 0 ? m_limits.m_nMaxPath : NAME_MAX;
    }
    CImportFailure DescribeLongName() const {
        const bool bPath = m_bFolderInfo && m_tree.GetDepth() == 0;
        return Failure(bPath ? R::kLongPath : R::kLongName, {}, GetMaxName());
    }
    bool NotAWholeNumber(std::string_view key) {
        return Fail(R::kNotWholeNumber, std::string(key));
    }

    bool EndInfo() {
        // An empty name is refused together with a missing one; CheckPath relies on that when it
        // takes the first character.
        if (!m_info.m_strName || m_info.m_strName->empty()) {
            return Fail(R::kNoName);
        }
        // Worked out before the folder is opened, because opening the root changes the depth.
        const bool bRoot = m_bFolderInfo && m_tree.GetDepth() == 0;
        if (!(bRoot ? CheckPath(*m_info.m_strName) : CheckName(*m_info.m_strName))) {
            return false;
        }
        if (bRoot) {
            m_tree.OpenRoot(m_info);
        } else if (m_bFolderInfo) {
            m_tree.OpenFolder(m_info);
        } else {
            m_tree.AddFile(m_info);
        }
        // After a file the items are those of the folder around it, after a folder info those of
        // the folder just opened.
        m_eStage = EStage::kItems;
        return true;
    }
    // A name that a file system here could hold (that it is once in its folder is asked when
    // the folder ends).
    bool CheckName(const std::string& strName) {
        if (strName.find('/') != std::string::npos) {
            return Fail(R::kNameWithSlash);
        }
        if (strName.find('\0') != std::string::npos) {
            return Fail(R::kNameWithNul);
        }
        if (strName == "." || strName == "..") {
            return Fail(R::kDotName, strName);
        }
        return true;
    }
    // The folder's path, absolute and without a step that leaves or repeats its place, as the
    // item commands act below it.
    bool CheckPath(std::string_view path) {
        if (path.front() != '/') {
            return Fail(R::kRelativePath);
        }
        if (path.find('\0') != std::string::npos) {
            return Fail(R::kNameWithNul);
        }
        // For "/a/../b" the first step is "a" (1 to 2) and the next is ".." (3 to 5), which is
        // refused. Empty steps pass, so "/", "/a/" and "/a//b" are all accepted.
        for (std::size_t nStart = 1; nStart <= path.size();) {
            const std::size_t nEnd = std::min(path.find('/', nStart), path.size());
            const std::string_view step = path.substr(nStart, nEnd - nStart);
            if (step == "." || step == "..") {
                return Fail(R::kPathWithDot, std::string(step));
            }
            nStart = nEnd + 1;
        }
        return true;
    }

    const CNcduImport::CLimits& m_limits;
    const CBoundedJsonStream& m_stream;
    CNcduImport::CExport& m_out;
    CImportFailure m_failure;
    EStage m_eStage = EStage::kTop;
    EStage m_eValueStage = EStage::kTop;  // where a key's value goes back to
    std::size_t m_nSkipDepth = 0;         // of the value being passed over
    std::string m_key;
    CInfo m_info;
    bool m_bFolderInfo = false;
    CNcduTreeBuilder m_tree;
};

}  // namespace

bool CNcduImport::LooksLikeExport(std::istream& in) {
    if (CGunzipBuffer::IsGzip(in)) {
        return true;
    }
    std::array<char, 64> head{};
    // On an empty input IsGzip leaves the stream in a failed state, in which the read would not
    // even start.
    in.clear();
    in.read(head.data(), head.size());
    const std::string_view text(head.data(), static_cast<std::size_t>(in.gcount()));
    // An input shorter than 64 bytes sets the end and fail flags, and seekg does nothing while the
    // fail flag is set, so the flags go first. The seek puts the input back at its start for
    // whoever reads it next.
    in.clear();
    in.seekg(0);
    // A result file starts with its entry count: these bytes would be one of a few billion.
    std::size_t nNext = 0;
    // White space may stand between the three: "[ 1 ,2" matches, while "[10," does not, as 0 comes
    // where the comma should.
    for (const char cWanted : {'[', '1', ','}) {
        nNext = text.find_first_not_of(" \t\r\n", nNext);
        if (nNext == std::string_view::npos || text[nNext] != cWanted) {
            return false;
        }
        ++nNext;
    }
    return true;
}

std::optional<CNcduImport::CExport> CNcduImport::Read(std::istream& in, const CLimits& limits,
                                                      CImportFailure& failure) {
    if (!CGunzipBuffer::IsGzip(in)) {
        return ReadJson(in, limits, failure);
    }
    // Declared before the stream that uses it, so that it is also destroyed after it.
    CGunzipBuffer gunzip(in);
    std::istream plain(&gunzip);
    std::optional<CExport> exported = ReadJson(plain, limits, failure);
    // A fault of the compression is what cut the JSON text short, whatever the parser saw.
    static constexpr std::array<EImportReason, 4> s_gzipReasons{R::kNone, R::kGzipCannotStart,
                                                                R::kGzipCutShort, R::kGzipCorrupt};
    // Overrides a successful parse as well: if the gzip data is cut off in its trailer, the JSON
    // may be complete all the same.
    if (gunzip.GetFailure() != CGunzipBuffer::EFailure::kNone) {
        failure = CImportFailure();
        // Indexed by the value of EFailure, so the table must keep the order of that enum.
        failure.m_eReason = s_gzipReasons[static_cast<std::size_t>(gunzip.GetFailure())];
        return std::nullopt;
    }
    return exported;
}

std::optional<CNcduImport::CExport> CNcduImport::ReadJson(std::istream& in, const CLimits& limits,
                                                          CImportFailure& failure) {
    CExport out;
    CBoundedJsonStream stream(in, limits.m_nMaxBytes, limits.m_nMaxToken);
    CHandler handler(limits, stream, out);
    rapidjson::Reader reader;
    // The iterative parser keeps its nesting on a heap stack of its own, so deep input cannot
    // exhaust the call stack. Numbers arrive as text, which lets RawNumber test them exactly and
    // quote the version as written.
    constexpr unsigned kFlags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, handler);
    failure = CImportFailure();
    // Asked first, because a text cut off at the limit also makes the parser fail, with an error
    // that would hide the cause.
    if (stream.IsPastLimit()) {
        failure.m_eReason = R::kTooLarge;
        failure.m_nLimit = limits.m_nMaxBytes;
        return std::nullopt;
    }
    if (result.IsError() || !handler.IsComplete()) {
        // The stream gives '\0' at its end, and in.eof() tells the input's real end from a zero
        // byte within the text.
        const bool bCutShort = result.Code() != rapidjson::kParseErrorDocumentEmpty &&
                               stream.Peek() == '\0' && in.eof();
        // From the most exact reason to the least. The handler's own comes first, as the parser
        // knows only that it was stopped. A token that is too long comes before a cut, since the
        // stream then shows '\0' as well, and a small input may already be at its end.
        if (handler.GetFailure().m_eReason != R::kNone) {
            failure = handler.GetFailure();
        } else if (stream.IsTokenTooLong()) {
            failure = handler.DescribeLongToken();
        } else if (bCutShort) {
            failure.m_eReason = R::kCutShort;
        } else if (result.Code() == rapidjson::kParseErrorDocumentEmpty) {
            failure.m_eReason = R::kEmpty;
        } else if (result.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid) {
            failure.m_eReason = R::kLoneHighSurrogate;
        } else {
            failure.m_eReason = R::kSyntax;
            failure.m_nSyntaxCode = static_cast<int>(result.Code());
        }
        failure.m_nOffset = result.Offset();
        return std::nullopt;
    }
    // Done once, on the finished tree, so a refused export never gets this far.
    CKeptTree::ComputeTotals(out.m_pTree->GetRoot());
    return out;
}

CScanResult CNcduImport::CExport::ListFolder() const {
    CScanResult result;
    result.m_strFolder = GetFolder().GetName();
    CKeptFolderRows().List(*m_pTree, GetFolder(), result);
    return result;
}
