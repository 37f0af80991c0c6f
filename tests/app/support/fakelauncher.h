// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fw/processlauncher.h"

// Starts nothing: records each command and answers from a script, so that no test opens a
// real application. Set for as long as it lives.
class CFakeLauncher : public CProcessLauncher {
public:
    CFakeLauncher() = default;
    CFakeLauncher(const CFakeLauncher&) = delete;
    CFakeLauncher& operator=(const CFakeLauncher&) = delete;

    int Start(const std::vector<std::string>& argv, CProgramWatch::FailureHandler) override {
        m_started.push_back(argv);
        const auto it = m_errors.find(argv.at(0));
        return it != m_errors.end() ? it->second : 0;
    }
    // No desktop names a text editor.
    std::optional<std::string> Capture(const std::vector<std::string>&) override {
        return std::nullopt;
    }

    std::vector<std::vector<std::string>> m_started;
    std::map<std::string, int> m_errors;  // program -> errno value its start fails with

private:
    const CScopedLauncher m_inForce{this};
};
