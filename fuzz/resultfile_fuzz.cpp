// SPDX-License-Identifier: MIT
// Loads arbitrary bytes as a result file. Besides crashes and sanitizer reports, it checks
// that whatever loads stores back to bytes that load again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/resultfile.h"

namespace {

// A result of its own per input keeps one input's leftovers out of the next.
void CheckStoreIsStable(const CScanResult& loaded) {
    const std::string strStored = CResultFile::Store(loaded);
    CScanResult reloaded;
    if (CResultFile::Load(strStored, reloaded) != CResultFile::EFailure::kNone ||
        CResultFile::Store(reloaded) != strStored) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
    CScanResult result;
    if (CResultFile::Load(bytes, result) == CResultFile::EFailure::kNone) {
        CheckStoreIsStable(result);
    }
    return 0;
}
