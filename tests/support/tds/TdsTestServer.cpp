#include "TdsTestServer.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Message types of the packet header.
constexpr quint8 sqlBatchMessage = 0x01;
constexpr quint8 attentionMessage = 0x06;
constexpr quint8 replyMessage = 0x04;
constexpr quint8 login7Message = 0x10;
constexpr quint8 preLoginMessage = 0x12;
constexpr quint8 endOfMessage = 0x01;
constexpr int packetSize = 4096;

// Tokens of a reply.
constexpr quint8 colMetadataToken = 0x81;
constexpr quint8 errorToken = 0xAA;
constexpr quint8 loginAckToken = 0xAD;
constexpr quint8 rowToken = 0xD1;
constexpr quint8 envChangeToken = 0xE3;
constexpr quint8 doneToken = 0xFD;
constexpr quint16 doneError = 0x0002;
constexpr quint16 doneCount = 0x0010;
constexpr quint16 doneAttention = 0x0020;

// Latin1_General_CI_AS, the collation of the answers' text.
const QByteArray collation = QByteArray::fromHex("0904D00034");

// A reply being built, little-endian as TDS wants its numbers.
struct Tokens
{
    QByteArray bytes;

    void byte(quint8 b) { bytes.append(char(b)); }
    void u16(quint16 v) { byte(quint8(v)); byte(quint8(v >> 8)); }
    void u32(quint32 v) { u16(quint16(v)); u16(quint16(v >> 16)); }
    void u64(quint64 v) { u32(quint32(v)); u32(quint32(v >> 32)); }
    void utf16(const QString &text) { bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2); }
    // B_VARCHAR: a count of characters in one byte, then the characters.
    void shortText(const QString &text) { byte(quint8(text.size())); utf16(text); }
    // A token whose length (two bytes) follows its type and covers what comes next.
    void sized(quint8 token, const QByteArray &body) { byte(token); u16(quint16(body.size())); bytes.append(body); }

    void done(quint16 status, quint64 rows) { byte(doneToken); u16(status); u16(0); u64(rows); }
    void envChange(quint8 type, const QString &now, const QString &before)
    {
        Tokens body;
        body.byte(type);
        body.shortText(now);
        body.shortText(before);
        sized(envChangeToken, body.bytes);
    }
    // severity 16: an error of the statement; 14: a refused login.
    void error(qint32 number, const QString &message, quint8 severity = 16)
    {
        Tokens body;
        body.u32(quint32(number));
        body.byte(1);    // state
        body.byte(severity);
        body.u16(quint16(message.size()));
        body.utf16(message);
        body.shortText(QStringLiteral("tabvault-tds-double"));
        body.shortText(QString());
        body.u32(1);     // line
        sized(errorToken, body.bytes);
    }
};

