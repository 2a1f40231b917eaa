#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/Appointment.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>

class QAbstractButton;
class QLineEdit;

namespace Kit {
class Button;
class RowList;
class TabBar;
class Text;
template<typename T>
class RowModel;
} // namespace Kit

// The branch's token queue in two tabs, the patients waiting and those in the cabin, with a
// search; a call to the cabin sends the patient the server's WhatsApp alert, and a card
// opens the visit (or, for reception, the patient's profile). It reads the clinic state only.
class LiveQueueScreen : public ScreenPage
{
    Q_OBJECT
public:
    enum Tab { Waiting = 0, InCabin = 1 };

    explicit LiveQueueScreen(AppContext *ctx, QWidget *parent = nullptr);

    // The search rule: name, token and UHID lower-cased, the mobile as stored, contain the
    // query (lower-cased, trimmed); an empty query keeps all.
    static QList<AppointmentPtr> filtered(const QList<AppointmentPtr> &list, const QString &search);
    // "01", "02" ... "100": the 1-based position, at least two digits.
    static QString position(int index);

    int currentTab() const { return tab; }
    void selectTab(int index);
    QLineEdit *searchField() const { return field; }
    QAbstractButton *tabButton(int index) const;
    Kit::RowList *list() const { return rows; }
    Kit::Button *notifyNextButton() const { return notifyNext; }
    QList<AppointmentPtr> shown() const;

private:
    QWidget *buildHeader();
    QWidget *buildTabs();
    QWidget *buildCards();
    QWidget *buildNotifyNext();
    void rebuild();
    void openCard(int row);
    QCoro::Task<> callToCabin(AppointmentPtr appointment, bool next);

    int tab = Waiting;
    QLineEdit *field = nullptr;
    Kit::TabBar *tabs = nullptr;
    Kit::Text *title = nullptr;
    Kit::RowList *rows = nullptr;
    Kit::RowModel<AppointmentPtr> *model = nullptr;
    Kit::Button *notifyNext = nullptr;
    QHash<QString, int> positions; // of the shown cards
    QSet<QString> calling;         // the visits whose call to the cabin runs
};
