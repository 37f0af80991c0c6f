// SPDX-License-Identifier: MIT
#include "desktopentry.h"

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
            Trim(line.substr(0, nEquals)) == "Exec") {
            return UnescapeString(Trim(line.substr(nEquals + 1)));
        }
    }
    return std::nullopt;
}

std::vector<std::string> CDesktopEntry::ExpandExec(const std::string& strExec,
                                                   const std::string& strPath) {
    std::vector<std::string> argv;
    std::string strArg;
    bool bHaveArg = false;     // also an empty "" is an argument
    bool bArgHasPath = false;  // the program must never come from the path
    bool bQuoted = false;
    bool bPathGiven = false;
    const auto finishArg = [&]() -> bool {
        if (bHaveArg) {
            if (argv.empty() && bArgHasPath) {
                return false;
            }
            argv.push_back(strArg);
        }
        strArg.clear();
        bHaveArg = bArgHasPath = false;
        return true;
    };

    for (std::size_t i = 0; i < strExec.size(); ++i) {
        const char c = strExec[i];
        if (bQuoted) {
            if (c == '"') {
                bQuoted = false;
                continue;
            }
            if (c == '\\' && i + 1 < strExec.size() &&
                std::string_view("\"`$\\").find(strExec[i + 1]) != std::string_view::npos) {
                strArg += strExec[++i];
                continue;
            }
        } else if (c == ' ' || c == '\t') {
            if (!finishArg()) {
                return {};
            }
            continue;
        } else if (c == '"') {
            bQuoted = bHaveArg = true;
            continue;
        }
        if (c == '%' && i + 1 < strExec.size()) {
            switch (strExec[++i]) {
                case '%':
                    strArg += '%';
                    bHaveArg = true;
                    break;
                case 'f':
                case 'F':
                case 'u':
                case 'U':
                    strArg += strPath;
                    bHaveArg = bArgHasPath = bPathGiven = true;
                    break;
                default:
                    // %i %c %k and the deprecated codes: nothing we have to give.
                    break;
            }
            continue;
        }
        strArg += c;
        bHaveArg = true;
    }
    if (bQuoted || !finishArg() || argv.empty()) {
        return {};
    }
    if (!bPathGiven) {
        argv.push_back(strPath);
    }
    return argv;
}
