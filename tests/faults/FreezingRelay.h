// A relay on loopback between the program and a server that stops, as a
// stopped server does, at a moment the test chooses by what the program
// does rather than by when: from the Nth connection made through it on,
// nothing is read or written on any connection any more, and the new ones
// get no greeting. What is on its way stays in the sockets' buffers.
// A test double of the network, not of the server.
#pragma once

#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

class FreezingRelay
{
public:
    // Relays every connection to 127.0.0.1:serverPort; listens on a free port.
    explicit FreezingRelay(quint16 serverPort);
    ~FreezingRelay();
    FreezingRelay(const FreezingRelay &) = delete;
    FreezingRelay &operator=(const FreezingRelay &) = delete;

    bool isListening() const { return m_listener >= 0; }
    quint16 port() const { return m_port; }
    // Stops relaying once connection number n (1 for the first) arrives; that
    // one is accepted and never answered.
    void freezeAtConnection(int n) { m_freezeAt = n; }
    // Waits up to timeout for the stop; true, with the moment it came, once it did.
    bool waitForFrozen(std::chrono::milliseconds timeout, std::chrono::steady_clock::time_point *when);

private:
    void accepting();
    void relaying(int client, int server);

    quint16 m_serverPort;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<int> m_freezeAt{0};
    std::atomic<bool> m_frozen{false};
    std::atomic<bool> m_stopping{false};
    std::chrono::steady_clock::time_point m_frozenAt;
    std::mutex m_mutex;
    std::vector<int> m_sockets;   // every socket, closed at the end
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
