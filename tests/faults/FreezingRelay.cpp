#include "FreezingRelay.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

FreezingRelay::FreezingRelay(quint16 serverPort) : m_serverPort(serverPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { accepting(); });
}

FreezingRelay::~FreezingRelay()
{
    m_stopping = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread &thread : m_threads)
        thread.join();
    for (const int socket : m_sockets)
        ::close(socket);
    if (m_listener >= 0)
        ::close(m_listener);
}

bool FreezingRelay::waitForFrozen(std::chrono::milliseconds timeout, std::chrono::steady_clock::time_point *when)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!m_frozen && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!m_frozen)
        return false;
    const std::lock_guard lock(m_mutex);
    *when = m_frozenAt;
    return true;
}

void FreezingRelay::accepting()
{
    int connections = 0;
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        const std::lock_guard lock(m_mutex);
        m_sockets.push_back(client);
        ++connections;
        if (m_freezeAt > 0 && connections >= m_freezeAt && !m_frozen) {
            m_frozenAt = std::chrono::steady_clock::now();
            m_frozen = true;
        }
        if (m_frozen)
            continue;   // accepted, never answered
        if (m_dropped) {
            ::shutdown(client, SHUT_RDWR);
            continue;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_serverPort);
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            if (server >= 0)
                ::close(server);
            continue;   // the client sees its connection never answered
        }
        m_sockets.push_back(server);
        m_threads.emplace_back([this, client, server] { relaying(client, server); });
    }
}

void FreezingRelay::relaying(int client, int server)
{
    char buffer[65536];
    while (!m_stopping) {
        if (m_frozen) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(ends, 2, 50) <= 0)
            continue;
        for (int i = 0; i < 2 && !m_frozen; ++i) {
            if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::read(ends[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                // One side hung up: so does the other, as a server would.
                ::shutdown(client, SHUT_RDWR);
                ::shutdown(server, SHUT_RDWR);
                return;
            }
            const int to = i == 0 ? server : client;
            ssize_t passing = got;
            bool dropping = false;
            if (i == 0 && m_dropAfter > 0) {
                const qint64 before = m_clientBytes.fetch_add(got);
                if (before + got >= m_dropAfter) {
                    passing = ssize_t(std::max<qint64>(0, m_dropAfter - before));
                    dropping = true;
                }
            }
            for (ssize_t sent = 0; sent < passing;) {
                const ssize_t n = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += n;
            }
            if (dropping || m_dropped) {
                dropAll();
                return;
            }
        }
    }
}

void FreezingRelay::dropAll()
{
    const std::lock_guard lock(m_mutex);
    m_dropped = true;
    for (const int socket : m_sockets)
        ::shutdown(socket, SHUT_RDWR);
}
