#pragma once
#include <QString>
#include <QStringList>

// What a listening run expects to hear: whole phrases it may match (the names of the patients
// the clinic holds), the numbers it may match said digit by digit (their mobile numbers),
// other numbers of three digits or more (the digits of a UHID), and a few words said around
// them ("find", "search for", "patient", "mobile number"), which are left out of the text.
// Speech that fits none of these is heard with the open model.
struct SpeechVocabulary
{
    QStringList phrases;
    QStringList numbers; // digits only; anything else in an entry is dropped

    // The same for the same phrases and numbers in the same order: the recogniser builds its
    // grammar again only when this changes. Computed where it is asked (the decoding thread).
    quint64 fingerprint() const;
};
