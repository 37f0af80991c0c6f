// SPDX-License-Identifier: MIT
#include "follow/watchbudget.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "engine/folderusage.h"
#include "model/scanresult.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kInitialNamespace = "user:[4026531837]";
constexpr const char* kContainer = "user:[4026532172]";

// A /proc of the test's own, removed with the test.
class CFakeProc {
public:
    CFakeProc() {
        char szProc[] = "/tmp/brask-proc-XXXXXX";
        if (mkdtemp(szProc) != nullptr) {
            m_path = szProc;
        }
    }
    ~CFakeProc() { fs::remove_all(m_path); }
    std::string Path() const { return m_path.string(); }

    // An inotify descriptor's watches are the "inotify wd:" lines of its information.
    void AddDescriptor(const std::string& strProcess, int nDescriptor, const char* pszTarget,
                       int nWatchLines) {
        fs::create_directories(m_path / strProcess / "fd");
        fs::create_directories(m_path / strProcess / "fdinfo");
        fs::create_symlink(pszTarget, m_path / strProcess / "fd" / std::to_string(nDescriptor));
        std::ofstream info(m_path / strProcess / "fdinfo" / std::to_string(nDescriptor));
        info << "pos:\t0\nflags:\t02004000\nmnt_id:\t15\nino:\t1057\n";
        for (int i = 1; i <= nWatchLines; ++i) {
            info << "inotify wd:" << i << " ino:a0b sdev:fd00001 mask:fce ignored_mask:0 "
                 << "fhandle-bytes:8 fhandle-type:1 f_handle:0b0a00000000\n";
        }
    }
    // The user namespace that a process (or "self") is in, as its link reads.
    void SetNamespace(const std::string& strProcess, const char* pszLink) {
        fs::create_directories(m_path / strProcess / "ns");
        fs::remove(m_path / strProcess / "ns/user");
        fs::create_symlink(pszLink, m_path / strProcess / "ns/user");
    }
    void WriteLimit(const char* pszFile, std::size_t nLimit) {
        fs::create_directories((m_path / pszFile).parent_path());
        std::ofstream(m_path / pszFile) << nLimit << '\n';
    }

private:
    fs::path m_path;
};

constexpr const char* kSystemLimit = "sys/fs/inotify/max_user_watches";
constexpr const char* kNamespaceLimit = "sys/user/max_inotify_watches";

// Other descriptors and other users' processes count nothing.
TEST(WatchBudgetTest, CountsTheWatchLinesOfTheUsersInotifyDescriptors) {
    CFakeProc proc;
    proc.AddDescriptor("100", 3, "anon_inode:inotify", 3);
    proc.AddDescriptor("100", 4, "/dev/null", 2);
    proc.AddDescriptor("100", 7, "anon_inode:inotify", 1);
    proc.AddDescriptor("321", 5, "anon_inode:inotify", 4);
    fs::create_directories(proc.Path() + "/self");  // not a process number
    EXPECT_EQ(CWatchBudget::CountUserWatches(geteuid(), proc.Path()), 3u + 1 + 4);
    EXPECT_EQ(CWatchBudget::CountUserWatches(geteuid() + 4242, proc.Path()), 0u);

    proc.WriteLimit(kSystemLimit, 20);
    EXPECT_EQ(CWatchBudget::Default(proc.Path()), (20u - 8) / 2);
    proc.WriteLimit(kSystemLimit, 6);
    EXPECT_EQ(CWatchBudget::Default(proc.Path()), 0u);  // the others hold more than the limit
}

// In a namespace only its own processes are charged to the user there: those of the
// initial namespace (seen through the host's /proc) and those whose namespace cannot be
// read are not.
TEST(WatchBudgetTest, CountsTheNamespacesOwnProcessesAgainstItsLimit) {
    CFakeProc proc;
    proc.SetNamespace("self", kContainer);
    proc.AddDescriptor("100", 3, "anon_inode:inotify", 10);
    proc.SetNamespace("100", kContainer);
    proc.AddDescriptor("200", 3, "anon_inode:inotify", 50);
    proc.SetNamespace("200", kInitialNamespace);
    proc.AddDescriptor("300", 3, "anon_inode:inotify", 5);  // no namespace link
    EXPECT_EQ(CWatchBudget::CountNamespaceWatches(geteuid(), proc.Path()), 10u);
    EXPECT_EQ(CWatchBudget::CountNamespaceWatches(geteuid() + 4242, proc.Path()), 0u);
    EXPECT_EQ(CWatchBudget::CountUserWatches(geteuid(), proc.Path()), 65u);

    fs::remove(proc.Path() + "/self/ns/user");  // nothing to tell the namespaces apart by
    EXPECT_EQ(CWatchBudget::CountNamespaceWatches(geteuid(), proc.Path()), 65u);
}