bool receiveAll(int fd, char *into, size_t length)
{
    size_t got = 0;
    while (got < length) {
        const ssize_t n = ::recv(fd, into + got, length - got, 0);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

// One whole message: its packets up to the one marked end of message.
std::optional<QByteArray> readMessage(int fd, quint8 &type)
{
    QByteArray body;
    for (;;) {
        unsigned char header[8];
        if (!receiveAll(fd, reinterpret_cast<char *>(header), sizeof header))
            return std::nullopt;
        type = header[0];
        const int length = (header[2] << 8 | header[3]) - 8;
        if (length < 0)
            return std::nullopt;
        const qsizetype at = body.size();
        body.resize(at + length);
        if (!receiveAll(fd, body.data() + at, size_t(length)))
            return std::nullopt;
        if (header[1] & endOfMessage)
            return body;
    }
}

bool sendMessage(int fd, const QByteArray &body)
{
    quint8 packetId = 1;
    qsizetype at = 0;
    do {
        const qsizetype part = std::min<qsizetype>(body.size() - at, packetSize - 8);
        const bool last = at + part == body.size();
        QByteArray packet;
        packet.append(char(replyMessage));
        packet.append(char(last ? endOfMessage : 0));
        packet.append(char((part + 8) >> 8));
        packet.append(char((part + 8) & 0xFF));
        packet.append(2, '\0');   // server process id
        packet.append(char(packetId++));
        packet.append('\0');
        packet.append(body.constData() + at, part);
        if (::send(fd, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL) != packet.size())
            return false;
        at += part;
    } while (at < body.size());
    return true;
}

quint16 u16At(const QByteArray &data, qsizetype at)
{
    return at + 2 <= data.size() ? quint16(quint8(data[at]) | quint8(data[at + 1]) << 8) : 0;
}

quint32 u32At(const QByteArray &data, qsizetype at)
{
    return quint32(u16At(data, at)) | quint32(u16At(data, at + 2)) << 16;
}

QString utf16Of(const QByteArray &bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

// A text field of LOGIN7: offset and length in characters at fieldOffset.
QString loginField(const QByteArray &body, int fieldOffset, bool obfuscated)
{
    QByteArray bytes = body.mid(u16At(body, fieldOffset), u16At(body, fieldOffset + 2) * 2);
    if (obfuscated) {
        // LOGIN7 hides the password: each byte's nibbles swapped, then XOR 0xA5.
        for (char &c : bytes) {
            const quint8 b = quint8(c) ^ 0xA5;
            c = char(quint8(b << 4 | b >> 4));
        }
    }
    return utf16Of(bytes);
}

// The text of a SQL batch: behind its headers (TDS 7.2 and later), UTF-16.
QString batchText(const QByteArray &body)
{
    const quint32 headers = u32At(body, 0);
    const qsizetype from = headers >= 4 && headers <= quint32(body.size()) ? qsizetype(headers) : 0;
    return utf16Of(body.mid(from));
}

QByteArray preLoginReply()
{
    // VERSION (6 bytes at 11) and ENCRYPTION (1 byte at 17): not supported.
    static const unsigned char body[] = {0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00, 0x01, 0xFF,
                                         0x10, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x02};
    return QByteArray(reinterpret_cast<const char *>(body), sizeof body);
}

QByteArray loginReply()
{
    Tokens reply;
    reply.envChange(1, QStringLiteral("master"), QStringLiteral("master"));
    Tokens collationChange;
    collationChange.byte(7);
    collationChange.byte(quint8(collation.size()));
    collationChange.bytes.append(collation);
    collationChange.byte(0);
    reply.sized(envChangeToken, collationChange.bytes);
    Tokens ack;
    ack.byte(1);                                   // interface: T-SQL
    ack.bytes.append(QByteArray::fromHex("74000004"));   // TDS 7.4
    ack.shortText(QStringLiteral("Microsoft SQL Server"));
    ack.bytes.append(QByteArray::fromHex("10000FA0"));   // 16.0.4000
    reply.sized(loginAckToken, ack.bytes);
    reply.envChange(4, QString::number(packetSize), QString::number(packetSize));
    reply.done(0, 0);
    return reply.bytes;
}

// A result of one row and one nvarchar column, for the queries a driver
// asks of every server.
QByteArray oneValue(const QString &value)
{
    Tokens reply;
    reply.byte(colMetadataToken);
    reply.u16(1);
    reply.u32(0);        // user type
    reply.u16(0x0001);   // nullable
    reply.byte(0xE7);    // nvarchar
    reply.u16(8000);
    reply.bytes.append(collation);
    reply.shortText(QString());
    reply.byte(rowToken);
    reply.u16(quint16(value.size() * 2));
    reply.utf16(value);
    reply.done(doneCount, 1);
    return reply.bytes;
}

// A result of the given columns and rows, in the forms SQL Server sends.
QByteArray resultOf(const QList<TdsTestServer::Column> &columns, const QList<TdsTestServer::Row> &rows)
{
    using Kind = TdsTestServer::Column::Kind;
    Tokens reply;
    reply.byte(colMetadataToken);
    reply.u16(quint16(columns.size()));
    for (const TdsTestServer::Column &column : columns) {
        reply.u32(0);        // user type
        reply.u16(0x0001);   // nullable
        switch (column.kind) {
        case Kind::Int: reply.byte(0x26); reply.byte(4); break;         // INTN
        case Kind::BigInt: reply.byte(0x26); reply.byte(8); break;
        case Kind::Bit: reply.byte(0x68); reply.byte(1); break;         // BITN
        case Kind::Float: reply.byte(0x6D); reply.byte(8); break;       // FLTN
        case Kind::Text: reply.byte(0xE7); reply.u16(8000); reply.bytes.append(collation); break;
        case Kind::LongText: reply.byte(0xE7); reply.u16(0xFFFF); reply.bytes.append(collation); break;
        case Kind::Bytes: reply.byte(0xA5); reply.u16(0xFFFF); break;   // BIGVARBINARY, max
        }
        reply.shortText(column.name);
    }
    // A value of a (max) type: its whole length, then pieces of at most
    // 1000 bytes, then a piece of none.
    const auto pieces = [&reply](const QByteArray &bytes) {
        reply.u64(quint64(bytes.size()));
        for (qsizetype at = 0; at < bytes.size(); at += 1000) {
            const QByteArray piece = bytes.mid(at, 1000);
            reply.u32(quint32(piece.size()));
            reply.bytes.append(piece);
        }
        reply.u32(0);
    };
    for (const TdsTestServer::Row &row : rows) {
        reply.byte(rowToken);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QVariant value = i < row.size() ? row[i] : QVariant();
            const Kind kind = columns[i].kind;
            const bool pieced = kind == Kind::LongText || kind == Kind::Bytes;
            if (value.isNull()) {
                if (pieced)
                    reply.u64(0xFFFFFFFFFFFFFFFFull);
                else if (kind == Kind::Text)
                    reply.u16(0xFFFF);
                else
                    reply.byte(0);
                continue;
            }
            switch (kind) {
            case Kind::Int: reply.byte(4); reply.u32(quint32(value.toInt())); break;
            case Kind::BigInt: reply.byte(8); reply.u64(quint64(value.toLongLong())); break;
            case Kind::Bit: reply.byte(1); reply.byte(value.toBool() ? 1 : 0); break;
            case Kind::Float: {
                const double number = value.toDouble();
                quint64 bits = 0;
                std::memcpy(&bits, &number, sizeof bits);
                reply.byte(8);
                reply.u64(bits);
                break;
            }
            case Kind::Text: {
                const QString text = value.toString();
                reply.u16(quint16(text.size() * 2));
                reply.utf16(text);
                break;
            }
            case Kind::LongText: {
                const QString text = value.toString();
                pieces(QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
                break;
            }
            case Kind::Bytes: pieces(value.toByteArray()); break;
            }
        }
    }
    reply.done(doneCount, quint64(rows.size()));
    return reply.bytes;
}

} // namespace

TdsTestServer::TdsTestServer(bool keepStatements) : m_keep(keepStatements)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptClients(); });
}

