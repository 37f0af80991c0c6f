// SPDX-License-Identifier: MIT
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

// Writes to strPath a valid gzip export of the folder strFolder (one file, "f", of 1 byte)
// whose JSON holds nMiB MiB of spaces before the folder. Level 9 deflates a MiB of spaces to
// about a KiB, so 12,000 MiB make a 12 MB file that unfolds to 12 GiB; the deflated MiB is
// made once and repeated, with the checksum combined, so the file takes a moment to make.
inline void WriteSpaciousExport(const std::string& strPath, const std::string& strFolder,
                                std::uint64_t nMiB) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // A full flush leaves nothing behind for what follows: a MiB deflates alike every time.
    auto Deflate = [&stream](std::string_view text, int nFlush) {
        std::string strOut;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        char buffer[64 * 1024];
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof(buffer);
            deflate(&stream, nFlush);
            strOut.append(buffer, sizeof(buffer) - stream.avail_out);
        } while (stream.avail_out == 0);
        return strOut;
    };
    const std::string strHead = R"([1,2,{"progname":"spacious","timestamp":1},)";
    const std::string strTail =
        "[{\"name\":\"" + strFolder + "\"},{\"name\":\"f\",\"asize\":1,\"dsize\":4096}]]";
    const std::string strSpaces(std::size_t{1} << 20, ' ');
    std::ofstream out(strPath, std::ios::binary);
    out << std::string_view("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    out << Deflate(strHead, Z_FULL_FLUSH);
    const std::string strDeflatedMiB = Deflate(strSpaces, Z_FULL_FLUSH);
    if (Deflate(strSpaces, Z_FULL_FLUSH) != strDeflatedMiB) {
        throw std::runtime_error("a MiB of spaces deflated two ways");
    }
    auto nCrc =
        crc32(0, reinterpret_cast<const Bytef*>(strHead.data()), static_cast<uInt>(strHead.size()));
    const auto nSpacesCrc = crc32(0, reinterpret_cast<const Bytef*>(strSpaces.data()),
                                  static_cast<uInt>(strSpaces.size()));
    for (std::uint64_t nRun = 0; nRun < nMiB; ++nRun) {
        out << strDeflatedMiB;
        nCrc = crc32_combine(nCrc, nSpacesCrc, static_cast<z_off_t>(strSpaces.size()));
    }
    out << Deflate(strTail, Z_FINISH);
    deflateEnd(&stream);
    nCrc = crc32_combine(
        nCrc,
        crc32(0, reinterpret_cast<const Bytef*>(strTail.data()), static_cast<uInt>(strTail.size())),
        static_cast<z_off_t>(strTail.size()));
    // The check's second MiB went through the deflater but not into the file.
    const std::uint64_t nPlain = strHead.size() + (nMiB << 20) + strTail.size();
    for (const std::uint64_t nField : {static_cast<std::uint64_t>(nCrc), nPlain}) {
        for (int nByte = 0; nByte < 4; ++nByte) {
            out.put(static_cast<char>((nField >> (8 * nByte)) & 0xFF));
        }
    }
}
