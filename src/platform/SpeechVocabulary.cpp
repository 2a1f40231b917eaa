/*
 * Reduces the vocabulary to one number: SHA-1 over both lists in order, whose first eight bytes
 * become the key.
 */
#include "SpeechVocabulary.h"

#include <QCryptographicHash>

quint64 SpeechVocabulary::fingerprint() const
{
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const QStringList *list : {&phrases, &numbers}) {
        for (const QString &entry : *list) {
            digest.addData(QByteArrayView(reinterpret_cast<const char *>(entry.constData()), entry.size() * qsizetype(sizeof(QChar))));
            digest.addData(QByteArrayView("\n", 1));
        }
        // The end-of-list mark keeps an entry from hashing the same in either list: "a" as a
        // phrase gives "a\n\f\f", as a number "\fa\n\f".
        digest.addData(QByteArrayView("\f", 1));
    }
    const QByteArray sum = digest.result();
    quint64 key = 0;
    for (int i = 0; i < 8; ++i)
        key = (key << 8) | quint8(sum.at(i));
    return key;
}
