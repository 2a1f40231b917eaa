#include "models/DisplayText.h"

#include <algorithm>

namespace DisplayText {
namespace {

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popIsolate = 0x2069;

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// Whether a character can move what stands beside it in a left-to-right line.
bool turnsLine(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool needsIsolate(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        if (c >= 0x0590 && turnsLine(c))
            return true;
    }
    return false;
}

// One line inside its own isolate: a pop with nothing of the line's own open is dropped (it
// would close ours), and whatever the line leaves open is closed before ours.
void appendIsolatedLine(QString &out, QStringView line)
{
    if (line.isEmpty())
        return;
    out.append(QChar(firstStrongIsolate));
    int open = 0;
    for (const QChar ch : line) {
        const QChar::Direction d = ch.direction();
        if (d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI) {
            ++open;
        } else if (d == QChar::DirPDI) {
            if (open == 0)
                continue;
            --open;
        }
        out.append(ch);
    }
    for (; open > 0; --open)
        out.append(QChar(popIsolate));
    out.append(QChar(popIsolate));
}

} // namespace

QString cleaned(const QString &text)
{
    const auto firstControl = std::find_if(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() != u'\n' && isControl(c.unicode());
    });
    if (firstControl == text.cend())
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r') {
            out.append(QLatin1Char('\n'));
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == 0x85) {
            out.append(QLatin1Char('\n'));
        } else if (c == u'\t') {
            out.append(QLatin1Char(' '));
        } else if (c == u'\n' || !isControl(c)) {
            out.append(QChar(c));
        }
    }
    return out;
}

QString isolated(const QString &text)
{
    QString clean = cleaned(text);
    if (!needsIsolate(clean))
        return clean;
    QString out;
    out.reserve(clean.size() + 8);
    // A line break ends every isolate, so each line is wrapped on its own; a paragraph
    // separator breaks the bidi paragraph the same way.
    qsizetype start = 0;
    for (qsizetype i = 0; i <= clean.size(); ++i) {
        if (i < clean.size() && clean.at(i) != QLatin1Char('\n') && clean.at(i) != QChar::ParagraphSeparator)
            continue;
        appendIsolatedLine(out, QStringView(clean).mid(start, i - start));
        if (i < clean.size())
            out.append(clean.at(i));
        start = i + 1;
    }
    return out;
}

} // namespace DisplayText
