/*
 * Splits a file descriptor's bytes into lines inside one buffer of kMaxLine plus one 64 KiB block.
 * next searches the unread text for a newline and returns a view into the buffer. When it finds
 * none, it calls fill, which first moves the unread text to the front and then reads once after
 * it.
 */
#include "lineReader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
constexpr std::size_t kBlock = 64 * 1024;
}

TLineReader::TLineReader(int fd, std::function<void()> beforeWait)
    : m_fd(fd), m_beforeWait(std::move(beforeWait)), m_buffer(kMaxLine + kBlock)
{
}

bool TLineReader::fill()
{
    if (m_eof || m_error != 0)
        return false;
    // next keeps the unread text at most kMaxLine+1 bytes, so after this move at least a block
    // less one byte is free and the read below never asks for zero bytes, which would look like
    // the end of input.
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_beforeWait)
        m_beforeWait();
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (n > 0) {
            m_end += static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            m_eof = true;
            return false;
        }
        // EINTR retries the read; any other errno is kept for error() and ends the input.
        if (errno != EINTR) {
            m_error = errno;
            return false;
        }
    }
}

bool TLineReader::next(std::string_view &line, bool &tooLong)
{
    tooLong = false;
    // fill may move the text to the buffer's start, so around it `searched` is held relative to
    // m_begin and rebased afterwards.
    std::size_t searched = m_begin; // text before this holds no line end
    for (;;) {
        const char *start = m_buffer.data() + m_begin;
        const void *nl = std::memchr(m_buffer.data() + searched, '\n', m_end - searched);
        if (nl != nullptr) {
            const auto stop = static_cast<std::size_t>(static_cast<const char *>(nl) - m_buffer.data());
            std::size_t length = stop - m_begin;
            m_begin = stop + 1;
            // A CR just before the LF is dropped before the limit is checked, which is why the
            // drop test below allows kMaxLine+1 bytes.
            if (length > 0 && start[length - 1] == '\r')
                --length;
            tooLong = tooLong || length > kMaxLine;
            line = tooLong ? std::string_view() : std::string_view(start, length);
            return true;
        }
        if (m_end - m_begin > kMaxLine + 1) {
            // Too long to keep, even with a CR before its end: drop what
            // there is and look for its end.
            tooLong = true;
            // tooLong stays set through later fills, so the line is reported once, empty, when its
            // newline or the input's end comes.
            m_begin = m_end = 0;
        }
        searched = m_end - m_begin;
        const bool more = fill();
        searched = m_begin + searched;
        if (!more) {
            // At the end of input, leftover text without a newline is still a line, and so is a
            // dropped long line; empty leftover text is not.
            if (m_error != 0 || (m_end == m_begin && !tooLong))
                return false;
            // The last line had no line end.
            line = std::string_view(m_buffer.data() + m_begin, m_end - m_begin);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            tooLong = tooLong || line.size() > kMaxLine;
            if (tooLong)
                line = {};
            m_begin = m_end;
            return true;
        }
    }
}
