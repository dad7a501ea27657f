// Buffered standard output that remembers whether writing failed, so a
// result that never reached its reader is not reported as success.
#pragma once

#include <string>
#include <string_view>

class TOutput {
public:
    explicit TOutput(int fd = 1) : m_fd(fd) { m_buffer.reserve(kFlushAt + 4096); }
    ~TOutput() { flush(); }
    TOutput(const TOutput &) = delete;
    TOutput &operator=(const TOutput &) = delete;

    void put(std::string_view text)
    {
        m_buffer.append(text);
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    void put(char c)
    {
        m_buffer.push_back(c);
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    // Writes what is buffered; false once any write has failed.
    bool flush();
    bool failed() const { return m_error != 0; }
    int error() const { return m_error; }

private:
    static constexpr std::size_t kFlushAt = 64 * 1024;
    int m_fd;
    int m_error = 0;
    std::string m_buffer;
};
