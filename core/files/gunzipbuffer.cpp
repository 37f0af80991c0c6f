// SPDX-License-Identifier: MIT
#include "files/gunzipbuffer.h"

// Reads compressed blocks from the source, inflates them with zlib and offers the result to the
// stream's reader a block at a time. After construction underflow does the work: input that zlib
// has not used stays in m_stream between calls, and m_bEnded stops the loop for good.
CGunzipBuffer::CGunzipBuffer(std::istream& in) : m_in(in) {
    // 15 + 16: a gzip header and trailer around the deflate data, not zlib's.
    if (inflateInit2(&m_stream, 15 + 16) != Z_OK) {
        m_eFailure = EFailure::kCannotStart;
        m_bEnded = true;
    }
    setg(m_plain.data(), m_plain.data(), m_plain.data());
}

CGunzipBuffer::~CGunzipBuffer() {
    inflateEnd(&m_stream);
}

// Takes one byte and only peeks at the second, so a single unget puts the position back.
bool CGunzipBuffer::IsGzip(std::istream& in) {
    const int c1 = in.get();
    const int c2 = in.peek();
    in.unget();
    return c1 == 0x1f && c2 == 0x8b;
}

CGunzipBuffer::int_type CGunzipBuffer::underflow() {
    while (!m_bEnded) {
        if (m_stream.avail_in == 0) {
            m_in.read(m_compressed.data(), static_cast<std::streamsize>(m_compressed.size()));
            m_stream.next_in = reinterpret_cast<Bytef*>(m_compressed.data());
            m_stream.avail_in = static_cast<uInt>(m_in.gcount());
            if (m_stream.avail_in == 0) {
                m_eFailure = EFailure::kCutShort;
                m_bEnded = true;
                break;
            }
        }
        m_stream.next_out = reinterpret_cast<Bytef*>(m_plain.data());
        m_stream.avail_out = static_cast<uInt>(m_plain.size());
        const int nResult = inflate(&m_stream, Z_NO_FLUSH);
        const std::size_t nMade = m_plain.size() - m_stream.avail_out;
        if (nResult == Z_STREAM_END) {
            // Another member may follow; a stream that ends here ends the file.
            const bool bMore =
                m_stream.avail_in > 0 || m_in.peek() != std::char_traits<char>::eof();
            if (!bMore || inflateReset(&m_stream) != Z_OK) {
                m_bEnded = true;
            }
        } else if (nResult != Z_OK && nResult != Z_BUF_ERROR) {
            m_eFailure = EFailure::kCorrupt;
            m_bEnded = true;
        }
        // Looked at after a failure too, so that bytes inflated before the fault still reach the
        // reader; the next call then finds m_bEnded set.
        if (nMade > 0) {
            setg(m_plain.data(), m_plain.data(), m_plain.data() + nMade);
            return traits_type::to_int_type(m_plain[0]);
        }
    }
    return traits_type::eof();
}
