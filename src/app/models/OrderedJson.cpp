#include "models/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace OrderedJson {

QByteArray value(const QJsonValue &v)
{
    // QJsonDocument writes arrays and objects only: wrap the value and cut the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray object(const Members &members)
{
    QByteArray out("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i)
            out += ',';
        out += value(members[i].first) + ':' + value(members[i].second);
    }
    return out + '}';
}

} // namespace OrderedJson
