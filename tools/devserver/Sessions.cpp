#include "Sessions.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

constexpr std::size_t maxSessions = 2000;

std::string trimmed(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

}  // namespace

const Sessions::Session &Sessions::open(qint64 userId)
{
    if (byCookie_.size() >= maxSessions) {
        const auto victim = byCookie_.begin();
        cookieByToken_.erase(victim->second.token);
        byCookie_.erase(victim);
    }
    Session s;
    s.userId = userId;
    s.cookie = Passwords::randomHex(32);
    s.token = Passwords::randomHex(32);
    cookieByToken_[s.token] = s.cookie;
    return byCookie_[s.cookie] = s;
}

std::optional<qint64> Sessions::userFor(const std::string &cookieHeader, const std::string &authorization) const
{
    const std::string bearer = "Bearer ";
    if (authorization.compare(0, bearer.size(), bearer) == 0) {
        const auto t = cookieByToken_.find(trimmed(authorization.substr(bearer.size())));
        if (t != cookieByToken_.end())
            return byCookie_.at(t->second).userId;
    }
    const std::string prefix = std::string(cookieName) + "=";
    std::size_t pos = 0;
    while (pos <= cookieHeader.size()) {
        const std::size_t end = std::min(cookieHeader.find(';', pos), cookieHeader.size());
        const std::string pair = trimmed(cookieHeader.substr(pos, end - pos));
        if (pair.compare(0, prefix.size(), prefix) == 0) {
            const auto s = byCookie_.find(pair.substr(prefix.size()));
            if (s != byCookie_.end())
                return s->second.userId;
        }
        pos = end + 1;
    }
    return std::nullopt;
}

void Sessions::closeAllOf(qint64 userId)
{
    for (auto it = byCookie_.begin(); it != byCookie_.end();) {
        if (it->second.userId == userId) {
            cookieByToken_.erase(it->second.token);
            it = byCookie_.erase(it);
        } else {
            ++it;
        }
    }
}

namespace Passwords {

static constexpr int iterations = 20000;

static QByteArray derive(const QString &password, const QByteArray &salt)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

std::string randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(raw.data()), bytes) != 1)
        throw std::runtime_error("no random bytes");
    return raw.toHex().toStdString();
}

Digest make(const QString &password)
{
    const QByteArray salt = QByteArray::fromHex(QByteArray::fromStdString(randomHex(16)));
    return {QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(password, salt).toHex())};
}

bool matches(const QString &password, const Digest &digest)
{
    const QByteArray expected = QByteArray::fromHex(digest.hash.toLatin1());
    if (expected.size() != 32)
        return false;
    const QByteArray actual = derive(password, QByteArray::fromHex(digest.salt.toLatin1()));
    return CRYPTO_memcmp(actual.constData(), expected.constData(), 32) == 0;
}

}  // namespace Passwords
