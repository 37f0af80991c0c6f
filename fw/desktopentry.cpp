// SPDX-License-Identifier: MIT
#include "fw/desktopentry.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace {

std::string GetEnv(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    return pszValue ? pszValue : "";
}

// The data folders in the order the desktop searches them for applications.
std::vector<std::string> DataDirs() {
    std::vector<std::string> dirs;
    std::string strHome = GetEnv("XDG_DATA_HOME");
    if (strHome.empty() && !GetEnv("HOME").empty()) {
        strHome = GetEnv("HOME") + "/.local/share";
    }
    if (!strHome.empty()) {
        dirs.push_back(strHome);
    }
    std::string strDirs = GetEnv("XDG_DATA_DIRS");
    if (strDirs.empty()) {
        strDirs = "/usr/local/share:/usr/share";
    }
    for (std::size_t nStart = 0; nStart <= strDirs.size();) {
        std::size_t nEnd = strDirs.find(':', nStart);
        if (nEnd == std::string::npos) {
            nEnd = strDirs.size();
        }
        if (nEnd > nStart) {
            dirs.push_back(strDirs.substr(nStart, nEnd - nStart));
        }
        nStart = nEnd + 1;
    }
    return dirs;
}

std::string_view Trim(std::string_view str) {
    const std::size_t nFirst = str.find_first_not_of(" \t\r");
    if (nFirst == std::string_view::npos) {
        return {};
    }
    return str.substr(nFirst, str.find_last_not_of(" \t\r") - nFirst + 1);
}

std::string UnescapeString(std::string_view strValue) {
    std::string strResult;
    for (std::size_t i = 0; i < strValue.size(); ++i) {
        if (strValue[i] != '\\' || i + 1 == strValue.size()) {
            strResult += strValue[i];
            continue;
        }
        switch (const char c = strValue[++i]) {
            case 's':
                strResult += ' ';
                break;
            case 'n':
                strResult += '\n';
                break;
            case 't':
                strResult += '\t';
                break;
            case 'r':
                strResult += '\r';
                break;
            case '\\':
                strResult += '\\';
                break;
            // Not a string escape: left for the Exec quoting to read.
            default:
                strResult += '\\';
                strResult += c;
                break;
        }
    }
    return strResult;
}

// One argument of an Exec value with its quoting undone.
struct CExecArgument {
    std::string m_strText;
    bool m_bQuoted = false;  // it was in double quotes, where no field code may stand
};

// What may not stand outside double quotes: a desktop entry must quote an argument with any
// of these in it. Blanks separate the arguments.
constexpr std::string_view kReserved = "\"'\\><~|&;$*?#()`\n";
// What a backslash escapes inside double quotes; these, and only these, need it there.
constexpr std::string_view kEscaped = "\"`$\\";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The quoted argument whose opening quote is at strExec[i], with i moved past its closing
// quote; nothing when it is not closed or breaks the escaping rules.
std::optional<std::string> ReadQuoted(std::string_view strExec, std::size_t& i) {
    std::string strText;
    for (++i; i < strExec.size(); ++i) {
        const char c = strExec[i];
        if (c == '"') {
            ++i;
            return strText;
        }
        if (c == '\\') {
            if (++i == strExec.size() || kEscaped.find(strExec[i]) == std::string_view::npos) {
                return std::nullopt;
            }
            strText += strExec[i];
        } else if (kEscaped.find(c) != std::string_view::npos) {
            return std::nullopt;  // an unescaped ` or $
        } else {
            strText += c;
        }
    }
    return std::nullopt;
}

// The arguments of an Exec value, or nothing when its quoting is broken: an unclosed quote,
// a quote that does not span a whole argument, or a reserved character outside quotes.
std::optional<std::vector<CExecArgument>> SplitExec(std::string_view strExec) {
    std::vector<CExecArgument> args;
    for (std::size_t i = 0;;) {
        while (i < strExec.size() && IsBlank(strExec[i])) {
            ++i;
        }
        if (i == strExec.size()) {
            return args;
        }
        CExecArgument arg;
        if (strExec[i] == '"') {
            std::optional<std::string> strText = ReadQuoted(strExec, i);
            if (!strText || (i < strExec.size() && !IsBlank(strExec[i]))) {
                return std::nullopt;
            }
            arg = {std::move(*strText), true};
        } else {
            const std::size_t nStart = i;
            while (i < strExec.size() && !IsBlank(strExec[i])) {
                ++i;
            }
            arg.m_strText = strExec.substr(nStart, i - nStart);
            if (arg.m_strText.find_first_of(kReserved) != std::string::npos) {
                return std::nullopt;
            }
        }
        args.push_back(std::move(arg));
    }
}