TdsTestServer::~TdsTestServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread &client : m_clients)
        client.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

void TdsTestServer::setRefusal(Refusal refusal)
{
    std::lock_guard lock(m_mutex);
    m_refusal = std::move(refusal);
}

void TdsTestServer::refuseStatementsContaining(const QString &part)
{
    setRefusal([part](const QString &statement) -> std::optional<QString> {
        if (!statement.contains(part))
            return std::nullopt;
        return QStringLiteral("The INSERT statement conflicted with the CHECK constraint \"refused\".");
    });
}

void TdsTestServer::answerQueriesContaining(const QString &part, QList<Column> columns, QList<Row> rows)
{
    std::lock_guard lock(m_mutex);
    m_results.append({part, std::move(columns), std::move(rows)});
}

void TdsTestServer::refuseLogins()
{
    std::lock_guard lock(m_mutex);
    m_refuseLogins = true;
}

void TdsTestServer::hangUpAfterLogins()
{
    std::lock_guard lock(m_mutex);
    m_hangUpAfterLogins = true;
}

void TdsTestServer::holdStatementsContaining(const QString &part, Hold hold)
{
    std::lock_guard lock(m_mutex);
    m_holds.append({part, hold});
}

void TdsTestServer::release()
{
    std::lock_guard lock(m_mutex);
    m_holds.clear();
    ++m_releases;
}

bool TdsTestServer::waitForHeld(int timeoutMs) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_held > 0)
                return true;
        }
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

qint64 TdsTestServer::attentions() const
{
    std::lock_guard lock(m_mutex);
    return m_attentions;
}

QList<TdsTestServer::Statement> TdsTestServer::statements() const
{
    std::lock_guard lock(m_mutex);
    return m_statements;
}

qint64 TdsTestServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

qint64 TdsTestServer::batches() const
{
    std::lock_guard lock(m_mutex);
    return m_batches;
}

qint64 TdsTestServer::rowBatches() const
{
    std::lock_guard lock(m_mutex);
    return m_rowBatches;
}

std::optional<TdsTestServer::Login> TdsTestServer::lastLogin() const
{
    std::lock_guard lock(m_mutex);
    return m_login;
}

int TdsTestServer::logins() const
{
    std::lock_guard lock(m_mutex);
    return m_logins;
}

bool TdsTestServer::waitForClients(int timeoutMs) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_clientsActive == 0)
                return true;
        }
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void TdsTestServer::acceptClients()
{
    for (;;) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        std::lock_guard lock(m_mutex);
        ++m_clientsActive;
        m_clients.emplace_back([this, client] { serve(client); });
    }
}

