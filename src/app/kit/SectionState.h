#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class Spinner;

namespace Kit {

class Button;
class EmptyState;
class Text;

// Loading, failure and content for one section of a page (a card's list, a sheet's grid),
// as Page does for the whole body: the kit's spinner (with words when given), the page's
// failure look (the words and Retry) or the content in its place. It is as tall as what it
// shows, so it sits in a card or a scrolling column.
//
//   auto *section = new Kit::SectionState(card);
//   section->setContent(list);
//   connect(section, &Kit::SectionState::retryRequested, this, [this] { load(); });
//   connect(store, &Store::changed, this, [this] { section->show(store->history()); });
//
// show(read) follows a Remote<T> (isLoading, isFailed, hasValue, error) or a ReadResult<T>
// (has_value, error). A value held from an earlier read stays on show while a new read loads;
// when that read fails, the held content stays too, under a line with the failure's words
// and Retry, so what the user had is neither lost nor taken for fresh. Without a value the
// failure stands in place of the content. An idle Remote (no read yet) shows the spinner.
class SectionState : public QWidget
{
    Q_OBJECT
public:
    enum class State { Content, Loading, Failed, Empty };

    explicit SectionState(QWidget *parent = nullptr);

    // For a section as small as a field: a small spinner at the start of the line, and the
    // failure as its line (words and Retry) in place of the content.
    void setCompact(bool compact);
    bool isCompact() const { return compact; }

    // What the section shows once read; reparented to the part. An earlier content is deleted.
    void setContent(QWidget *content);
    QWidget *content() const { return shown; }

    void showContent();
    void showLoading(const QString &words = {});
    // The failure in place of the content.
    void showFailed(const QString &words);
    // The failure's line over the content, which stays on show (a held value).
    void showFailedOverContent(const QString &words);
    void showEmpty(const QString &icon, const QString &title, const QString &text = {});
    // By state: the words are the loading or failure words, or the empty state's title.
    void setState(State state, const QString &words = {});

    template <class Read>
        requires requires(const Read &r) {
            r.isLoading();
            r.isFailed();
            r.hasValue();
            r.error();
        }
    void show(const Read &read)
    {
        if (read.isFailed())
            read.hasValue() ? showFailedOverContent(read.error()) : showFailed(read.error());
        else if (read.hasValue())
            showContent();
        else
            showLoading();
    }

    template <class Result>
        requires requires(const Result &r) {
            r.has_value();
            r.error;
        }
    void show(const Result &result)
    {
        if (result.has_value())
            showContent();
        else
            showFailed(result.error);
    }

    State state() const { return current; }
    // True while failed with the content still on show.
    bool keepsContent() const { return current == State::Failed && contentShown; }
    // The failure's words; empty unless failed.
    QString failureMessage() const;
    EmptyState *failedState() const { return failedView; }
    EmptyState *emptyState() const { return emptyView; }
    // The failure's line over held content: its words and its Retry button.
    QWidget *failedLine() const { return line; }
    Button *failedLineRetry() const { return lineRetry; }
    Text *loadingWords() const { return loadingText; }

signals:
    void retryRequested();

private:
    void present(State state, bool contentVisible);

    QVBoxLayout *column;
    QWidget *line;
    Text *lineText;
    Button *lineRetry;
    QWidget *loadingView;
    QVBoxLayout *loadingColumn;
    Spinner *spinner;
    Text *loadingText;
    EmptyState *failedView;
    EmptyState *emptyView;
    QPointer<QWidget> shown;
    State current = State::Content;
    bool compact = false;
    bool contentShown = true;
};

} // namespace Kit