// Appends arg to argv with its field codes expanded: %f %u, or %F %U standing alone, become
// strPath (never looked into); %% becomes %; %i %c %k and the deprecated codes are dropped,
// and an argument that held nothing else with them. False when the codes break the rules:
// an unknown code, any but %% in a quoted argument, a second file code, or one in the
// program's place. nFileCodes counts the file codes so far.
bool AppendExpanded(const CExecArgument& arg, const std::string& strPath, int& nFileCodes,
                    std::vector<std::string>& argv) {
    const std::string& strText = arg.m_strText;
    std::string strResult;
    bool bDropped = false;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] != '%') {
            strResult += strText[i];
            continue;
        }
        if (++i == strText.size()) {
            return false;
        }
        const char cCode = strText[i];
        if (cCode == '%') {
            strResult += '%';
        } else if (arg.m_bQuoted) {
            return false;
        } else if (cCode == 'f' || cCode == 'u' ||
                   ((cCode == 'F' || cCode == 'U') && strText.size() == 2)) {
            if (argv.empty() || ++nFileCodes > 1) {
                return false;
            }
            strResult += strPath;
        } else if (std::string_view("ickdDnNvm").find(cCode) != std::string_view::npos) {
            // The icon, name and location of the entry: nothing an editor opening one file
            // needs. The rest are deprecated.
            bDropped = true;
        } else {
            return false;
        }
    }
    if (!bDropped || !strResult.empty()) {
        argv.push_back(std::move(strResult));
    }
    return true;
}

// The raw value of strKey in the [Desktop Entry] group of a desktop file; nothing when the
// file or the key is missing. Localised keys (Exec[de]) and other groups are not looked at.
std::optional<std::string> ReadValue(const std::string& strFile, std::string_view strKey) {
    std::ifstream file(strFile, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    bool bInEntry = false;
    std::string strLine;
    while (std::getline(file, strLine)) {
        const std::string_view line = Trim(strLine);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            bInEntry = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t nEquals = line.find('=');
        if (bInEntry && nEquals != std::string_view::npos &&
            Trim(line.substr(0, nEquals)) == strKey) {
            return std::string(Trim(line.substr(nEquals + 1)));
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CDesktopEntry::FindApplication(const std::string& strId) {
    // The id comes from the user's configuration: it must not lead out of the folders.
    if (strId.find('/') != std::string::npos || !strId.ends_with(".desktop") ||
        strId == ".desktop") {
        return std::nullopt;
    }
    for (const std::string& strDir : DataDirs()) {
        const std::string strFile = strDir + "/applications/" + strId;
        if (access(strFile.c_str(), R_OK) == 0) {
            return strFile;
        }
    }
    return std::nullopt;
}

std::optional<std::string> CDesktopEntry::ReadExec(const std::string& strFile) {
    const std::optional<std::string> strValue = ReadValue(strFile, "Exec");
    return strValue ? std::optional(UnescapeString(*strValue)) : std::nullopt;
}

bool CDesktopEntry::ReadTerminal(const std::string& strFile) {
    return ReadValue(strFile, "Terminal") == "true";
}

std::vector<std::string> CDesktopEntry::ExpandExec(const std::string& strExec,
                                                   const std::string& strPath) {
    const std::optional<std::vector<CExecArgument>> args = SplitExec(strExec);
    if (!args) {
        return {};
    }
    std::vector<std::string> argv;
    int nFileCodes = 0;
    for (const CExecArgument& arg : *args) {
        if (!AppendExpanded(arg, strPath, nFileCodes, argv)) {
            return {};
        }
    }
    // A desktop entry names its program, and never with "=" in it.
    if (argv.empty() || argv.front().empty() || argv.front().find('=') != std::string::npos) {
        return {};
    }
    if (nFileCodes == 0) {
        argv.push_back(strPath);
    }
    return argv;
}
