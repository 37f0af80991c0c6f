// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where the user was: a folder, and in its list the focused row and the row at the top, by
// name. Names rather than positions or pixels, so that a place survives new rows, another sort
// and another font.
struct CHistoryPlace {
    std::string m_strFolder;
    std::string m_strFocused;
    std::string m_strTopRow;

    bool operator==(const CHistoryPlace&) const = default;
};

// The folders shown before the one shown now (Back) and those left by Back (Forward).
class CFolderHistory {
public:
    // Enough to climb back out of any tree a person walks; the oldest go first.
    static constexpr std::size_t s_nMaxBack = 64;

    // What a step gave: the place to show, or nothing when no place was left, and the folders
    // skipped on the way because they are gone.
    struct CStep {
        std::optional<CHistoryPlace> m_place;
        std::vector<std::string> m_gone;
    };
    // Whether a folder can still be shown.
    using CIsThere = std::function<bool(const std::string& strFolder)>;

    // left, the place just left for another folder, is where Back goes; a new way forward
    // makes the old one meaningless.
    void Record(CHistoryPlace left);
    // From current one step back (or forward), past the folders that are gone, which leave the
    // history; current becomes the first step the other way. Nothing left: current stays.
    CStep Back(CHistoryPlace current, const CIsThere& isThere);
    CStep Forward(CHistoryPlace current, const CIsThere& isThere);
    bool CanGoBack() const { return !m_back.empty(); }
    bool CanGoForward() const { return !m_forward.empty(); }
    void Clear();

private:
    CStep Step(std::deque<CHistoryPlace>& from, std::deque<CHistoryPlace>& to,
               CHistoryPlace current, const CIsThere& isThere);

    // Each with its latest place at the back.
    std::deque<CHistoryPlace> m_back;
    std::deque<CHistoryPlace> m_forward;
};