// Each level binding in turn, with 65 watches held by the user (10 of them in the
// container): the level that leaves fewer binds, the system's when both leave as many.
TEST(WatchBudgetTest, TheLimitThatLeavesFewestWatchesBinds) {
    using ELimit = CWatchBudget::ELimit;
    struct CCase {
        const char* m_pszWhere;
        const char* m_pszSelf;
        std::optional<std::size_t> m_nSystem;
        std::optional<std::size_t> m_nNamespace;
        ELimit m_eBinding;
        std::size_t m_nLeft;
    };
    const CCase cases[] = {
        {"the container's limit is lower", kContainer, 1000, 600, ELimit::kNamespace, 590},
        {"the system's leaves less", kContainer, 100, 600, ELimit::kSystem, 35},
        {"as many left at both", kContainer, 655, 600, ELimit::kSystem, 590},
        {"the container holds more than its limit", kContainer, 1000, 8, ELimit::kNamespace, 0},
        {"no system limit to read", kContainer, std::nullopt, 600, ELimit::kNamespace, 590},
        {"no container limit to read", kContainer, 1000, std::nullopt, ELimit::kSystem, 935},
        {"the initial namespace", kInitialNamespace, 1000, 600, ELimit::kSystem, 935},
    };
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.m_pszWhere);
        CFakeProc proc;
        proc.SetNamespace("self", test.m_pszSelf);
        proc.AddDescriptor("100", 3, "anon_inode:inotify", 10);
        proc.SetNamespace("100", test.m_pszSelf);
        proc.AddDescriptor("200", 3, "anon_inode:inotify", 55);
        proc.SetNamespace("200", test.m_pszSelf == kContainer ? kInitialNamespace : kContainer);
        if (test.m_nSystem) {
            proc.WriteLimit(kSystemLimit, *test.m_nSystem);
        }
        if (test.m_nNamespace) {
            proc.WriteLimit(kNamespaceLimit, *test.m_nNamespace);
        }
        const CWatchBudget::CLevel binding = CWatchBudget::Binding(proc.Path());
        EXPECT_EQ(binding.m_eLimit, test.m_eBinding);
        EXPECT_EQ(binding.Left(), test.m_nLeft);
        EXPECT_EQ(CWatchBudget::Default(proc.Path()), test.m_nLeft / 2);
        EXPECT_EQ(CWatchBudget::BindingLimit(proc.Path()), test.m_eBinding);  // as remembered
    }
}

// The real /proc: the watches this process holds are among its user's.
TEST(WatchBudgetTest, CountsTheWatchesThisProcessHolds) {
    const int nInotify = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(nInotify, 0);
    char szBase[] = "/tmp/brask-budget-XXXXXX";
    ASSERT_NE(mkdtemp(szBase), nullptr);
    for (int i = 0; i < 5; ++i) {
        const fs::path folder = fs::path(szBase) / std::to_string(i);
        fs::create_directory(folder);
        ASSERT_GE(inotify_add_watch(nInotify, folder.c_str(), IN_CREATE), 0);
    }
    EXPECT_GE(CWatchBudget::CountUserWatches(geteuid()), 5u);
    EXPECT_GE(CWatchBudget::CountNamespaceWatches(geteuid()), 5u);
    EXPECT_TRUE(CWatchBudget::ReadUserLimit().has_value());
    close(nInotify);
    fs::remove_all(szBase);
}

// The limit as a file of a /proc of the test's own: half of what is left, the kernel's
// default without a limit to read.
TEST(WatchBudgetTest, TakesHalfOfWhatTheOtherProgramsLeave) {
    CFakeProc proc;
    EXPECT_FALSE(CWatchBudget::ReadUserLimit(proc.Path()).has_value());
    EXPECT_EQ(CWatchBudget::Default(proc.Path()), 8192u / 2);

    proc.WriteLimit(kSystemLimit, 65536);
    EXPECT_EQ(CWatchBudget::ReadUserLimit(proc.Path()), 65536u);
    EXPECT_EQ(CWatchBudget::Default(proc.Path()), 65536u / 2);  // no process in this /proc
}

