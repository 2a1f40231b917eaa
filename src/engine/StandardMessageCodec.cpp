/*
 * Writes and reads the tagged binary value format. Each value starts with one type byte, followed
 * by little-endian numbers or, for text, bytes, lists and maps, a size and then the contents.
 * Writer::write and Reader::read recurse through lists and maps, carrying a depth that both cap at
 * maxDepth. They report problems through a QString out-parameter instead of throwing. encode() and
 * decode() wrap one whole value in a CodecResult, and decode() also rejects bytes left after it.
 * toText() renders the same values as short text for logs.
 */
#include "StandardMessageCodec.h"

#include <QLocale>
#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <limits>

namespace {

// Type bytes on the wire.
enum Tag : quint8 {
    TagNull = 0,
    TagTrue = 1,
    TagFalse = 2,
    TagInt32 = 3,
    TagInt64 = 4,
    TagFloat64 = 6,
    TagString = 7,
    TagBytes = 8,
    TagList = 12,
    TagMap = 13,
};

// Sizes below this fit in the type's first byte; 254 and 255 announce 16 and 32 bits.
constexpr quint8 sizeInline = 254;
// sizeInline and size16 share 254: a first size byte below 254 is the size itself, which leaves
// 254 free to mark a 16-bit size.
constexpr quint8 size16 = 254;
constexpr quint8 size32 = 255;

// Writes the value's bytes in little-endian order whatever the host's byte order, as every number
// on the wire requires.
template <typename T>
void appendLittleEndian(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Sets *error when a place for it was given and always returns false, so callers can return
// fail(...) directly.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString typeName(const QVariant &value)
{
    const char *name = value.metaType().name();
    return name ? QString::fromLatin1(name) : QStringLiteral("unknown");
}

// A hash has no order of its own; a map's sorted one keeps bytes and text stable.
QVariantMap asMap(const QVariant &value)
{
    // Only a QVariantMap is returned as it is; anything else, in practice a QVariantHash, is
    // copied key by key into a map, so the keys come out sorted.
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    const QVariantHash hash = value.toHash();
    QVariantMap map;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

bool fitsSize(qsizetype size, QString *error)
{
    // Sizes travel as 32 bits at most, so a count above 4294967295 fails here, before the value's
    // type byte is written.
    if (size <= qsizetype(std::numeric_limits<quint32>::max()))
        return true;
    return fail(error, QStringLiteral("%1 elements are more than a message can carry").arg(size));
}

} // namespace

// ---- writing ----

bool StandardMessageCodec::Writer::writeValue(const QVariant &value, QString *error)
{
    // Starts at depth 0, so lists and maps may nest 64 levels deep; one at depth 64 fails.
    return write(value, 0, error);
}

void StandardMessageCodec::Writer::writeSize(quint32 size)
{
    // Example: 10 is the single byte 0x0a; 300 is 254 followed by 2c 01; 70000 is 255 followed by
    // 70 11 01 00, all in hex.
    if (size < sizeInline) {
        writeByte(quint8(size));
    } else if (size <= 0xffff) {
        writeByte(size16);
        appendLittleEndian<quint16>(out, quint16(size));
    } else {
        writeByte(size32);
        appendLittleEndian<quint32>(out, size);
    }
}

void StandardMessageCodec::Writer::writeString(const QString &text)
{
    // The size written is the UTF-8 byte count, not the QString's UTF-16 length, so "é" writes
    // size 2.
    const QByteArray utf8 = text.toUtf8();
    writeSize(quint32(utf8.size()));
    out.append(utf8);
}

bool StandardMessageCodec::Writer::write(const QVariant &value, int depth, QString *error)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    // An invalid QVariant and a nullptr both become null; decoding gives back an invalid QVariant.
    case QMetaType::Nullptr:
        writeByte(TagNull);
        return true;
    case QMetaType::Bool:
        writeByte(value.toBool() ? TagTrue : TagFalse);
        return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        qint64 number = 0;
        // Unsigned 64-bit values are checked as unsigned, so any value above the signed 64-bit
        // maximum is refused instead of being converted.
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
            const qulonglong u = value.toULongLong();
            if (u > qulonglong(std::numeric_limits<qint64>::max()))
                return fail(error, QStringLiteral("integer %1 does not fit in 64 signed bits").arg(u));
            number = qint64(u);
        } else {
            number = value.toLongLong();
        }
        // The narrowest width that holds the number is chosen, whatever the QVariant's own type: 5
        // becomes type 3 plus 4 bytes, and 5000000000 becomes type 4 plus 8 bytes. Decoding then
        // gives int or qlonglong by width.
        if (number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max()) {
            writeByte(TagInt32);
            appendLittleEndian<qint32>(out, qint32(number));
        } else {
            writeByte(TagInt64);
            appendLittleEndian<qint64>(out, number);
        }
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        writeByte(TagFloat64);
        // A float is widened to double, and the double's bit pattern goes out as a little-endian
        // 64-bit integer, so NaN and the infinities pass unchanged.
        appendLittleEndian<quint64>(out, std::bit_cast<quint64>(value.toDouble()));
        return true;
    case QMetaType::QString:
    case QMetaType::QChar: {
        const QString text = value.toString();
        // Each UTF-16 unit becomes at most 3 UTF-8 bytes, so size() * 3 bounds the byte count
        // before the text is converted.
        if (!fitsSize(text.size() * 3, error))
            return false;
        writeByte(TagString);
        writeString(text);
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (!fitsSize(bytes.size(), error))
            return false;
        writeByte(TagBytes);
        writeSize(quint32(bytes.size()));
        out.append(bytes);
        return true;
    }
    case QMetaType::QVariantList:
    // A QStringList is written as a list of strings and reads back as a QVariantList.
    case QMetaType::QStringList: {
        if (depth >= maxDepth)
            return fail(error, QStringLiteral("nesting deeper than %1").arg(maxDepth));
        const QVariantList list = value.toList();
        if (!fitsSize(list.size(), error))
            return false;
        writeByte(TagList);
        writeSize(quint32(list.size()));
        for (const QVariant &item : list) {
            if (!write(item, depth + 1, error))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        if (depth >= maxDepth)
            return fail(error, QStringLiteral("nesting deeper than %1").arg(maxDepth));
        // Keys are written in sorted order, each as a string value with its own type byte, which
        // the reader requires.
        const QVariantMap map = asMap(value);
        writeByte(TagMap);
        writeSize(quint32(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writeByte(TagString);
            writeString(it.key());
            if (!write(it.value(), depth + 1, error))
                return false;
        }
        return true;
    }
    default:
        // Any other type fails with its type name; bytes already appended to out by enclosing
        // lists or maps stay there.
        return fail(error, QStringLiteral("cannot encode a value of type %1").arg(typeName(value)));
    }
}

CodecResult<QByteArray> StandardMessageCodec::encode(const QVariant &value)
{
    QByteArray out;
    QString error;
    // On failure the partly written bytes are discarded along with out, and only the error text is
    // returned.
    if (!Writer(out).writeValue(value, &error))
        return CodecResult<QByteArray>::failure(error);
    return CodecResult<QByteArray>::ok(out);
}

// ---- reading ----

bool StandardMessageCodec::Reader::need(qsizetype bytes, const char *what, QString *error) const
{
    // pos never passes size, so size - pos is what is left; the error names the position where the
    // shortfall was found.
    if (bytes <= size - pos)
        return true;
    return fail(error, QStringLiteral("message ends inside %1 at byte %2").arg(QLatin1String(what)).arg(pos));
}

bool StandardMessageCodec::Reader::readByte(quint8 *byte, QString *error)
{
    if (!need(1, "a value", error))
        return false;
    *byte = quint8(data[pos++]);
    return true;
}

bool StandardMessageCodec::Reader::readSize(quint32 *count, QString *error)
{
    quint8 first = 0;
    if (!need(1, "a size", error))
        return false;
    first = quint8(data[pos++]);
    // Mirrors writeSize(): a first byte below 254 is the size, 254 takes two more bytes and 255
    // four. A size small enough for a shorter form is still accepted in the longer one.
    if (first < sizeInline) {
        *count = first;
    } else if (first == size16) {
        if (!need(2, "a size", error))
            return false;
        *count = qFromLittleEndian<quint16>(data + pos);
        pos += 2;
    } else {
        if (!need(4, "a size", error))
            return false;
        *count = qFromLittleEndian<quint32>(data + pos);
        pos += 4;
    }
    return true;
}

bool StandardMessageCodec::Reader::readString(QString *text, QString *error)
{
    quint32 length = 0;
    // The whole length is checked against what is left before decoding, so a size larger than the
    // message fails instead of reading past its end.
    if (!readSize(&length, error) || !need(qsizetype(length), "a text", error))
        return false;
    // Decodes just this text with no state carried over; with ConvertInitialBom a leading
    // byte-order mark is kept as a character rather than skipped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = decoder.decode(QByteArrayView(data + pos, qsizetype(length)));
    // Invalid UTF-8 fails the whole value rather than turning into replacement characters, and pos
    // is left at the start of the text.
    if (decoder.hasError())
        return fail(error, QStringLiteral("text at byte %1 is not valid UTF-8").arg(pos));
    pos += qsizetype(length);
    *text = std::move(decoded);
    return true;
}

bool StandardMessageCodec::Reader::readValue(QVariant *value, QString *error)
{
    return read(value, 0, error);
}

bool StandardMessageCodec::Reader::read(QVariant *value, int depth, QString *error)
{
    // start marks the type byte, so errors about nesting or an unknown type point at the value
    // itself, not past it.
    const qsizetype start = pos;
    quint8 tag = 0;
    if (!readByte(&tag, error))
        return false;
    switch (tag) {
    case TagNull:
        *value = QVariant();
        return true;
    case TagTrue:
        *value = true;
        return true;
    case TagFalse:
        *value = false;
        return true;
    case TagInt32:
        if (!need(4, "an integer", error))
            return false;
        *value = int(qFromLittleEndian<qint32>(data + pos));
        pos += 4;
        return true;
    case TagInt64:
        if (!need(8, "an integer", error))
            return false;
        *value = qlonglong(qFromLittleEndian<qint64>(data + pos));
        pos += 8;
        return true;
    case TagFloat64:
        if (!need(8, "a double", error))
            return false;
        *value = std::bit_cast<double>(qFromLittleEndian<quint64>(data + pos));
        pos += 8;
        return true;
    case TagString: {
        QString text;
        if (!readString(&text, error))
            return false;
        *value = text;
        return true;
    }
    case TagBytes: {
        quint32 length = 0;
        if (!readSize(&length, error) || !need(qsizetype(length), "a byte array", error))
            return false;
        *value = QByteArray(data + pos, qsizetype(length));
        pos += qsizetype(length);
        return true;
    }
    case TagList: {
        if (depth >= maxDepth)
            return fail(error, QStringLiteral("nesting deeper than %1 at byte %2").arg(maxDepth).arg(start));
        quint32 count = 0;
        if (!readSize(&count, error))
            return false;
        // Every item takes at least one byte: a count beyond what is left is a lie.
        if (!need(qsizetype(count), "a list", error))
            return false;
        QVariantList list;
        // The reservation is bounded by the check above: count is at most the number of bytes
        // left.
        list.reserve(qsizetype(count));
        for (quint32 i = 0; i < count; ++i) {
            QVariant item;
            if (!read(&item, depth + 1, error))
                return false;
            list.append(std::move(item));
        }
        *value = std::move(list);
        return true;
    }
    case TagMap: {
        if (depth >= maxDepth)
            return fail(error, QStringLiteral("nesting deeper than %1 at byte %2").arg(maxDepth).arg(start));
        quint32 count = 0;
        if (!readSize(&count, error))
            return false;
        // A key and a value take at least three bytes.
        if (qsizetype(count) > remaining() / 3)
            return fail(error, QStringLiteral("message ends inside a map at byte %1").arg(pos));
        QVariantMap map;
        for (quint32 i = 0; i < count; ++i) {
            const qsizetype keyAt = pos;
            quint8 keyTag = 0;
            if (!readByte(&keyTag, error))
                return false;
            // Keys must be text; a key of any other type fails, even one that would decode.
            if (keyTag != TagString)
                return fail(error, QStringLiteral("map key at byte %1 is not text").arg(keyAt));
            QString key;
            if (!readString(&key, error))
                return false;
            // A duplicate key fails instead of the later entry replacing the earlier one.
            if (map.contains(key))
                return fail(error, QStringLiteral("map key \"%1\" appears twice").arg(key));
            QVariant item;
            if (!read(&item, depth + 1, error))
                return false;
            map.insert(key, std::move(item));
        }
        *value = std::move(map);
        return true;
    }
    default:
        return fail(error, QStringLiteral("unknown type %1 at byte %2").arg(tag).arg(start));
    }
}

CodecResult<QVariant> StandardMessageCodec::decode(const QByteArray &message)
{
    // An empty message fails in readByte with "message ends inside a value at byte 0".
    Reader reader(message);
    QVariant value;
    QString error;
    if (!reader.readValue(&value, &error))
        return CodecResult<QVariant>::failure(error);
    // A valid value followed by extra bytes is rejected. For example, two zero bytes decode a null
    // and then fail with 1 byte left.
    if (!reader.atEnd())
        return CodecResult<QVariant>::failure(QStringLiteral("%1 bytes left after the value").arg(reader.remaining()));
    return CodecResult<QVariant>::ok(value);
}

// ---- text form ----

QString StandardMessageCodec::toText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QStringLiteral("null");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        // Example: 3.0 prints as "3" and gets ".0" appended, while 0.5 and 1e+20 already show that
        // they are real. inf, -inf and nan are left as they are.
        QString text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        // Keep a real visibly real, so 3.0 is not mistaken for the integer 3.
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf"))
            && !text.contains(QLatin1String("nan")))
            text += QLatin1String(".0");
        return text;
    }
    case QMetaType::QByteArray: {
        QStringList parts;
        // Byte arrays print as their byte values in decimal, like a list: "ab" shows as [97, 98].
        for (char c : value.toByteArray())
            parts << QString::number(quint8(c));
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        for (const QVariant &item : value.toList())
            parts << toText(item);
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // Maps print their keys in sorted order and unquoted, and hashes print the same way
        // through asMap().
        const QVariantMap map = asMap(value);
        QStringList parts;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << it.key() + QLatin1String(": ") + toText(it.value());
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    default:
        // Everything else, integers and text included, uses QVariant::toString(), so text is shown
        // without quotes.
        return value.toString();
    }
}
