// Lines of a file descriptor, read in blocks into one buffer of fixed size, so
// that a stream of any length is read in constant memory. A line longer than
// the limit is not kept: the reader reports it and skips to its end.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

class TLineReader {
public:
    // Far more than a pair of polygons of 12 corners takes in any notation.
    static constexpr std::size_t kMaxLine = 1 << 20;

    // `beforeWait` runs before every read that may have to wait for input:
    // results written so far can then reach a reader that waits for them.
    explicit TLineReader(int fd, std::function<void()> beforeWait = {});

    // The next line without its end ("\n" or "\r\n"), valid until the next
    // call; false at the end of the input or on a read error. A line of more
    // than kMaxLine bytes comes back empty with `tooLong` set.
    bool next(std::string_view &line, bool &tooLong);
    // The errno of a failed read, 0 when the input ended normally.
    int error() const { return m_error; }

private:
    bool fill(); // reads more after m_end; false at the end of input or on error

    int m_fd;
    std::function<void()> m_beforeWait;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0; // start of the unread text
    std::size_t m_end = 0;   // end of the text read
    bool m_eof = false;
    int m_error = 0;
};
