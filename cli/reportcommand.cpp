// SPDX-License-Identifier: MIT
#include "cli/reportcommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/braskinfo.h"
#include "base/filetarget.h"
#include "base/path.h"
#include "cli/importfailureenglish.h"
#include "cli/overviewreport.h"
#include "cli/usagereport.h"
#include "engine/folderusage.h"
#include "files/ncduexport.h"
#include "files/ncduimport.h"
#include "model/kepttree.h"
#include "model/scanresult.h"
#include "overview/filekindtotals.h"
#include "overview/largestfiles.h"
#include "text/terminaltext.h"

// Does the work of the command line that needs no window: help, version, the usage of a folder or
// of an export file, the overview of a whole tree, and writing an export. Run answers help and
// version first, then ParseOptions fills a CReportOptions and CheckFolder tests its path and may
// mark it as an export to read. Report passes the options on to Export, ReportOverview or
// ReportExport, or makes the plain report itself. Output goes to one stream and messages to the
// other; the exit status is 0 for a complete result, 1 for a failed or partial one and 2 for bad
// arguments.
const char* const CReportCommand::s_pszUsage =
    "Usage: brask [FOLDER | RESULT-FILE | EXPORT]\n"
    "       brask --report [--json] [--disk-usage] [--sort=bytes|name|scan] [RULE]... FOLDER\n"
    "       brask --report [--json] [--disk-usage] [--sort=bytes|name|scan] EXPORT\n"
    "       brask --report [--json] [--disk-usage] [--top=N] [--types] [RULE]... FOLDER\n"
    "       brask --export FILE [RULE]... FOLDER\n"
    "       brask -Unregister\n"
    "\n"
    "Shows how the space inside a folder is divided among its children.\n"
    "\n"
    "  --report         print the usage of FOLDER's children instead of opening a window\n"
    "  --json           with --report: print JSON, entries in listing order\n"
    "  --disk-usage     with --report: count the space taken on disk (each hard-linked\n"
    "                   file once, folders with their own blocks) instead of file sizes\n"
    "  --sort=ORDER     with --report: bytes (largest first, the default), name or scan\n"
    "  --top=N          with --report: the N largest files anywhere below FOLDER instead\n"
    "                   of its children\n"
    "  --types          with --report: bytes and files below FOLDER by kind of file and\n"
    "                   by extension instead of its children\n"
    "  --export FILE    write the whole tree below FOLDER to FILE (- for standard output)\n"
    "                   in the JSON export format that ncdu and gdu read (ncdu -f FILE)\n"
    "  --exclude=PATTERN\n"
    "                   with --report or --export: leave out what the shell pattern\n"
    "                   PATTERN matches: names, or with a '/' the ends of paths (whole\n"
    "                   paths when it starts with '/'); a trailing '/' takes folders only;\n"
    "                   may be given more than once\n"
    "  --exclude-from=FILE\n"
    "                   the same for each line of FILE (empty lines and lines that start\n"
    "                   with '#' are passed over)\n"
    "  --exclude-caches leave out folders that hold a cache's tag (CACHEDIR.TAG)\n"
    "  -x, --one-file-system\n"
    "                   leave out sub-folders on another file system than their folder\n"
    "                   (these four are the RULEs: what they leave out is listed as\n"
    "                   excluded, with 0 bytes, and never entered)\n"
    "  -Unregister      forget the recent result files (delete the settings file) and exit\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n";

