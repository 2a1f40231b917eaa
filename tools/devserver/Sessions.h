#pragma once

#include <QJsonArray>
#include <QString>

#include <map>
#include <optional>
#include <string>

// Signed-in sessions. Each sign-in gets a cookie value and a separate bearer token; either
// opens it. Only their SHA-256 digests are held, so the state file that keeps the sessions
// across restarts holds nothing a reader could sign in with.
class Sessions {
public:
    static constexpr const char *cookieName = "halvenor_session";

    struct Opened {
        std::string cookie;
        std::string token;
    };

    Opened open(qint64 userId);
    std::optional<qint64> userFor(const std::string &cookieHeader, const std::string &authorization) const;
    void closeAllOf(qint64 userId);

    // [{"user_id", "cookie_sha256", "token_sha256"}, ...] as the state file keeps them.
    QJsonArray toJson() const;
    bool fromJson(const QJsonArray &saved, QString *error);

private:
    struct Session {
        qint64 userId = 0;
        std::string tokenDigest;
    };
    std::map<std::string, Session> byCookie_;           // by the cookie's digest
    std::map<std::string, std::string> cookieByToken_;  // token digest -> cookie digest
};

// Salted PBKDF2 digests, so that a saved state file holds no password.
namespace Passwords {
struct Digest {
    QString salt;  // hex
    QString hash;  // hex
};
Digest make(const QString &password);
bool matches(const QString &password, const Digest &digest);
std::string randomHex(int bytes);
}  // namespace Passwords
