// SPDX-License-Identifier: MIT
#include "scan/listingreader.h"

// Returns nothing when pRules is null, without ever asking for a path. Otherwise
// CFolderReader::RulesFor gets a callback, and makePath runs, its result made absolute against
// strWorkingFolder, only if that callback is called.
std::optional<CFolderRules> CListingReader::RulesAt(CFolderListing& listing, int nHandle,
                                                    const CScanRules* pRules,
                                                    std::string_view strWorkingFolder,
                                                    const std::function<std::string()>& makePath) {
    if (pRules == nullptr) {
        return std::nullopt;
    }
    return CFolderReader::RulesFor(listing, nHandle, *pRules, [&] {
        return CScanRules::AbsolutePath(makePath(), strWorkingFolder);
    });
}
