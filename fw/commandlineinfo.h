// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// What the command line asks for. Only "-" and "--" start a flag ("/" starts a path); the
// first other argument is the file name. "-" alone is a file name, and so is every argument
// after "--", so that a path that begins with "-" can still be given.
class CCommandLineInfo {
public:
    enum EShellCommand { FileNew, FileOpen, AppRegister, AppUnregister };

    void ParseParam(const std::string& strParam);
    // Parses every argument after the program's name.
    void ParseCommandLine(const std::vector<std::string>& args);
    // The lines on standard error that refuse m_strUnknownOption, as the report's options are
    // refused.
    std::string UnknownOptionMessage() const;

    EShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
    // The first argument that starts a flag that is none of the known ones (the letters of
    // Register, Regserver, Unregister or Unregserver in any case), as given; "" when none.
    std::string m_strUnknownOption;

private:
    // Takes a known flag (without its dashes); false for any other.
    bool ParseFlag(std::string strFlag);
    bool m_bOptionsEnded = false;
};
