// A relay on loopback between the program and a server that stops, as a
// stopped server does, at a moment the test chooses by what the program
// does rather than by when: from the Nth connection made through it on,
// nothing is read or written on any connection any more, and the new ones
// get no greeting. What is on its way stays in the sockets' buffers. Or it
// drops every connection at once, as a lost network does, once the program
// has sent a given number of bytes through it: part-way through a batch.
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
    // Drops every connection once bytes from the program add up to n (the
    // server gets the first n of them), and every later one as it comes.
    void dropAfterClientBytes(qint64 n) { m_dropAfter = n; }
    bool dropped() const { return m_dropped; }
    // Waits up to timeout for the stop; true, with the moment it came, once it did.
    bool waitForFrozen(std::chrono::milliseconds timeout, std::chrono::steady_clock::time_point *when);

private:
    void accepting();
    void relaying(int client, int server);
    // Shuts every connection down, both ways.
    void dropAll();

    quint16 m_serverPort;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<int> m_freezeAt{0};
    std::atomic<bool> m_frozen{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_dropAfter{0};
    std::atomic<qint64> m_clientBytes{0};
    std::atomic<bool> m_dropped{false};
    std::chrono::steady_clock::time_point m_frozenAt;
    std::mutex m_mutex;
    std::vector<int> m_sockets;   // every socket, closed at the end
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