namespace {

// Only the exact lower-case words count. Anything else, an empty value included, gives nullopt,
// and ParseOptions turns that into the message.
std::optional<CUsageReport::ESortOrder> ParseSortOrder(const std::string& strValue) {
    if (strValue == "bytes") {
        return CUsageReport::ESortOrder::Bytes;
    }
    if (strValue == "name") {
        return CUsageReport::ESortOrder::Name;
    }
    if (strValue == "scan") {
        return CUsageReport::ESortOrder::Scan;
    }
    return std::nullopt;
}

// Has seven digits, which is the length ParseCount accepts at most; a larger limit needs that test
// changed as well.
constexpr std::size_t kMaxTop = 1'000'000;

// A count from 1 to kMaxTop, digits only.
std::optional<std::size_t> ParseCount(const std::string& strValue) {
    // The length is tested so that std::stoul below cannot run out of range and throw, and the
    // digits because it would accept a leading space or sign. "0000012" passes as 12, while
    // "00000012" has eight characters and is refused.
    if (strValue.empty() || strValue.size() > 7 ||
        !std::all_of(strValue.begin(), strValue.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::size_t nCount = std::stoul(strValue);
    // Seven digits can still be too many: "9999999" is turned down here. So is 0, which in m_nTop
    // stands for --top not being given.
    return nCount >= 1 && nCount <= kMaxTop ? std::optional(nCount) : std::nullopt;
}

// --exclude=PATTERN, --exclude-from=FILE, --exclude-caches, -x or --one-file-system (or an
// option that only starts like one): an error message, or "".
std::string ParseRule(const std::string& strArg, CScanRules& rules) {
    // The '=' belongs to the prefix, which keeps "--exclude-from=..." from being taken for a
    // pattern.
    constexpr std::string_view kPattern = "--exclude=";
    constexpr std::string_view kFile = "--exclude-from=";
    if (strArg.starts_with(kPattern)) {
        return rules.AddPattern(std::string_view(strArg).substr(kPattern.size()))
                   ? std::string()
                   : std::string("--exclude= needs a pattern");
    }
    if (strArg.starts_with(kFile)) {
        const std::string strFile = strArg.substr(kFile.size());
        // An empty file name gets its own message and AddPatternFile is not called. Otherwise its
        // error text is passed on, and an empty text means success.
        const std::string strError =
            strFile.empty() ? std::string("no file given") : rules.AddPatternFile(strFile);
        return strError.empty() ? std::string()
                                : std::string("cannot read the patterns of --exclude-from '") +
                                      TerminalText(strFile) + "': " + strError;
    }
    if (strArg == "--exclude-caches") {
        rules.SetExcludeCaches(true);
    } else if (strArg == "-x" || strArg == "--one-file-system") {
        rules.SetOneFileSystem(true);
    } else {
        // ParseOptions sends everything that starts with "--exclude" here, so a misspelling such
        // as "--excludes" is caught at this point.
        return std::string("unknown option '") + TerminalText(strArg) + "'";
    }
    return {};
}

// Returns an error message, or "" when the options are complete.
std::string ParseOptions(const std::vector<std::string>& args, CReportOptions& options) {
    // These three flags carry the state from one argument to the next: whether the one folder has
    // been seen, whether "--" has ended the options, and whether the next word is the file of
    // --export.
    bool bFolderGiven = false;
    bool bOptionsEnded = false;
    bool bExportFileNext = false;
    for (const std::string& strArg : args) {
        // Tested before anything else, so the word after --export is taken as the file whatever it
        // looks like, "-" and "--" included. If --export is given twice, the last file counts.
        if (bExportFileNext) {
            options.m_strExport = strArg;
            bExportFileNext = false;
        } else if (!bOptionsEnded && strArg == "--") {
            bOptionsEnded = true;
        } else if (!bOptionsEnded && strArg == "--report") {
        } else if (!bOptionsEnded && strArg == "--json") {
            options.m_bJson = true;
        } else if (!bOptionsEnded && strArg == "--disk-usage") {
            options.m_eMeasure = EMeasure::kDiskUsage;
        } else if (!bOptionsEnded && strArg.starts_with("--sort=")) {
            // 7 is the length of "--sort=", as 6 is that of "--top=" below; the rest of the
            // argument is the value.
            const auto order = ParseSortOrder(strArg.substr(7));
            if (!order) {
                return "invalid sort order '" + TerminalText(strArg.substr(7)) +
                       "' (use bytes, name or scan)";
            }
            options.m_order = *order;
        } else if (!bOptionsEnded && strArg.starts_with("--top=")) {
            const auto nTop = ParseCount(strArg.substr(6));
            if (!nTop) {
                return "invalid count '" + TerminalText(strArg.substr(6)) +
                       "' for --top (use 1 to " + std::to_string(kMaxTop) + ")";
            }
            options.m_nTop = *nTop;
        } else if (!bOptionsEnded && strArg == "--types") {
            options.m_bTypes = true;
        } else if (!bOptionsEnded && strArg == "--export") {
            bExportFileNext = true;
        } else if (!bOptionsEnded && (strArg.starts_with("--exclude") || strArg == "-x" ||
                                      strArg == "--one-file-system")) {
            // This branch has to stay ahead of the general one for a leading '-', which would
            // refuse the rules as unknown options.
            if (std::string strError = ParseRule(strArg, options.m_rules); !strError.empty()) {
                return strError;
            }
        } else if (!bOptionsEnded && strArg.size() > 1 && strArg.front() == '-') {
            // A lone "-" is too short for this branch and goes on as the folder's name, as does
            // any word after "--".
            return "unknown option '" + TerminalText(strArg) + "'";
        } else if (bFolderGiven) {
            return "only one folder can be reported";
        } else {
            // "/data//" is held as "/data"; "/" stays "/".
            options.m_strFolder = std::string(WithoutTrailingSlashes(strArg));
            bFolderGiven = true;
        }
    }
    // Catches both ways of leaving out the file: --export as the last argument, and an empty word
    // after it.
    if (bExportFileNext || (options.m_strExport && options.m_strExport->empty())) {
        return "--export needs a file (- for standard output)";
    }
    return bFolderGiven ? std::string() : "no folder given";
}

// A folder, or for a plain report an export read instead of a scan.
std::string CheckFolder(CReportOptions& options) {
    // Runs after ParseOptions has succeeded, since it needs the folder's name. stat follows
    // symbolic links, so a link to a folder is accepted like the folder itself.
    const std::string& strFolder = options.m_strFolder;
    struct stat st;
    if (::stat(strFolder.c_str(), &st) != 0) {
        return "cannot report '" + TerminalText(strFolder) + "': " + std::strerror(errno);
    }
    // Only the list of children can be made from an export file. With --export, --top or --types a
    // regular file falls through to the folder test below and is refused.
    const bool bPlainReport = !options.m_strExport && options.m_nTop == 0 && !options.m_bTypes;
    if (S_ISREG(st.st_mode) && bPlainReport) {
        // From here on m_strFolder names a file. Report looks at this flag to read it instead of
        // scanning it.
        options.m_bFromExport = true;
        return options.m_rules.IsEmpty()
                   ? std::string()
                   : std::string(
                         "the scan rules (--exclude and the like) need a folder, not an "
                         "export");
    }
    // Whatever is neither a folder nor an accepted export ends here, devices and FIFOs included.
    // The text is written out because stat succeeded and left no errno to describe.
    if (!S_ISDIR(st.st_mode)) {
        return "cannot report '" + TerminalText(strFolder) + "': Not a directory";
    }
    return {};
}

// A full disk or a closed pipe must not pass for a complete report.
bool Flush(std::ostream& out, std::ostream& err) {
    // Cleared so that an old error is not given as the reason. If the stream had already failed
    // before this call, errno may stay 0, and the message then goes without a reason.
    errno = 0;
    // The stream's state also shows writes that failed earlier, so one call at the end covers the
    // whole output.
    if (out.flush()) {
        return true;
    }
    // Saved at once, because writing to err can change errno.
    const int nError = errno;
    err << "brask: write error" << (nError != 0 ? ": " : "")
        << (nError != 0 ? std::strerror(nError) : "") << '\n';
    return false;
}

// Scans result's folder keeping every entry and watching nothing, as a command that ends at
// once needs: the kept folder, or nullptr once the error is said.
const CKeptFolder* ScanKeepingEverything(CFolderUsage& usage, CScanResult& result,
                                         std::ostream& err) {
    // Has to come before Scan, which is the walk that fills the tree. The folder returned belongs
    // to the tree that usage keeps, so callers hold on to usage for as long as they read from it.
    usage.KeepScannedTree(0);
    usage.Scan(result);
    const CKeptTree* pTree = usage.GetKeptTree();
    // A scan may report no error number and still leave no tree. EIO then stands in for it, as
    // strerror(0) would describe a success.
    if (result.m_nScanError != 0 || pTree == nullptr || pTree->GetRoot() == nullptr) {
        err << "brask: cannot read '" << TerminalText(result.m_strFolder)
            << "': " << std::strerror(result.m_nScanError != 0 ? result.m_nScanError : EIO) << '\n';
        return nullptr;
    }
    return pTree->GetRoot();
}

// Whether writing the export into strExport went well (strError empty); else says why not.
bool WentWell(const std::string& strExport, const std::string& strError, std::ostream& err) {
    // Says the error and returns the verdict in one step, so that callers can wrap an opening or
    // writing call in it and only have to return 1.
    if (!strError.empty()) {
        err << "brask: cannot write '" << TerminalText(strExport) << "': " << strError << '\n';
    }
    return strError.empty();
}

}  // namespace

// Tells whether the arguments are for this class. One of the four options must come before any
// "--": "brask --report /data" is handled, while "brask -- --report" names a file and is not.
// Options that only refine a report, such as --json, do not count by themselves.
bool CReportCommand::Handles(const std::vector<std::string>& args) {
    for (const std::string& strArg : args) {
        if (strArg == "--") {
            return false;
        }
        if (strArg == "--report" || strArg == "--export" || strArg == "--help" ||
            strArg == "--version") {
            return true;
        }
    }
    return false;
}

int CReportCommand::Run(const std::vector<std::string>& args, std::ostream& out,
                        std::ostream& err) {
    // Finds whichever of the three comes first. Including "--" in the search keeps a folder named
    // "--help" after it from printing the help. As this runs before the options are parsed,
    // "--report --bogus --help" shows the help and not an error.
    const auto itFirst = std::find_if(args.begin(), args.end(), [](const std::string& strArg) {
        return strArg == "--help" || strArg == "--version" || strArg == "--";
    });
    if (itFirst != args.end() && *itFirst == "--help") {
        out << s_pszUsage;
        return Flush(out, err) ? 0 : 1;
    }
    if (itFirst != args.end() && *itFirst == "--version") {
        // BRASK_VERSION must be a string literal, since it is joined to the text before it at
        // compile time.
        out << "brask " BRASK_VERSION << '\n';
        return Flush(out, err) ? 0 : 1;
    }

    CReportOptions options;
    std::string strError = ParseOptions(args, options);
    // CheckFolder looks at the path only once the options are known to be complete, and the first
    // error found is the one reported.
    if (strError.empty()) {
        strError = CheckFolder(options);
    }
    if (!strError.empty()) {
        err << "brask: " << strError << "\nTry 'brask --help' for more information.\n";
        return 2;
    }

    // std::filesystem's errors derive from std::system_error, so a failure to make the path
    // absolute in Export also ends up below as a message and status 1.
    try {
        return Report(options, out, err);
    } catch (const std::bad_alloc&) {
        err << "brask: out of memory\n";
    } catch (const std::system_error& error) {
        err << "brask: " << error.what() << '\n';
    }
    return 1;
}

// The order of the tests decides: --export goes before --top and --types, and these before the
// plain report. m_bFromExport can come last because CheckFolder sets it only when none of the
// others was given.
int CReportCommand::Report(const CReportOptions& options, std::ostream& out, std::ostream& err) {
    if (options.m_strExport) {
        return Export(options, out, err);
    }
    if (options.m_nTop != 0 || options.m_bTypes) {
        return ReportOverview(options, out, err);
    }
    if (options.m_bFromExport) {
        return ReportExport(options, out, err);
    }
    CScanResult result;
    result.m_strFolder = options.m_strFolder;
    CFolderUsage usage;
    // The measure and the rules are set before Scan, because they affect what the walk counts and
    // enters.
    usage.SetDiskUsageWanted(options.m_eMeasure == EMeasure::kDiskUsage);
    usage.SetScanRules(options.m_rules);
    usage.Scan(result);
    if (result.m_nScanError != 0) {
        err << "brask: cannot read '" << TerminalText(result.m_strFolder)
            << "': " << std::strerror(result.m_nScanError) << '\n';
        return 1;
    }
    if (options.m_bJson) {
        // JSON takes no sort order: its entries stay in listing order, as the help text says, and
        // --sort applies to the text alone.
        CUsageReport::WriteJson(result, out, options.m_eMeasure);
    } else {
        CUsageReport::WriteText(result, options.m_order, out, options.m_eMeasure);
    }
    // The report is flushed before the note about unreadable folders, so that the note follows it
    // when both streams go to the same terminal.
    if (!Flush(out, err)) {
        return 1;
    }
    // The report has been printed by now, but its sums lack what these folders hold; the status of
    // 1 lets a script notice that.
    if (result.m_nUnreadableFolders != 0) {
        err << "brask: " << result.m_nUnreadableFolders
            << (result.m_nUnreadableFolders == 1 ? " folder" : " folders")
            << " could not be read\n";
        return 1;
    }
    return 0;
}

// Looks at the whole tree below the folder and not just its children, so it needs the kept tree
// and cannot work from the scan result alone. One scan serves both --top and --types.
int CReportCommand::ReportOverview(const CReportOptions& options, std::ostream& out,
                                   std::ostream& err) {
    CScanResult result;
    result.m_strFolder = options.m_strFolder;
    CFolderUsage usage;
    usage.SetDiskUsageWanted(options.m_eMeasure == EMeasure::kDiskUsage);
    usage.SetScanRules(options.m_rules);
    const CKeptFolder* pRoot = ScanKeepingEverything(usage, result, err);
    if (pRoot == nullptr) {
        return 1;
    }
    const bool bDiskUsage = options.m_eMeasure == EMeasure::kDiskUsage;
    const CKeptFolder& folder = *pRoot;
    // Both are declared ahead of overview, which only points at them, and must stay in place until
    // the report is written.
    std::vector<CLargeFile> largest;
    std::optional<CFileKindTotals> kinds;
    // The two pointers are left at their null defaults, which the writers read as "not asked for".
    // The total uses the chosen measure, as the files do below, so that the shares compare like
    // with like.
    COverviewReport::COverview overview{result.m_strFolder,
                                        result.GetTotalBytes(options.m_eMeasure)};
    if (options.m_nTop != 0) {
        largest = CLargestFiles::Find(folder, options.m_nTop, bDiskUsage);
        overview.m_pLargest = &largest;
    }
    if (options.m_bTypes) {
        kinds.emplace(folder, bDiskUsage);
        overview.m_pKinds = &*kinds;
    }
    if (options.m_bJson) {
        COverviewReport::WriteJson(overview, out);
    } else {
        COverviewReport::WriteText(overview, out);
    }
    if (!Flush(out, err)) {
        return 1;
    }
    // The result's count and the root folder's are both looked at, and either one makes the
    // overview incomplete. No number is given in the message.
    if (result.m_nUnreadableFolders != 0 || folder.m_nUnreadable != 0) {
        err << "brask: some folders could not be read\n";
        return 1;
    }
    return 0;
}

// The target is opened before the scan: a path that cannot be written is said at once, not
// after the walk of a large tree, and a FIFO's reader is waited for first. A file that needs a
// name of its own while it is written is made again after the scan, which would list it.
int CReportCommand::Export(const CReportOptions& options, std::ostream& out, std::ostream& err) {
    // Report calls this only when m_strExport is set, so it can be dereferenced without a test.
    const std::string& strExport = *options.m_strExport;
    const bool bStandardOutput = strExport == "-";
    CFileTarget target;
    // The test for "-" comes first and keeps a file of that name from being opened.
    if (!bStandardOutput && !WentWell(strExport, target.Open(strExport), err)) {
        return 1;
    }
    const bool bOpenAgain = target.HasTemporaryName();
    if (bOpenAgain) {
        // The first opening has then served as an early test only, and the target is free to be
        // opened once more below.
        target.Abandon();
    }
    CScanResult result;
    // The export names its folder by an absolute path, which the import insists on. Normalising
    // works on the text alone and can leave a slash at the end: started in /home/work, "../data/."
    // becomes "/home/data/", and the next line makes it "/home/data".
    result.m_strFolder = std::filesystem::absolute(options.m_strFolder).lexically_normal().string();
    result.m_strFolder = std::string(WithoutTrailingSlashes(result.m_strFolder));
    CFolderUsage usage;
    usage.SetScanRules(options.m_rules);
    const CKeptFolder* pRoot = ScanKeepingEverything(usage, result, err);
    if (pRoot == nullptr) {
        return 1;
    }
    const CKeptFolder& root = *pRoot;
    const CNcduExport::CMade made = CNcduExport::CMade::Now();
    // That the first opening worked does not mean this one will, since the folder may have changed
    // during the scan, so the error is checked again.
    if (bOpenAgain && !WentWell(strExport, target.Open(strExport), err)) {
        return 1;
    }
    if (bStandardOutput) {
        // Standard output has no target to report errors, so Flush finds out whether the writing
        // worked.
        CNcduExport::Write(root, result.m_strFolder, made, out);
        if (!Flush(out, err)) {
            return 1;
        }
    } else if (!WentWell(strExport, CNcduExport::WriteInto(target, root, result.m_strFolder, made),
                         err)) {
        return 1;
    }
    // The export has been written in full at this point and is kept; the status of 1 only says
    // that parts of the tree are missing from it.
    if (result.m_nUnreadableFolders != 0 || root.m_nUnreadable != 0) {
        err << "brask: some folders could not be read (marked read_error in the export)\n";
        return 1;
    }
    return 0;
}

int CReportCommand::ReportExport(const CReportOptions& options, std::ostream& out,
                                 std::ostream& err) {
    std::ifstream file(options.m_strFolder, std::ios::binary);
    // errno is turned into text straight after the opening, before another call can change it.
    std::string strError = file.is_open() ? std::string() : std::strerror(errno);
    CImportFailure failure;
    // A file that did not open is not read: the result stays empty and strError keeps the reason
    // from the system.
    std::optional<CNcduImport::CExport> exported =
        file.is_open() ? CNcduImport::Read(file, CNcduImport::CLimits(), failure) : std::nullopt;
    // Also runs after a successful read, where the text is simply not used.
    if (file.is_open()) {
        strError = ImportFailureEnglish(failure);
    }
    // A file that is not an export, or not a whole one, is a bad argument, as a file that is
    // not a folder was before exports could be read; one that cannot be read at all is not.
    if (!exported) {
        err << "brask: cannot read the export '" << TerminalText(options.m_strFolder)
            << "': " << strError << '\n';
        // A file cut short in the middle gives 2. One that does not open, or whose reading breaks
        // off with an I/O error that sets badbit, gives 1.
        return file.is_open() && !file.bad() ? 2 : 1;
    }
    // The export's folder is put into the same form as a scan's result, so the same two writers
    // serve both and the measure and sort order apply as usual.
    const CScanResult result = exported->ListFolder();
    if (options.m_bJson) {
        CUsageReport::WriteJson(result, out, options.m_eMeasure);
    } else {
        CUsageReport::WriteText(result, options.m_order, out, options.m_eMeasure);
    }
    return Flush(out, err) ? 0 : 1;
}
