// SPDX-License-Identifier: MIT
#include "base/filereading.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "base/filedescriptor.h"
#include "base/filereadbuffer.h"
#include "files/ncduimport.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// What a reading's thread found: the bytes in full, and whether it has returned.
struct CRead {
    std::string m_bytes;
    std::optional<std::uint64_t> m_nSize;
    std::atomic<bool> m_bReturned{false};
    std::atomic<bool> m_bCalled{false};
};

CFileReading::CRead ReadWhole(const std::shared_ptr<CRead>& pRead) {
    return [pRead](std::istream& in, std::optional<std::uint64_t> nSize) {
        pRead->m_bCalled = true;
        pRead->m_nSize = nSize;
        pRead->m_bytes.assign(std::istreambuf_iterator<char>(in), {});
        pRead->m_bReturned = true;
    };
}

std::uint64_t BytesRead(const CScanProgress& progress) {
    return static_cast<std::uint64_t>(progress.GetBytes());
}

std::string Pattern(std::size_t nBytes) {
    std::string text(nBytes, '\0');
    for (std::size_t i = 0; i < nBytes; ++i) {
        text[i] = static_cast<char>('a' + i % 23);
    }
    return text;
}

// Writes to the FIFO strPath, opened once the reading has it open for reading, in pieces with
// a pause between them, so that each comes in a read of its own.
void FeedFifo(const std::string& strPath, const std::vector<std::string>& pieces) {
    const CFileDescriptor fifo(::open(strPath.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(fifo.IsOpen()) << std::strerror(errno);
    for (const std::string& strPiece : pieces) {
        ASSERT_EQ(fifo.WriteAll(strPiece), 0);
        std::this_thread::sleep_for(50ms);
    }
}

class FileReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() /
                 ("brask-filereading-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::string Path(const char* pszName) const { return (m_root / pszName).string(); }
    std::string WriteFile(const char* pszName, const std::string& bytes) const {
        std::ofstream(Path(pszName), std::ios::binary) << bytes;
        return Path(pszName);
    }
    std::string MakeFifo(const char* pszName) const {
        EXPECT_EQ(::mkfifo(Path(pszName).c_str(), 0600), 0);
        return Path(pszName);
    }

    fs::path m_root;
};

TEST_F(FileReadingTest, ReadsARegularFileWholeCountingItsBytes) {
    const std::string bytes = Pattern(3 * CFileReadBuffer::kChunkBytes + 17);
    const std::string strPath = WriteFile("result.bsk", bytes);
    auto pRead = std::make_shared<CRead>();
    CFileReading reading(strPath, ReadWhole(pRead));
    ASSERT_TRUE(reading.WaitFor(10s));
    EXPECT_FALSE(reading.IsStopped());
    EXPECT_EQ(reading.GetError(), 0);
    EXPECT_EQ(pRead->m_bytes, bytes);
    EXPECT_EQ(pRead->m_nSize, bytes.size());
    EXPECT_EQ(reading.GetSize(), bytes.size());
    EXPECT_EQ(BytesRead(reading.GetProgress()), bytes.size());
}

// Nothing that cannot end, or that is no file, is waited on or handed to the reader.
TEST_F(FileReadingTest, RefusesWhatIsNoFileAtOnce) {
    fs::create_directories(m_root / "folder.bsk");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string strSocket = Path("socket.bsk");
    std::strncpy(address.sun_path, strSocket.c_str(), sizeof(address.sun_path) - 1);
    const CFileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM, 0));
    ASSERT_EQ(::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const struct {
        std::string strPath;
        int nError;
    } cases[] = {
        {Path("missing.bsk"), ENOENT},
        {Path("folder.bsk"), EISDIR},
        {"/dev/zero", ENOTSUP},
        {strSocket, ENXIO},
    };
    for (const auto& c : cases) {
        auto pRead = std::make_shared<CRead>();
        CFileReading reading(c.strPath, ReadWhole(pRead));
        ASSERT_TRUE(reading.WaitFor(10s)) << c.strPath;
        EXPECT_FALSE(reading.IsStopped()) << c.strPath;
        EXPECT_EQ(reading.GetError(), c.nError) << c.strPath;
        EXPECT_FALSE(pRead->m_bCalled) << c.strPath;
    }
}

// A FIFO that nobody writes to holds the reading, never the one who waits for it, and a stop
// ends the reading's thread too.
TEST_F(FileReadingTest, AFifoWithoutAWriterIsWaitedOnUntilAStop) {
    const std::string strFifo = MakeFifo("waiting.bsk");
    auto pRead = std::make_shared<CRead>();
    CFileReading reading(strFifo, ReadWhole(pRead));
    EXPECT_FALSE(reading.WaitFor(200ms));
    EXPECT_FALSE(reading.GetSize());
    reading.GetProgress().RequestAbort();
    ASSERT_TRUE(reading.WaitFor(0ms));
    EXPECT_TRUE(reading.IsStopped());
    for (int nTry = 0; nTry < 200 && !pRead->m_bReturned; ++nTry) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(pRead->m_bReturned);
    EXPECT_EQ(pRead->m_bytes, "");
}

// The descriptor is readable once the reading's thread has ended, and not while a FIFO holds
// it: a window sleeps on it until then.
TEST_F(FileReadingTest, TheDoneDescriptorIsReadableOnceTheReadingHasEnded) {
    const std::string strFifo = MakeFifo("done.bsk");
    auto pRead = std::make_shared<CRead>();
    CFileReading reading(strFifo, ReadWhole(pRead));
    pollfd done{reading.GetDoneDescriptor(), POLLIN, 0};
    EXPECT_EQ(poll(&done, 1, 200), 0);
    FeedFifo(strFifo, {"[1,", "2]"});
    done.revents = 0;
    ASSERT_EQ(poll(&done, 1, 10'000), 1);
    EXPECT_NE(done.revents & POLLIN, 0);
    ASSERT_TRUE(reading.WaitFor(0ms));
    EXPECT_FALSE(reading.IsStopped());
    EXPECT_EQ(pRead->m_bytes, "[1,2]");
}

// A reader held in a call that a stop cannot cut short (a FUSE file's read) neither holds
// up the stop nor the end of the reading's object: it ends by itself, once let go, after both.
TEST_F(FileReadingTest, AReaderHeldUpIsLeftToEndByItself) {
    const std::string strPath = WriteFile("held.bsk", "bytes");
    auto pLetGo = std::make_shared<std::promise<void>>();
    auto pRead = std::make_shared<CRead>();
    {
        CFileReading reading(strPath, [pRead, letGo = pLetGo->get_future().share()](
                                          std::istream& in, std::optional<std::uint64_t>) {
            letGo.wait();
            pRead->m_bytes.assign(std::istreambuf_iterator<char>(in), {});
            pRead->m_bReturned = true;
        });
        EXPECT_FALSE(reading.WaitFor(50ms));
        reading.GetProgress().RequestAbort();
        ASSERT_TRUE(reading.WaitFor(0ms));
        EXPECT_TRUE(reading.IsStopped());
    }
    EXPECT_FALSE(pRead->m_bReturned);
    pLetGo->set_value();
    for (int nTry = 0; nTry < 500 && !pRead->m_bReturned; ++nTry) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(pRead->m_bReturned);
    EXPECT_EQ(pRead->m_bytes, "");  // stopped: the file ends for it before its first byte
}

// The reader looks at the first bytes and goes back to the start, as the export's check does,
// on a FIFO whose first bytes come in two writes.
TEST_F(FileReadingTest, AFifoIsReadAsItComesAndItsStartReadAgain) {
    const std::string strFifo = MakeFifo("fed.bsk");
    auto pRead = std::make_shared<CRead>();
    std::string strHead;
    CFileReading reading(strFifo,
                         [pRead, &strHead](std::istream& in, std::optional<std::uint64_t>) {
                             strHead.resize(10);
                             in.read(strHead.data(), 10);
                             in.clear();
                             in.seekg(0);
                             pRead->m_bytes.assign(std::istreambuf_iterator<char>(in), {});
                         });
    FeedFifo(strFifo, {"[1,", "2,{\"progname\":\"x\"}", std::string(100'000, ' ')});
    ASSERT_TRUE(reading.WaitFor(10s));
    EXPECT_FALSE(reading.IsStopped());
    EXPECT_EQ(reading.GetError(), 0);
    EXPECT_EQ(strHead, "[1,2,{\"pro");
    EXPECT_EQ(pRead->m_bytes, "[1,2,{\"progname\":\"x\"}" + std::string(100'000, ' '));
    EXPECT_EQ(BytesRead(reading.GetProgress()), pRead->m_bytes.size());
}

// The stop comes between two chunks: what was read stays counted, and nothing more is read.
TEST_F(FileReadingTest, AStopEndsTheFileAfterTheChunkInHand) {
    const std::string strPath = WriteFile("long.bsk", Pattern(4 * CFileReadBuffer::kChunkBytes));
    const CFileDescriptor file(::open(strPath.c_str(), O_RDONLY | O_CLOEXEC));
    CScanProgress progress;
    CFileReadBuffer buffer(file.Get(), progress, false);
    std::istream in(&buffer);
    std::string bytes(CFileReadBuffer::kChunkBytes + 1, '\0');
    in.read(bytes.data(), CFileReadBuffer::kChunkBytes - 1);
    progress.RequestAbort();
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(in.gcount(), 1);
    EXPECT_TRUE(buffer.IsStopped());
    EXPECT_EQ(buffer.GetError(), 0);
    EXPECT_EQ(BytesRead(progress), CFileReadBuffer::kChunkBytes);
}

TEST_F(FileReadingTest, AFailedReadIsSaidAsItsErrno) {
    const CFileDescriptor folder(::open(m_root.c_str(), O_RDONLY | O_CLOEXEC));
    CScanProgress progress;
    CFileReadBuffer buffer(folder.Get(), progress, false);
    std::istream in(&buffer);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_EQ(buffer.GetError(), EISDIR);
    EXPECT_FALSE(buffer.IsStopped());
}

// What a gzip export's reading counts is what it takes of the file: the compressed bytes.
TEST_F(FileReadingTest, AGzipExportCountsItsCompressedBytes) {
    const std::string strPath = Path("export.json.gz");
    const std::string strJson = R"([1,2,{"progname":"t"},[{"name":"/x"},{"name":"f","asize":7}]])";
    gzFile gz = gzopen(strPath.c_str(), "wb9");
    ASSERT_NE(gz, nullptr);
    gzwrite(gz, strJson.data(), static_cast<unsigned>(strJson.size()));
    gzwrite(gz, std::string(1'000'000, ' ').data(), 1'000'000);
    gzclose(gz);
    auto pFailure = std::make_shared<CImportFailure>();
    auto pBytes = std::make_shared<std::uint64_t>(0);
    CFileReading reading(strPath, [pFailure, pBytes](std::istream& in,
                                                     std::optional<std::uint64_t>) {
        const auto exported = CNcduImport::Read(in, CNcduImport::CLimits(), *pFailure);
        *pBytes = exported ? static_cast<std::uint64_t>(exported->GetFolder().m_bytes.Get()) : 0;
    });
    ASSERT_TRUE(reading.WaitFor(10s));
    EXPECT_EQ(pFailure->m_eReason, EImportReason::kNone);
    EXPECT_EQ(*pBytes, 7u);
    EXPECT_EQ(BytesRead(reading.GetProgress()), fs::file_size(strPath));
}

}  // namespace
