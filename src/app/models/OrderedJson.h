#pragma once
// JSON text whose object keys keep the order they are given in (QJsonObject sorts them).

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

namespace OrderedJson {

using Members = QList<std::pair<QString, QJsonValue>>;

// Compact JSON of one value.
QByteArray value(const QJsonValue &v);
// Compact JSON of an object with these members, in this order.
QByteArray object(const Members &members);

} // namespace OrderedJson
