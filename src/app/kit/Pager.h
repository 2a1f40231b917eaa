#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QHBoxLayout;

namespace Kit {

class Button;
class Text;

// The paging row under a list: a line of text at the left ("Page 2 of 5" unless the page
// gives its own), then first / previous / page numbers / next / last at the right. The
// buttons at an end are disabled there; a press asks for the page by pageRequested() and
// the page answers with setPage() once it shows it. Below 640 px (setNarrowBelow) the line stands
// over the buttons and the buttons keep only their arrows.
class Pager : public QWidget
{
    Q_OBJECT
public:
    // Which page numbers stand between previous and next.
    enum class Numbers {
        None,
        All,  // one button a page
        Near, // 1, the last, the current and its neighbours; "..." at two away
    };
    struct Options
    {
        bool firstLast = true;
        QString previousLabel; // empty: the arrow alone
        QString nextLabel;
        Numbers numbers = Numbers::None;
        int allUpTo = 0; // Near: every number while there are at most this many pages
    };
    static constexpr int defaultNarrowBelow = 640;

    explicit Pager(QWidget *parent = nullptr);
    Pager(const Options &options, QWidget *parent = nullptr);

    // page is held within 1..pages (pages at least 1).
    void setPage(int page, int pages);
    int page() const { return current; }
    int pages() const { return count; }
    // Replaces "Page x of y"; an empty summary goes back to it.
    void setSummary(const QString &text);
    QString summary() const;
    // The width (its own) under which it goes onto two lines.
    void setNarrowBelow(int px);
    bool isNarrow() const { return narrow; }

    // The numbers "Near" shows for page p of n, in order; 0 stands for "...".
    static QList<int> nearNumbers(int p, int n);

    Button *firstButton() const { return first; }
    Button *previousButton() const { return previous; }
    Button *nextButton() const { return next; }
    Button *lastButton() const { return last; }
    Text *summaryLabel() const { return line; }
    // The numbered buttons shown, in order, and what stands between the arrows ("..." for a gap).
    QList<Button *> numberButtons() const;
    Button *numberButton(int page) const;
    QStringList numberTexts() const;
    // As narrow as its two-line arrangement, which it takes where one line does not fit.
    QSize minimumSizeHint() const override;

signals:
    // The user asked for another page (never the one shown, never outside 1..pages).
    void pageRequested(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void request(int page);
    void rebuildNumbers();
    void applyWidth();

    Options opts;
    int current = 1;
    int count = 1;
    QString own;
    bool narrow = false;
    QBoxLayout *outer = nullptr;
    QWidget *numbersBox = nullptr;
    QWidget *buttonBox = nullptr;
    int narrowAt = defaultNarrowBelow;
    Text *line = nullptr;
    Button *first = nullptr;
    Button *previous = nullptr;
    Button *next = nullptr;
    Button *last = nullptr;
    QList<QWidget *> numberWidgets;
};

} // namespace Kit
