#pragma once

#include "services/ReadResult.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>

// Fetches a file that the server names by its full address (an attachment's picture). Nothing of
// the session goes with it: no cookie, no token. Only http and https addresses are fetched.
namespace FileDownload {

inline constexpr std::chrono::milliseconds defaultLimit{20000};
// A larger file is refused (as soon as its size is known, else once that much has come).
inline constexpr qint64 maxBytes = 25 * 1024 * 1024;

// The plain-words reasons a fetch fails with (the technical one goes to the log).
QString tooLargeText(qint64 limit = maxBytes);
QString failedText();

// The body of a 200 reply; else the reason, in plain words, why there is none.
QCoro::Task<ReadResult<QByteArray>> fetch(QString url, std::chrono::milliseconds limit = defaultLimit,
                                          qint64 sizeLimit = maxBytes);

} // namespace FileDownload
