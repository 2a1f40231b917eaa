#pragma once
#include <QString>
#include <QStringList>

// Pronunciations, in the phones of the US English model, of words the model's dictionary
// does not know: names, most of them Indian names written in Latin letters. Spelling rules
// of our own, read left to right, longest spelling first; a vowel whose sound the spelling
// leaves open gives a second and a third pronunciation ("a": AH, AE, AA).
namespace NamePronunciation {

// The word in lower case ASCII letters, or empty when it has any other character (such a
// word is not spoken from a name list).
QString spokenForm(const QString &word);

// One to `most` pronunciations of a spoken form, each phones separated by single blanks,
// the likeliest first; none for an empty word.
QStringList of(const QString &spoken, int most = 3);

// The same phones as said where an r after a vowel is not sounded unless a vowel follows
// (England, the Caribbean): "SH AA R M AH" -> "SH AA M AH", "AY ER" -> "AY AH". Empty when
// the phones have no such r.
QString withoutClosingR(const QString &phones);

} // namespace NamePronunciation
