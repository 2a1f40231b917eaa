#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

// Fetches a file that the server names by its full address (an attachment's picture). Nothing of
// the session goes with it: no cookie, no token. Only http and https addresses are fetched.
namespace FileDownload {

inline constexpr std::chrono::milliseconds defaultLimit{20000};

// The body of a 200 reply; nullopt for any failure, which goes to the log.
QCoro::Task<std::optional<QByteArray>> fetch(QString url, std::chrono::milliseconds limit = defaultLimit);

} // namespace FileDownload
