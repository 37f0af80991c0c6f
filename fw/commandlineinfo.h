// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// What the command line asks for. Only "-" and "--" start a flag ("/" starts a path); the
// first other argument is the file name.
class CCommandLineInfo {
public:
    enum EShellCommand { FileNew, FileOpen, AppRegister, AppUnregister };

    void ParseParam(const std::string& strParam);
    // Parses every argument after the program's name.
    void ParseCommandLine(const std::vector<std::string>& args);

    EShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;

private:
    void ParseFlag(std::string strFlag);
    bool m_bOptionsEnded = false;
};
