#pragma once

#include "screens/shared/ScreenPage.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class ClosingStore;
class QBoxLayout;
class QScrollArea;
namespace ClosingParts {
class BreakdownCard;
}
namespace Kit {
class Button;
class Card;
class DateField;
class ElidedLabel;
class Text;
}

// The end-of-day closing of the active branch: one day's collections, dues and breakdowns
// as the server computed them, and the day's submission to the admin.
class DailyClosingScreen : public ScreenPage
{
    Q_OBJECT
public:
    explicit DailyClosingScreen(AppContext *ctx, QWidget *parent = nullptr);

    // The day shown; the opening moment until a day is picked.
    const QDateTime &selectedDate() const { return selected; }
    // A picked day (its midnight) that differs from the held moment is taken and fetched.
    void pickDate(const QDate &day);
    // Reads the closing of the selected day for the active branch.
    QCoro::Task<> fetchData();
    // Asks for confirmation, then submits the selected day.
    QCoro::Task<> openSubmitDialog();

    ClosingStore *store() const { return closing; }
    Kit::DateField *dateBox() const { return dateField; }
    Kit::Button *statusButton() const { return statusBtn; }
    Kit::Text *headerLine() const { return subtitle; }
    // The five figures in order: cash, online, overall, dues generated, dues recovered.
    QStringList figures() const;
    // The footers of the cash and online cards.
    QStringList footers() const;
    ClosingParts::BreakdownCard *dispensingCard() const { return dispensings; }
    ClosingParts::BreakdownCard *duesCard() const { return dues; }
    bool isBusy() const { return fetching || submitting; }

protected:
    void onFirstShown() override;
    void onRetry() override;

private:
    QWidget *buildHeader();
    QWidget *buildControls(QWidget *header);
    QWidget *buildCollections();
    QWidget *buildDues();
    QCoro::Task<> submit();
    void rebuild();
    void arrange(int width);

    QDateTime selected = QDateTime::currentDateTime();
    quint64 fetchGeneration = 0;
    bool fetching = false;
    bool submitting = false;
    ClosingStore *closing = nullptr;
    Kit::Text *subtitle = nullptr;
    Kit::DateField *dateField = nullptr;
    Kit::Button *statusBtn = nullptr;
    QBoxLayout *headerRow = nullptr;
    QWidget *titleBlock = nullptr;
    QWidget *controls = nullptr;
    QBoxLayout *controlRow = nullptr;
    QScrollArea *collectionStrip = nullptr;
    QBoxLayout *collectionRow = nullptr;
    QList<Kit::Card *> collectionCards;
    QList<Kit::Text *> collectionValues;
    QList<Kit::ElidedLabel *> collectionFooters;
    QBoxLayout *duesRow = nullptr;
    QList<Kit::Text *> duesValues;
    ClosingParts::BreakdownCard *dispensings = nullptr;
    ClosingParts::BreakdownCard *dues = nullptr;
    int arrangedBucket = -1;
};