void TdsTestServer::serve(int client)
{
    quint8 type = 0;
    bool loggedIn = false;
    while (const std::optional<QByteArray> message = readMessage(client, type)) {
        QByteArray reply;
        if (type == preLoginMessage && !loggedIn) {
            reply = preLoginReply();
        } else if (type == login7Message && !loggedIn) {
            std::optional<QString> refusedUser;
            bool hangUp = false;
            if (message->size() >= 48) {
                std::lock_guard lock(m_mutex);
                // OptionFlags2 (byte 25): fODBC is its second bit.
                ++m_logins;
                m_login = Login{loginField(*message, 40, false), loginField(*message, 44, true),
                                (quint8(message->at(25)) & 0x02) != 0};
                if (m_refuseLogins)
                    refusedUser = m_login->user;
                hangUp = m_hangUpAfterLogins;
            }
            if (hangUp)
                break;
            if (refusedUser) {
                Tokens tokens;
                tokens.error(18456, QStringLiteral("Login failed for user '%1'.").arg(*refusedUser), 14);
                tokens.done(doneError, 0);
                sendMessage(client, tokens.bytes);
                break;
            }
            loggedIn = true;
            reply = loginReply();
        } else if (!loggedIn) {
            break;
        } else if (type == sqlBatchMessage) {
            const Answer answered = answer(batchText(*message));
            reply = answered.reply;
            if (answered.hold && !waitWhileHeld(client, answered, reply))
                break;
        } else {
            {
                std::lock_guard lock(m_mutex);
                ++m_requests;
                if (type == attentionMessage)
                    ++m_attentions;
            }
            Tokens tokens;
            if (type == attentionMessage) {
                tokens.done(doneAttention, 0);
            } else {
                tokens.error(2812, QStringLiteral("This test server runs SQL batches only."));
                tokens.done(doneError, 0);
            }
            reply = tokens.bytes;
        }
        if (!sendMessage(client, reply))
            break;
    }
    ::close(client);
    std::lock_guard lock(m_mutex);
    --m_clientsActive;
}

bool TdsTestServer::waitWhileHeld(int client, const Answer &held, QByteArray &reply)
{
    qint64 releases = 0;
    {
        std::lock_guard lock(m_mutex);
        releases = m_releases;
        ++m_held;
    }
    bool clientThere = true;
    bool attentionUnanswered = false;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                clientThere = false;
                break;
            }
            if (m_releases != releases)
                break;
        }
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 20) <= 0)
            continue;
        quint8 type = 0;
        if (!readMessage(client, type)) {
            clientThere = false;
            break;
        }
        // A client that waits for its answer sends nothing but a cancel.
        if (type != attentionMessage)
            continue;
        std::lock_guard lock(m_mutex);
        ++m_requests;
        ++m_attentions;
        if (*held.hold == Hold::Stopped) {
            attentionUnanswered = true;
            continue;
        }
        if (held.kept >= 0)
            m_statements[held.kept].cancelled = true;
        Tokens cancelled;
        cancelled.done(doneAttention, 0);
        reply = cancelled.bytes;
        break;
    }
    {
        std::lock_guard lock(m_mutex);
        --m_held;
    }
    if (attentionUnanswered) {
        // Released after it ran: the batch's answer, then the cancel's.
        Tokens acknowledged;
        acknowledged.done(doneAttention, 0);
        reply += acknowledged.bytes;
    }
    return clientThere;
}

TdsTestServer::Answer TdsTestServer::answer(const QString &statement)
{
    Answer answered;
    std::optional<QString> refusal;
    {
        std::lock_guard lock(m_mutex);
        ++m_requests;
        ++m_batches;
        for (const char *start : {"Insert into ", "BEGIN TRANSACTION", "COMMIT TRANSACTION", "ROLLBACK TRANSACTION"}) {
            if (statement.startsWith(QLatin1String(start), Qt::CaseInsensitive)) {
                ++m_rowBatches;
                break;
            }
        }
        if (m_refusal)
            refusal = m_refusal(statement);
        for (const auto &[part, hold] : std::as_const(m_holds)) {
            if (statement.contains(part)) {
                answered.hold = hold;
                break;
            }
        }
        for (const Result &result : std::as_const(m_results)) {
            if (!refusal && statement.contains(result.part)) {
                answered.reply = resultOf(result.columns, result.rows);
                break;
            }
        }
        if (m_keep) {
            answered.kept = m_statements.size();
            m_statements.append({statement, refusal});
        }
    }
    // The driver asks whether text comes back as it went.
    if (statement == QLatin1String("select 'test'")) {
        answered.reply = oneValue(QStringLiteral("test"));
        return answered;
    }
    if (!answered.reply.isEmpty())
        return answered;
    Tokens reply;
    if (refusal) {
        for (const QString &line : refusal->split(QLatin1Char('\n')))
            reply.error(547, line);
        reply.done(doneError, 0);
    } else {
        reply.done(doneCount, statement.startsWith(QLatin1String("Insert"), Qt::CaseInsensitive) ? 1 : 0);
    }
    answered.reply = reply.bytes;
    return answered;
}
