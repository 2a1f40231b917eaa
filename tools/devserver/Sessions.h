#pragma once

#include <QString>

#include <map>
#include <optional>
#include <string>

// Signed-in sessions, held for the life of the process only (a restart signs everybody
// out). Each sign-in gets a cookie value and a separate bearer token; either opens it.
class Sessions {
public:
    static constexpr const char *cookieName = "halvenor_session";

    struct Session {
        qint64 userId = 0;
        std::string cookie;
        std::string token;
    };

    const Session &open(qint64 userId);
    std::optional<qint64> userFor(const std::string &cookieHeader, const std::string &authorization) const;
    void closeAllOf(qint64 userId);

private:
    std::map<std::string, Session> byCookie_;
    std::map<std::string, std::string> cookieByToken_;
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
