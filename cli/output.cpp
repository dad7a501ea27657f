#include "output.h"

#include <cerrno>
#include <unistd.h>

bool TOutput::flush()
{
    std::size_t done = 0;
    while (m_error == 0 && done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            m_error = n < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(n);
    }
    // After a failure nothing more reaches the reader; the buffer is dropped
    // so that it does not grow.
    m_buffer.clear();
    return m_error == 0;
}
