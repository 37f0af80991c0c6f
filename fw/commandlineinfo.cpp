// SPDX-License-Identifier: MIT
#include "fw/commandlineinfo.h"

#include <algorithm>
#include <cctype>

#include "text/terminaltext.h"

void CCommandLineInfo::ParseCommandLine(const std::vector<std::string>& args) {
    for (const std::string& strArg : args) {
        ParseParam(strArg);
    }
    if (m_nShellCommand == FileNew && !m_strFileName.empty()) {
        m_nShellCommand = FileOpen;
    }
}

std::string CCommandLineInfo::UnknownOptionMessage() const {
    return "brask: unknown option '" + TerminalText(m_strUnknownOption) +
           "'\nTry 'brask --help' for more information.\n";
}

void CCommandLineInfo::ParseParam(const std::string& strParam) {
    if (!m_bOptionsEnded && strParam == "--") {
        m_bOptionsEnded = true;
    } else if (!m_bOptionsEnded && strParam.size() > 1 && strParam.front() == '-') {
        if (!ParseFlag(strParam.substr(strParam.starts_with("--") ? 2 : 1)) &&
            m_strUnknownOption.empty()) {
            m_strUnknownOption = strParam;
        }
    } else if (m_strFileName.empty()) {
        m_strFileName = strParam;
    }
}

bool CCommandLineInfo::ParseFlag(std::string strFlag) {
    std::transform(strFlag.begin(), strFlag.end(), strFlag.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (strFlag == "register" || strFlag == "regserver") {
        m_nShellCommand = AppRegister;
    } else if (strFlag == "unregister" || strFlag == "unregserver") {
        m_nShellCommand = AppUnregister;
    } else {
        return false;
    }
    return true;
}
