/*
 * Runs a loopback listener whose own thread accepts connections and then never reads from them or
 * writes to them. start binds the socket and launches the thread. The destructor shuts the socket
 * down to end that thread, joins it, and then closes every accepted connection.
 */
#include "silent_port.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SilentPort::~SilentPort()
{
    if (m_listener >= 0) {
        // Wakes the accepting thread: accept() fails once the socket is shut down.
        ::shutdown(m_listener, SHUT_RDWR);
        // Joining before the loop below matters because the accepting thread may still be
        // appending to m_connections until it has returned.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    for (const int fd : m_connections)
        ::close(fd);
}

bool SilentPort::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back into m_port.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { acceptLoop(); });
    return true;
}

void SilentPort::acceptLoop()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        // A signal interrupting accept is retried; any other failure, including the one that
        // shutdown causes, ends the thread.
        if (fd < 0 && errno == EINTR)
            continue;
        if (fd < 0)
            return;
        m_connections.push_back(fd);
        ++m_accepted;
    }
}
