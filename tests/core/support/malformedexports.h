// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "files/importfailure.h"

// Exports that cannot be read, each with its reason and what the report says of it in part:
// the reader's tests check the one, the report's the other.
struct CMalformedExport {
    // Names the case for the reader of a failed check. The rows below fill the struct by position,
    // and this field and m_pszEnglish have the same type, so swapping the two in a row would still
    // compile. Both point at string literals, which outlive any copy of the struct.
    const char* m_pszCase;
    std::string m_strJson;
    // Not unique to a row: -1, 1.5, true, null, [1] and {"n":1} in a number's place are each
    // expected to give kNotWholeNumber. A check of the reason alone therefore can't tell which key
    // was at fault; the fragment in m_pszEnglish names it.
    EImportReason m_eReason;
    // A fragment to be looked for inside the message, not the whole of it. Some fragments carry
    // details taken from the input, such as the key 'dsize' or the repeated name 's'. Others spell
    // out a limit (255, 65536 or 1048576 bytes), so changing a limit means changing the text here
    // as well as the length of the input that passes it.
    const char* m_pszEnglish;
};

// Builds the table afresh on each call, one text of 100 MB included, and std::vector copies its
// elements out of the braced list, so the large texts exist at least twice meanwhile: call it once
// and loop over the result. Lengths are chosen against the limits in the messages: 256 bytes is
// one more than a name may have, and 18446744073709551616 is 2^64, one more than 64 bits hold. The
// path of 2,000,000 bytes passes both the path's and the general string limit, and the row expects
// the path's reason.
inline std::vector<CMalformedExport> MalformedExports() {
    using R = EImportReason;
    // The valid start shared by most rows: the outer array, major version 1, minor version 2, an
    // empty object and the comma before the root folder. A row adds that folder and the last
    // bracket, so [{"name":"a"}]] makes [1,2,{},[{"name":"a"}]], whose only fault is the relative
    // path. The truncated row leaves out both closing brackets. Rows whose fault or oddity lies in
    // the start itself, such as version 2, write out their whole text. Being a std::string, it
    // lets + join the literals and the long runs of one letter.
    const std::string kHead = R"([1,2,{},)";
    return {
        {"empty", "", R::kEmpty, "empty"},
        {"truncated", kHead + R"([{"name":"/a"},{"name":"f","asize":1})", R::kCutShort,
         "cut short"},
        {"wrong major version", R"([2,0,{},[{"name":"/a"}]])", R::kVersion, "format version 2"},
        {"not an array", R"({"name":"/a"})", R::kMisplacedObject, "an object where none belongs"},
        {"a folder without info", kHead + R"([[{"name":"x"}]]])", R::kFolderWithoutInfo,
         "without its info object"},
        {"a relative folder", kHead + R"([{"name":"a"}]])", R::kRelativePath,
         "not an absolute path"},
        {"a name with a slash", kHead + R"([{"name":"/a"},{"name":"b/c"}]])", R::kNameWithSlash,
         "'/'"},
        {"an item without a name", kHead + R"([{"name":"/a"},{"asize":1}]])", R::kNoName,
         "without a name"},
        {"a number past 2^64",
         kHead + R"([{"name":"/a"},{"name":"f","asize":18446744073709551616}]])",
         R::kNotWholeNumber, "'asize' is not a whole number"},
        {"a negative size", kHead + R"([{"name":"/a"},{"name":"f","asize":-1}]])",
         R::kNotWholeNumber, "'asize' is not a whole number"},
        {"a fraction", kHead + R"([{"name":"/a"},{"name":"f","dsize":1.5}]])", R::kNotWholeNumber,
         "'dsize' is not a whole number"},
        {"a bad escape", kHead + R"([{"name":"/a"},{"name":"\x"}]])", R::kSyntax, "escape"},
        {"a lone surrogate", kHead + R"([{"name":"/a"},{"name":"\ud800"}]])", R::kLoneHighSurrogate,
         "surrogate"},
        {"a NUL in a name", kHead + R"([{"name":"/a"},{"name":"a\u0000b"}]])", R::kNameWithNul,
         "NUL"},
        {"something after the end", kHead + R"([{"name":"/a"}]] [])", R::kSyntax,
         "root must not be followed"},
        {"a second root", kHead + R"([{"name":"/a"}],[{"name":"/b"}]])", R::kMisplacedArray,
         "an array where none"},
        {"a 100 MB name",
         kHead + R"([{"name":"/a"},{"name":")" + std::string(100'000'000, 'n') + R"("}]])",
         R::kLongName, "a name longer than 255 bytes"},
        {"a name no file system holds",
         kHead + R"([{"name":"/a"},{"name":")" + std::string(256, 'n') + R"("}]])", R::kLongName,
         "a name longer than 255 bytes"},
        {"a path past its limit", kHead + R"([{"name":"/)" + std::string(70'000, 'p') + R"("}]])",
         R::kLongPath, "a path longer than 65536 bytes"},
        {"a path past the limit on strings",
         kHead + R"([{"name":"/)" + std::string(2'000'000, 'p') + R"("}]])", R::kLongPath,
         "a path longer than 65536 bytes"},
        // Strings and numbers that are passed over are not gathered without end either.
        {"a long string passed over",
         kHead + R"([{"name":"/a","x":")" + std::string(2'000'000, 's') + R"("}]])", R::kLongString,
         "a string longer than 1048576 bytes"},
        {"a long key", kHead + R"([{"name":"/a",")" + std::string(2'000'000, 'k') + R"(":1}]])",
         R::kLongString, "a string longer than 1048576 bytes"},
        {"a long number passed over",
         kHead + R"([{"name":"/a","x":0.)" + std::string(2'000'000, '7') + R"(}]])", R::kLongNumber,
         "a number longer than 1048576 bytes"},
        {"a name that is a step up", kHead + R"([{"name":"/a"},[{"name":".."}]]])", R::kDotName,
         "an item named '..'"},
        // One name twice in a folder, of any kinds, even where the folder is passed over.
        {"two folders of one name",
         kHead + R"([{"name":"/a"},[{"name":"s"},{"name":"f","asize":100}],[{"name":"s"}]]])",
         R::kRepeatedName, "two items named 's' in one folder"},
        {"a file and a folder of one name",
         kHead + R"([{"name":"/a"},{"name":"s"},[{"name":"s"}]]])", R::kRepeatedName,
         "two items named 's' in one folder"},
        {"two files of one name, one excluded",
         kHead + R"([{"name":"/a"},{"name":"f"},{"name":"f","excluded":"pattern"}]])",
         R::kRepeatedName, "two items named 'f' in one folder"},
        {"two names in an excluded folder",
         kHead +
             R"([{"name":"/a"},[{"name":"x","excluded":"otherfs"},{"name":"f"},{"name":"f"}]]])",
         R::kRepeatedName, "two items named 'f' in one folder"},
        // Whole numbers and names of another kind than the key takes.
        {"a size of true", kHead + R"([{"name":"/a"},{"name":"f","asize":true}]])",
         R::kNotWholeNumber, "'asize' is not a whole number"},
        {"a size of null", kHead + R"([{"name":"/a"},{"name":"f","dsize":null}]])",
         R::kNotWholeNumber, "'dsize' is not a whole number"},
        {"a link count of false", kHead + R"([{"name":"/a"},{"name":"f","nlink":false}]])",
         R::kNotWholeNumber, "'nlink' is not a whole number"},
        {"an inode that is an object", kHead + R"([{"name":"/a"},{"name":"f","ino":{"n":1}}]])",
         R::kNotWholeNumber, "'ino' is not a whole number"},
        {"a size that is an array", kHead + R"([{"name":"/a","asize":[1]}]])", R::kNotWholeNumber,
         "'asize' is not a whole number"},
        {"a name of null", kHead + R"([{"name":"/a"},{"name":null}]])", R::kNameNotString,
         "a name that is not a string"},
        {"a name that is an object", kHead + R"([{"name":"/a"},{"name":{"s":"f"}}]])",
         R::kNameNotString, "a name that is not a string"},
        // Surrogate escapes alone, of either half, wherever the string is.
        {"a lone low surrogate", kHead + R"([{"name":"/a"},{"name":"\udc00"}]])",
         R::kLoneLowSurrogate, "a low surrogate escape without its high half"},
        {"a low surrogate after a pair",
         kHead + R"([{"name":"/a"},{"name":"\ud83d\ude00\ude00"}]])", R::kLoneLowSurrogate,
         "a low surrogate escape without its high half"},
        {"a low surrogate in a key passed over", kHead + R"([{"name":"/a","x\uDFFF":1}]])",
         R::kLoneLowSurrogate, "a low surrogate escape without its high half"},
        {"a low surrogate in a value passed over", R"([1,2,{"extra":["\udc00"]},[{"name":"/a"}]])",
         R::kLoneLowSurrogate, "a low surrogate escape without its high half"},
        {"a high surrogate before another escape",
         kHead + R"([{"name":"/a"},{"name":"\ud800\u0041"}]])", R::kLoneHighSurrogate,
         "a high surrogate escape without its low half"},
        // A folder's path that leaves or repeats its place.
        {"a path that steps up", kHead + R"([{"name":"/srv/../etc"}]])", R::kPathWithDot,
         "the folder's path has a '..' in it"},
        {"a path that ends stepping up", kHead + R"([{"name":"/srv/.."}]])", R::kPathWithDot,
         "the folder's path has a '..' in it"},
        {"a path that stays", kHead + R"([{"name":"/./srv"}]])", R::kPathWithDot,
         "the folder's path has a '.' in it"},
        {"a path that stays at its end", kHead + R"([{"name":"/srv/./"}]])", R::kPathWithDot,
         "the folder's path has a '.' in it"},
        {"the root's parent", kHead + R"([{"name":"/.."}]])", R::kPathWithDot,
         "the folder's path has a '..' in it"},
    };
}
