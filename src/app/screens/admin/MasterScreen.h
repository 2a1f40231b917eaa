#pragma once
// The frame the three admin masters share: a header with the add button, stat tiles
// counted over the whole list, a search card (with room for filters), and a table card
// that shows the spinner while a change is on its way, the list's loading, failed and
// empty states, or the rows. Forms and delete confirmations open as dialogs; a change
// counts as done only when the server accepted it.

#include "screens/shared/ScreenPage.h"
#include "kit/Tone.h"
#include "services/WriteResult.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class MasterDialog;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QAction;
class Spinner;
class FlowLayout;

namespace Kit {
class Button;
class Card;
class RowList;
class RowModelBase;
class SectionState;
class StatTile;
class Text;
} // namespace Kit

class MasterScreen : public ScreenPage
{
    Q_OBJECT
public:
    struct Frame
    {
        QString headline;
        QString subtitle;
        QString addLabel;
        QString searchHint;
        int minTableWidth = 800; // the table scrolls sideways below it
        int statWidth = 220;
        QList<int> weights;      // relative widths of the columns before the last
        int actionsWidth = 130;  // the last column, "ACTIONS"
    };

    MasterScreen(AppContext *ctx, const QString &barTitle, const Frame &frame, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return search; }
    Kit::RowList *list() const { return rows; }
    Kit::Button *addButton() const { return add; }
    bool isBusy() const { return busy; }
    // The search as typed, and as it filters: trimmed and lower-cased.
    QString searchText() const;
    QString query() const;
    // Whether one of values, lower-cased, contains query (an empty query lets all through).
    static bool matches(const QString &query, const QStringList &values);

    // What a refusal says: the server's own message, the plain "cannot reach" text when no
    // reply came, else the screen's fixed text.
    static QString failureText(const WriteResult &result, const QString &fixed);

protected:
    Kit::StatTile *addStat(const QString &label, const QString &icon, Kit::Tone tone);
    // The search card's row, for filters beside the field.
    QHBoxLayout *searchRow() const { return searchLine; }
    // The table's model (taken over by the list).
    void setModel(Kit::RowModelBase *model);

    // The member's reads, started when the page is first shown and by Retry.
    virtual void fetch() = 0;
    // Stats, filter and rows again from what the store holds now.
    virtual void rebuild() = 0;
    // The columns at these widths (one per weight, then the actions).
    virtual void applyColumnWidths(const QList<int> &widths) = 0;
    // row -1: the add form.
    virtual void openForm(int row) = 0;
    virtual void confirmDelete(int row) = 0;

    // What the table card shows, decided in this order: the busy spinner; the failure of a
    // read with nothing held (with Retry); the spinner of a first read; the empty text; the
    // no-match text; the rows. A failed read with a list held shows the list and a line.
    struct ListState
    {
        bool loading = false;
        bool failed = false;
        bool hasValue = false;
        QString error;
        int total = 0;
        int shown = 0;
        QString emptyText;
        QString noMatchText;
    };
    void showList(const ListState &state);

    // Opens form. Its primary button runs check (a refusal text keeps the form open with
    // it), then write; an accepted write closes the form and says success; a refused one
    // stays in the form with the server's words (or, when the form was closed meanwhile,
    // in a snack bar).
    void runForm(MasterDialog *form, std::function<QString()> check, std::function<QCoro::Task<WriteResult>()> write,
                 QString success, QString failure);
    // Asks; "Confirm Delete" closes the question and deletes while the table spins.
    void runDelete(const QString &title, const QString &sentence, std::function<QCoro::Task<WriteResult>()> remove,
                   QString success, QString failure);

    void say(const QString &text, bool success);
    void onFirstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> submit(QPointer<MasterDialog> form, std::function<QString()> check,
                         std::function<QCoro::Task<WriteResult>()> write, QString success, QString failure);
    QCoro::Task<> askDelete(QPointer<MasterDialog> question, std::function<QCoro::Task<WriteResult>()> remove,
                            QString success, QString failure);
    QLayout *buildHeader();
    QWidget *buildSearchCard();
    QWidget *buildTableCard();
    void setBusy(bool on);
    void fitColumns();
    void fitStats(int pageWidth);
    void place();

    Frame frame;
    Kit::Button *add;
    FlowLayout *stats;
    QWidget *statsBox;
    QLineEdit *search;
    QAction *clearAction;
    QHBoxLayout *searchLine;
    Kit::Card *tableCard;
    Kit::SectionState *section;
    Kit::Text *message;
    Kit::RowList *rows;
    ListState last;
    bool busy = false;
    int fittedFor = -1;
};
