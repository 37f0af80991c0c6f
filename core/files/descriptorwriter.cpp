// SPDX-License-Identifier: MIT
#include "files/descriptorwriter.h"

#include <unistd.h>

#include <cerrno>

// Gathers stream output in a fixed buffer and passes it to write() when the buffer fills, on a
// sync and at destruction, each time through Drain. The first error is kept, and from then on
// buffered bytes are dropped rather than written.
CDescriptorWriter::CDescriptorWriter(int nFile) : m_nFile(nFile) {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

// What is left is written out; whoever needs to know whether it went through syncs first.
CDescriptorWriter::~CDescriptorWriter() {
    Drain();
}

CDescriptorWriter::int_type CDescriptorWriter::overflow(int_type c) {
    if (!Drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int CDescriptorWriter::sync() {
    return Drain() ? 0 : -1;
}

bool CDescriptorWriter::Drain() {
    const char* pNext = pbase();
    while (m_nError == 0 && pNext < pptr()) {
        const ssize_t nWritten = ::write(m_nFile, pNext, static_cast<std::size_t>(pptr() - pNext));
        if (nWritten > 0) {
            pNext += nWritten;
        } else if (nWritten == 0 || errno != EINTR) {
            // A write of 0 bytes sets no errno, so EIO stands in for it.
            m_nError = nWritten == 0 ? EIO : errno;
        }
    }
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_nError == 0;
}
