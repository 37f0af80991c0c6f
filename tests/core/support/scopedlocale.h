// SPDX-License-Identifier: MIT
#pragma once

#include <clocale>
#include <cstdio>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

// Puts the C and C++ locales under one named locale for a test's lifetime, and back to "C"
// after. A machine without that locale leaves everything in "C", where a test of locale
// independence proves nothing: such a test must check InGermanNumbers first.
class CScopedLocale {
public:
    explicit CScopedLocale(const char* pszName) : m_strName(pszName) {
        try {
            std::locale::global(std::locale(pszName));  // sets the C library's locale too
        } catch (const std::runtime_error&) {
        }
    }
    ~CScopedLocale() { std::locale::global(std::locale::classic()); }
    CScopedLocale(const CScopedLocale&) = delete;
    CScopedLocale& operator=(const CScopedLocale&) = delete;

    // Whether a German locale is in force for the C library and for C++ streams alike:
    // 1234.5 comes out as "1234,5" from printf and as "1.234,5" from a stream.
    ::testing::AssertionResult InGermanNumbers() const {
        char szPrinted[32];
        std::snprintf(szPrinted, sizeof szPrinted, "%.1f", 1234.5);
        std::ostringstream streamed;
        streamed.imbue(std::locale());
        streamed << std::fixed;
        streamed.precision(1);
        streamed << 1234.5;
        if (std::string(szPrinted) == "1234,5" && streamed.str() == "1.234,5") {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the locale " << m_strName << " is not in force (printf gives " << szPrinted
               << ", a stream " << streamed.str() << "): generate it (Debian: locales, "
               << "locale-gen), as ./test.sh does";
    }

private:
    std::string m_strName;
};
