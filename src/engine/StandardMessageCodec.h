#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// A value, or the reason there is none. The codecs report bad input and
// values they cannot write this way; they never throw and never crash.
template <typename T>
class CodecResult
{
public:
    static CodecResult ok(T value)
    {
        CodecResult r;
        r.held = std::move(value);
        return r;
    }
    static CodecResult failure(QString why)
    {
        CodecResult r;
        r.why = std::move(why);
        return r;
    }

    bool isOk() const { return held.has_value(); }
    explicit operator bool() const { return isOk(); }
    const T &value() const { return *held; }
    T &value() { return *held; }
    const QString &error() const { return why; }

private:
    std::optional<T> held;
    QString why;
};

// The engine's binary format for values crossing between the app and the host:
// null, bool, integers (32 or 64 bit), doubles, text (UTF-8), byte arrays,
// lists and text-keyed maps.
//
// Values are QVariants: null is an invalid QVariant, integers decode as int
// when the wire holds 32 bits and as qlonglong when it holds 64, lists as
// QVariantList and maps as QVariantMap.
class StandardMessageCodec
{
public:
    // Deepest nesting of lists and maps either direction accepts.
    static constexpr int maxDepth = 64;

    // One whole message holding one value. An empty message is no value at all
    // and does not decode.
    static CodecResult<QByteArray> encode(const QVariant &value);
    static CodecResult<QVariant> decode(const QByteArray &message);

    // The value in a short readable form, for log lines: {key: value, ...}, [a, b].
    static QString toText(const QVariant &value);

    // Appends values one after another; the method codec builds its messages from these.
    class Writer
    {
    public:
        explicit Writer(QByteArray &out) : out(out) {}
        // False with *error set when the value has a type the format does not carry.
        bool writeValue(const QVariant &value, QString *error);
        void writeByte(quint8 byte) { out.append(char(byte)); }

    private:
        bool write(const QVariant &value, int depth, QString *error);
        void writeSize(quint32 size);
        void writeString(const QString &text);
        QByteArray &out;
    };

    // Reads values one after another, checking every length against what is left.
    class Reader
    {
    public:
        explicit Reader(const QByteArray &in) : data(in.constData()), size(in.size()) {}
        bool readValue(QVariant *value, QString *error);
        bool readByte(quint8 *byte, QString *error);
        bool atEnd() const { return pos == size; }
        qsizetype remaining() const { return size - pos; }

    private:
        bool read(QVariant *value, int depth, QString *error);
        bool readSize(quint32 *count, QString *error);
        bool readString(QString *text, QString *error);
        bool need(qsizetype bytes, const char *what, QString *error) const;
        const char *data;
        qsizetype size;
        qsizetype pos = 0;
    };
};
