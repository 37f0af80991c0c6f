// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/usagereport.h"
#include "scan/scanrules.h"

// What --report is asked to do.
struct CReportOptions {
    bool m_bJson = false;
    CUsageReport::ESortOrder m_order = CUsageReport::ESortOrder::Bytes;
    EMeasure m_eMeasure = EMeasure::kApparent;
    std::size_t m_nTop = 0;  // --top: the largest files anywhere below, 0 for none
    bool m_bTypes = false;   // --types: the kinds of files below
    // --export FILE: the whole tree in the terminal viewers' JSON format ("-" for standard
    // output), instead of a report.
    std::optional<std::string> m_strExport;
    // --exclude, --exclude-from, --exclude-caches and -x: what the scan leaves out.
    CScanRules m_rules;
    std::string m_strFolder;
    // m_strFolder is an export made by a terminal viewer or --export, to be read, not scanned.
    bool m_bFromExport = false;
};

// The command line that needs no display: --report, --export, --help and --version.
class CReportCommand {
public:
    // Whether the arguments (without the program name) ask for something this command
    // does, rather than for the window.
    static bool Handles(const std::vector<std::string>& args);
    // Carries out the arguments; returns the exit status: 0; 1 when a folder could not be
    // read (in full), the output could not be written or memory ran out; 2 for bad
    // arguments or a folder that does not exist.
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

    static const char* const s_pszUsage;

private:
    static int Report(const CReportOptions& options, std::ostream& out, std::ostream& err);
    // --top and --types, from a scan that keeps every entry.
    static int ReportOverview(const CReportOptions& options, std::ostream& out, std::ostream& err);
    // A plain report of an export's folder, from the file.
    static int ReportExport(const CReportOptions& options, std::ostream& out, std::ostream& err);
    // --export, from a scan that keeps every entry with both of its sizes.
    static int Export(const CReportOptions& options, std::ostream& out, std::ostream& err);
};
