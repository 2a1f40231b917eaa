// Sign-in and the session check the client makes when it restores a saved session.
#include "Json.h"
#include "Router.h"

using Access = Router::Access;

void addSessionRoutes(Router &router)
{
    // Public route, so it runs with no session; an empty e-mail or an all-blank password gets a
    // 422 before any store lookup or digest work.
    router.post("/login", Access::Public, [](Call &c) {
        const QString email = Json::text(c.field("email")).trimmed();
        const QString password = Json::text(c.field("password"));
        // Only the blank check trims the password; the untrimmed password is what gets matched, so
        // spaces around it count.
        if (email.isEmpty() || password.trimmed().isEmpty())
            return c.fail(422, QStringLiteral("Email and password are required."));
        const QJsonObject *user = c.store.userByEmail(email);
        // An unknown e-mail costs the same digest as a wrong password, so the reply time
        // does not tell which accounts exist.
        static const Passwords::Digest nobody = Passwords::make(QStringLiteral("no account"));
        const Passwords::Digest digest = user ? Passwords::Digest{user->value(QLatin1String("password_salt")).toString(),
                                                                  user->value(QLatin1String("password_hash")).toString()}
                                              : nobody;
        // matches runs before the user test, so an unknown e-mail still pays the PBKDF2 derivation
        // and then fails with the same 401 text as a wrong password.
        if (!Passwords::matches(password, digest) || !user)
            return c.fail(401, QStringLiteral("Invalid email or password."));
        // A user record with no status field counts as active.
        if (user->value(QLatin1String("status")).toString(QStringLiteral("active")) != QLatin1String("active"))
            return c.fail(403, QStringLiteral("This account is inactive. Please contact the administrator."));

        const Sessions::Opened session = c.sessions.open(Json::id(user->value(QLatin1String("id"))).value_or(0));
        // Secure is added only when serving TLS, since a browser would not send a Secure cookie
        // back over plain http.
        std::string cookie = std::string(Sessions::cookieName) + "=" + session.cookie + "; Path=/; HttpOnly; SameSite=Lax";
        if (c.tls)
            cookie += "; Secure";
        c.res.set_header("Set-Cookie", cookie);
        // The token goes back in the body for clients that send it as a bearer header instead of
        // the cookie.
        c.ok({{"message", "Login successful."},
              {"token", QString::fromStdString(session.token)},
              {"user", c.store.userWire(*user)}});
    });

    router.get("/init", Access::SignedIn, [](Call &c) {
        QJsonArray branches;
        for (const QJsonObject &b : c.store.branches)
            branches.append(c.store.branchWire(b));
        c.ok({{"branches", branches}, {"user", c.store.userWire(c.user)}});
    });
}
