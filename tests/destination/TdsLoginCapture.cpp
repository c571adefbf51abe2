/*
 * Plays just enough of a TDS server on a loopback port to read user and password from one client's
 * login. The constructor listens and starts a thread; there serve() takes one client, answers its
 * pre-login, stores what the LOGIN7 packet held and hangs up without a reply. No lock guards
 * m_login: login() joins the thread first, so it blocks until that client has been dealt with.
 */
#include "TdsLoginCapture.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr unsigned char preLoginPacket = 0x12;
constexpr unsigned char login7Packet = 0x10;
constexpr unsigned char replyPacket = 0x04;
constexpr unsigned char endOfMessage = 0x01;

// One whole TDS message: packets up to the one marked end of message.
std::optional<QByteArray> readMessage(int fd, unsigned char &type)
{
    QByteArray body;
    for (;;) {
        unsigned char header[8];
        size_t got = 0;
        while (got < sizeof header) {
            const ssize_t n = ::recv(fd, header + got, sizeof header - got, 0);
            if (n <= 0)
                return std::nullopt;
            got += size_t(n);
        }
        type = header[0];
        // The length is big-endian and counts the 8 header bytes: 0x01 0x2C is 300, which leaves
        // 292 of body.
        const int length = (header[2] << 8 | header[3]) - 8;
        QByteArray part(length, '\0');
        int read = 0;
        while (read < length) {
            const ssize_t n = ::recv(fd, part.data() + read, size_t(length - read), 0);
            if (n <= 0)
                return std::nullopt;
            read += int(n);
        }
        body += part;
        if (header[1] & endOfMessage)
            return body;
    }
}

quint16 littleEndian16(const QByteArray &data, int at)
{
    return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8);
}

QString utf16At(const QByteArray &body, int fieldOffset, bool obfuscated)
{
    // The offset counts bytes from the start of the body, the length counts UTF-16 units, hence
    // the doubling below.
    const int offset = littleEndian16(body, fieldOffset);
    const int characters = littleEndian16(body, fieldOffset + 2);
    QByteArray bytes = body.mid(offset, characters * 2);
    if (obfuscated) {
        // LOGIN7 hides the password: each byte's nibbles swapped, then XOR 0xA5.
        for (char &c : bytes) {
            // Undone in reverse, XOR first: 'a' (0x61) is sent as 0xB3, and 0xB3 ^ 0xA5 = 0x16,
            // swapped 0x61.
            const quint8 b = quint8(c) ^ 0xA5;
            c = char(quint8(b << 4 | b >> 4));
        }
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

} // namespace

TdsLoginCapture::TdsLoginCapture()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 1) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

TdsLoginCapture::~TdsLoginCapture()
{
    // Wakes an accept that still waits, or the join would hang. The close comes after the join, so
    // the thread never uses a closed descriptor.
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

std::optional<TdsLoginCapture::Login> TdsLoginCapture::login()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_login;
}

void TdsLoginCapture::serve()
{
    const int client = ::accept(m_listener, nullptr, nullptr);
    if (client < 0)
        return;
    // After ten silent seconds recv fails, readMessage gives nullopt and the thread can end.
    timeval timeout{10, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    unsigned char type = 0;
    if (readMessage(client, type) && type == preLoginPacket) {
        // VERSION (6 bytes at 11) and ENCRYPTION (1 byte at 17): not supported.
        const unsigned char body[] = {0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00, 0x01, 0xFF,
                                      0x10, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x02};
        const unsigned char header[] = {replyPacket, endOfMessage, 0x00, quint8(8 + sizeof body), 0, 0, 1, 0};
        ::send(client, header, sizeof header, MSG_NOSIGNAL);
        ::send(client, body, sizeof body, MSG_NOSIGNAL);
        const std::optional<QByteArray> login = readMessage(client, type);
        // The password's offset and length fill bytes 44 to 47, so 48 bytes are the least that can
        // be read.
        if (login && type == login7Packet && login->size() >= 48)
            m_login = Login{utf16At(*login, 40, false), utf16At(*login, 44, true)};
    }
    ::close(client);
}