// Writes strText to a file of /proc, true when the kernel took it. Each write goes out at
// once: the order of the namespace's files matters.
bool WriteProcFile(const char* pszFile, const std::string& strText) {
    std::ofstream file(pszFile);
    file << strText;
    file.close();
    return static_cast<bool>(file);
}

// As root, a user that holds no watches: the system's limit is charged to whoever made the
// namespace, and root's other programs (in other containers too, out of this /proc's sight)
// may hold nearly all of it. Anyone else stays who they are.
uid_t MakerOfTheNamespace() {
    return geteuid() == 0 ? static_cast<uid_t>(2000000000 + getpid() % 100000) : geteuid();
}

// Dumpable again once the user changed, or /proc/self stays root's and the namespace's maps
// cannot be written.
bool BecomeMaker(uid_t nMaker) {
    return geteuid() == nMaker || (setgroups(0, nullptr) == 0 && setgid(nMaker) == 0 &&
                                   setuid(nMaker) == 0 && prctl(PR_SET_DUMPABLE, 1) == 0);
}

// Runs body in a child process in a user namespace of its own, whose
// user.max_inotify_watches is nLimit, and gives back what body wrote; nothing when such a
// namespace cannot be made here. body works below base, which the namespace's maker owns.
std::optional<std::string> RunInUserNamespace(std::size_t nLimit, const fs::path& base,
                                              const std::function<void(std::ostream&)>& body) {
    int pipeEnds[2];
    const uid_t nMaker = MakerOfTheNamespace();
    if (pipe(pipeEnds) != 0 || chown(base.c_str(), nMaker, nMaker) != 0) {
        return std::nullopt;
    }
    const pid_t nChild = fork();
    if (nChild == 0) {
        close(pipeEnds[0]);
        std::ostringstream out;
        const bool bMade =
            BecomeMaker(nMaker) && unshare(CLONE_NEWUSER) == 0 &&
            WriteProcFile("/proc/self/setgroups", "deny") &&
            WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(nMaker) + " 1") &&
            WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(nMaker) + " 1") &&
            WriteProcFile("/proc/sys/user/max_inotify_watches", std::to_string(nLimit));
        if (bMade) {
            body(out);
        }
        const std::string strOut = bMade ? "ran " + out.str() : "skip";
        const bool bWritten =
            write(pipeEnds[1], strOut.data(), strOut.size()) == static_cast<ssize_t>(strOut.size());
        _exit(bWritten ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string strOut;
    char buffer[256];
    for (ssize_t n; nChild > 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        strOut.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int nStatus = 0;
    if (nChild < 0 || waitpid(nChild, &nStatus, 0) != nChild || !strOut.starts_with("ran ")) {
        return std::nullopt;
    }
    return strOut.substr(4);
}

// Watches to be had from a new instance until the kernel refuses, below strBase.
std::size_t WatchesToBeHad(const fs::path& base) {
    const int nInotify = inotify_init1(IN_CLOEXEC);
    std::size_t nAdded = 0;
    while (nInotify >= 0) {
        const fs::path folder = base / ("other-" + std::to_string(nAdded));
        fs::create_directory(folder);
        if (inotify_add_watch(nInotify, folder.c_str(), IN_CREATE) < 0) {
            break;
        }
        ++nAdded;
    }
    return nAdded;
}

// In a container whose limit is 600, with 100 watches taken by another program first, a
// kept tree of 1,000 folders takes at most half of the 500 left, and another program can
// still add watches afterwards.
TEST(WatchBudgetTest, AKeptTreeLeavesOtherProgramsWatchesInAContainer) {
    char szBase[] = "/tmp/brask-userns-XXXXXX";
    ASSERT_NE(mkdtemp(szBase), nullptr);
    const fs::path base = szBase;
    const std::optional<std::string> strOut = RunInUserNamespace(600, base, [&](std::ostream& out) {
        for (int i = 0; i < 1000; ++i) {
            fs::create_directories(base / "tree" / std::to_string(i / 100) / std::to_string(i));
        }
        fs::create_directory(base / "other");
        const int nFirst = inotify_init1(IN_CLOEXEC);
        for (int i = 0; i < 100; ++i) {
            const fs::path folder = base / "other" / std::to_string(i);
            fs::create_directory(folder);
            inotify_add_watch(nFirst, folder.c_str(), IN_CREATE);
        }
        const std::size_t nBefore = CWatchBudget::CountNamespaceWatches(geteuid());
        CFolderUsage usage;
        usage.KeepScannedTree();
        CScanResult result;
        result.m_strFolder = (base / "tree").string();
        usage.Scan(result);
        const std::size_t nTaken = CWatchBudget::CountNamespaceWatches(geteuid()) - nBefore;
        out << nBefore << ' ' << nTaken << ' '
            << usage.KeptUnfollowed(result.m_strFolder).m_nBeyondLimit << ' '
            << WatchesToBeHad(base / "other") << ' '
            << (CWatchBudget::BindingLimit() == CWatchBudget::ELimit::kNamespace);
    });
    fs::remove_all(base);
    if (!strOut) {
        GTEST_SKIP() << "no user namespace can be made here";
    }
    std::istringstream in(*strOut);
    std::size_t nBefore = 0, nTaken = 0, nBeyondLimit = 0, nOthers = 0;
    bool bNamespaceBinds = false;
    ASSERT_TRUE(in >> nBefore >> nTaken >> nBeyondLimit >> nOthers >> bNamespaceBinds) << *strOut;
    EXPECT_EQ(nBefore, 100u);
    EXPECT_LE(nTaken, (600u - nBefore) / 2);
    EXPECT_GT(nTaken, 0u);
    EXPECT_GT(nBeyondLimit, 0u);
    EXPECT_EQ(nOthers, 600u - nBefore - nTaken);
    EXPECT_TRUE(bNamespaceBinds);
}

// Watches held in a namespace that the user made inside the container are charged to the
// user in the container as well: they count, those of the container's other users do not.
TEST(WatchBudgetTest, CountsTheNamespacesMadeInsideTheContainer) {
    char szBase[] = "/tmp/brask-userns-XXXXXX";
    ASSERT_NE(mkdtemp(szBase), nullptr);
    const fs::path base = szBase;
    const std::optional<std::string> strOut = RunInUserNamespace(600, base, [&](std::ostream& out) {
        int toParent[2];
        int toChild[2];
        if (pipe(toParent) != 0 || pipe(toChild) != 0) {
            return;
        }
        const pid_t nInner = fork();
        if (nInner == 0) {
            close(toChild[1]);
            const uid_t nUser = geteuid();
            char cReady = 'n';
            if (unshare(CLONE_NEWUSER) == 0 &&
                WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(nUser) + " 1")) {
                const int nInotify = inotify_init1(IN_CLOEXEC);
                for (int i = 0; i < 50; ++i) {
                    const fs::path folder = base / ("inner-" + std::to_string(i));
                    fs::create_directory(folder);
                    inotify_add_watch(nInotify, folder.c_str(), IN_CREATE);
                }
                cReady = 'y';
            }
            char cDone = 0;
            const bool bTold =
                write(toParent[1], &cReady, 1) == 1 && read(toChild[0], &cDone, 1) >= 0;
            _exit(bTold ? 0 : 1);
        }
        close(toChild[0]);
        close(toParent[1]);
        char cReady = 'n';
        if (nInner > 0 && read(toParent[0], &cReady, 1) == 1 && cReady == 'y') {
            out << CWatchBudget::CountNamespaceWatches(geteuid()) << ' '
                << CWatchBudget::CountNamespaceWatches(geteuid() + 1);
        }
        close(toChild[1]);  // lets the inner process end
        waitpid(nInner, nullptr, 0);
    });
    fs::remove_all(base);
    if (!strOut || strOut->empty()) {
        GTEST_SKIP() << "no nested user namespace can be made here";
    }
    std::istringstream in(*strOut);
    std::size_t nOwn = 0, nOther = 0;
    ASSERT_TRUE(in >> nOwn >> nOther) << *strOut;
    EXPECT_EQ(nOwn, 50u);
    EXPECT_EQ(nOther, 0u);
}

}  // namespace
