#pragma once
#include "SpeechRecognition.h"

#include <QPointer>
#include <QWidget>

// The system dictation on Linux. The host's dictation actions arrive at the focused widget
// as a DictationEvent; when that widget is an editable text field, this runs the recogniser
// for it and types what it hears at the caret, replacing its own words as they improve.
// Installed on the application, it serves every text field.
class Dictation : public QObject
{
    Q_OBJECT
public:
    explicit Dictation(SpeechRecognition *recognizer, SpeechListenOptions options = defaultOptions(), QObject *parent = nullptr);
    ~Dictation() override;

    static SpeechListenOptions defaultOptions();
    static bool canTakeDictation(const QObject *widget);

    bool isActive() const { return pending || run != 0; }
    QWidget *field() const { return target; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start(QWidget *field);
    void stop();
    void onResult(quint64 run, const QString &words);
    void onStatus(quint64 run, const QString &status);
    void put(const QString &words);
    void finish();

    QPointer<SpeechRecognition> recognizer;
    SpeechListenOptions options;
    QPointer<QWidget> target;
    bool pending = false; // waiting for the recogniser to be ready
    bool delivering = false;
    quint64 run = 0;
    // The words this run typed so far, and where.
    int spanStart = -1;
    QString typed;
};
