/*
 * Keeps signed-in sessions in two maps keyed by SHA-256 hex digests of a random cookie and a
 * random token, and derives salted PBKDF2 password digests. open draws both secrets, stores only
 * their digests and hands the raw values back once. userFor hashes what a request presents and
 * looks it up, trying a bearer token before the cookie header. Eviction and closeAllOf remove an
 * entry from both maps together, so a token digest keeps pointing at an existing cookie entry,
 * which the at() call in userFor relies on.
 */
#include "Sessions.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonObject>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

// Once this many sessions exist, open drops one before adding another.
constexpr std::size_t maxSessions = 2000;

// Strips only spaces and tabs; an all-blank string gives an empty one.
std::string trimmed(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Lower-case hex, 64 characters, the same form isDigest accepts when sessions are loaded.
std::string digest(const std::string &secret)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(secret), QCryptographicHash::Sha256).toHex().toStdString();
}

bool isDigest(const QString &s)
{
    // Upper-case hex is refused, so saved digests must match what digest() writes.
    if (s.size() != 64)
        return false;
    for (const QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

}  // namespace

Sessions::Opened Sessions::open(qint64 userId)
{
    if (byCookie_.size() >= maxSessions) {
        // The map is ordered by cookie digest, so the entry dropped is the first in digest order,
        // not the oldest.
        const auto victim = byCookie_.begin();
        cookieByToken_.erase(victim->second.tokenDigest);
        byCookie_.erase(victim);
    }
    // 32 random bytes each, 64 hex characters.
    Opened opened{Passwords::randomHex(32), Passwords::randomHex(32)};
    const std::string cookieDigest = digest(opened.cookie);
    Session s;
    s.userId = userId;
    s.tokenDigest = digest(opened.token);
    cookieByToken_[s.tokenDigest] = cookieDigest;
    byCookie_[cookieDigest] = s;
    return opened;
}

std::optional<qint64> Sessions::userFor(const std::string &cookieHeader, const std::string &authorization) const
{
    const std::string bearer = "Bearer ";
    // The prefix check is case-sensitive; a token that is not found falls through to the cookie
    // check instead of failing.
    if (authorization.compare(0, bearer.size(), bearer) == 0) {
        const auto t = cookieByToken_.find(digest(trimmed(authorization.substr(bearer.size()))));
        if (t != cookieByToken_.end())
            return byCookie_.at(t->second).userId;
    }
    const std::string prefix = std::string(cookieName) + "=";
    std::size_t pos = 0;
    // Walks the header part by part on ';'. For "a=1; halvenor_session=x" the parts are "a=1" and
    // "halvenor_session=x". When no ';' is left, end becomes the size and pos passes it, ending
    // the loop; an empty header is one empty part.
    while (pos <= cookieHeader.size()) {
        const std::size_t end = std::min(cookieHeader.find(';', pos), cookieHeader.size());
        const std::string pair = trimmed(cookieHeader.substr(pos, end - pos));
        // A part with the right name but an unknown value is skipped, so a later part of the same
        // name can still match.
        if (pair.compare(0, prefix.size(), prefix) == 0) {
            const auto s = byCookie_.find(digest(pair.substr(prefix.size())));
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
            cookieByToken_.erase(it->second.tokenDigest);
            it = byCookie_.erase(it);
        } else {
            ++it;
        }
    }
}

QJsonArray Sessions::toJson() const
{
    QJsonArray out;
    for (const auto &[cookieDigest, s] : byCookie_)
        out.append(QJsonObject{{"user_id", s.userId},
                               {"cookie_sha256", QString::fromStdString(cookieDigest)},
                               {"token_sha256", QString::fromStdString(s.tokenDigest)}});
    return out;
}

bool Sessions::fromJson(const QJsonArray &saved, QString *error)
{
    std::map<std::string, Session> byCookie;
    std::map<std::string, std::string> cookieByToken;
    for (const QJsonValue &v : saved) {
        const QJsonObject o = v.toObject();
        const QString cookie = o.value(QLatin1String("cookie_sha256")).toString();
        const QString token = o.value(QLatin1String("token_sha256")).toString();
        const qint64 userId = o.value(QLatin1String("user_id")).toInteger();
        // A missing user_id reads as 0 and is refused.
        if (!v.isObject() || userId <= 0 || !isDigest(cookie) || !isDigest(token)) {
            *error = QStringLiteral("every entry of \"sessions\" needs a \"user_id\" and two SHA-256 digests");
            return false;
        }
        byCookie[cookie.toStdString()] = Session{userId, token.toStdString()};
        cookieByToken[token.toStdString()] = cookie.toStdString();
    }
    // The live maps are replaced only after every entry passes, so a bad file leaves the current
    // sessions as they were.
    byCookie_ = std::move(byCookie);
    cookieByToken_ = std::move(cookieByToken);
    return true;
}

namespace Passwords {

// Digest keeps no iteration count, so changing this makes every stored hash stop matching.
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
    // 16 random bytes of salt, saved as 32 hex characters.
    const QByteArray salt = QByteArray::fromHex(QByteArray::fromStdString(randomHex(16)));
    return {QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(password, salt).toHex())};
}

bool matches(const QString &password, const Digest &digest)
{
    const QByteArray expected = QByteArray::fromHex(digest.hash.toLatin1());
    // An empty or short hash fails here rather than comparing 32 bytes past its end.
    if (expected.size() != 32)
        return false;
    const QByteArray actual = derive(password, QByteArray::fromHex(digest.salt.toLatin1()));
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(actual.constData(), expected.constData(), 32) == 0;
}

}  // namespace Passwords
