#pragma once

#include "navigation/Route.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class AppContext;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace Kit {
class Avatar;
class Card;
class ElidedLabel;
class Text;
}

namespace MainLayoutDetail {
class SidebarItem;
}

// The signed-in user's home: the body of the role (the doctor's sidebar with six pages,
// the pharmacy desk, the courier desk, or the role dashboard) with the toast overlay above it.
class MainLayout : public QWidget
{
    Q_OBJECT
public:
    explicit MainLayout(AppContext *ctx, QWidget *parent = nullptr);
    ~MainLayout() override;

    struct DoctorPage
    {
        QString label;
        QString icon;         // outlined, shown while not selected
        QString selectedIcon; // filled
        Route route;
    };
    static const QList<DoctorPage> &doctorPages();

    // The role the body was built for, trimmed and lower-cased.
    QString bodyRole() const { return builtRole; }
    QWidget *body() const { return bodyWidget; }
    // The doctor's sidebar pages (empty for the other roles).
    QWidget *page(int index) const;
    int selectedPage() const { return selected; }
    // Below 800 px the doctor's sidebar is a rail of icons with the labels in tooltips.
    bool isRail() const { return railShown; }

    // The layer above the body: the pop-up notification card, which the layout makes itself.
    // Another overlay put in its place replaces it and is stretched over the whole layout.
    void setToastOverlay(QWidget *overlay);
    QWidget *toastOverlay() const { return toast; }

    // As narrow as with the rail: the full sidebar shows only where there is room for it,
    // so a layout hidden under a pushed page does not hold the window wide.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectPage(int index);
    void refresh();
    void buildBody(const QString &role);
    QWidget *buildDoctorLayout();
    QWidget *buildSidebar(QWidget *parent);
    QHBoxLayout *buildSidebarHeader();
    void addSidebarItems(QVBoxLayout *col);
    Kit::Card *buildUserCard();
    void refreshUserCard();
    void applyRail();
    void openDailyClosing();
    QCoro::Task<> confirmLogout();
    void placeToast();

    AppContext *ctx;
    QString builtRole;
    QVBoxLayout *bodyLayout = nullptr;
    QWidget *bodyWidget = nullptr;
    QStackedWidget *pages = nullptr;
    QList<MainLayoutDetail::SidebarItem *> pageItems;
    QList<MainLayoutDetail::SidebarItem *> sidebarItems; // pages and actions
    QWidget *sidebar = nullptr;
    QVBoxLayout *sidebarColumn = nullptr;
    QHBoxLayout *sidebarHeader = nullptr;
    Kit::Card *userCard = nullptr;
    QList<QWidget *> railHidden; // the texts the rail leaves out
    bool railShown = false;
    int selected = 0;
    Kit::Avatar *avatarLetter = nullptr;
    Kit::ElidedLabel *userName = nullptr;
    Kit::ElidedLabel *branchName = nullptr;
    QPointer<QWidget> toast;
};
