#pragma once

#include "kit/PageBar.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>


class AppContext;
class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

// What a page asks of its bar: the kit's options (their kind is Top here).
using TopNavbarOptions = PageBarOptions;

// The bar at the top of nearly every page: back arrow, title or branch picker, the role chip
// (or the courier's log-out), and the bell. It follows the clinic state on every change.
class TopNavbar : public QWidget
{
    Q_OBJECT
public:
    using Options = TopNavbarOptions;

    static constexpr int barHeight = 64;

    explicit TopNavbar(AppContext *ctx, Options options = {}, QWidget *parent = nullptr);

    const Options &options() const { return opts; }
    QSize sizeHint() const override { return {QWIDGETSIZE_MAX, barHeight}; }
    QSize minimumSizeHint() const override { return {0, barHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLeading(QHBoxLayout *row);
    QWidget *buildBranchPicker();
    void buildTrailing(QHBoxLayout *row);
    void refresh();
    void refreshBack();
    void refreshBranches();
    void goBack();
    QCoro::Task<> confirmLogout();

    AppContext *ctx;
    Options opts;
    QToolButton *backButton = nullptr;
    QToolButton *menuButton = nullptr;
    QWidget *menuGap = nullptr;
    QLabel *titleLabel = nullptr; // a Kit::ElidedLabel
    QStackedWidget *branchPicker = nullptr;
    QComboBox *branchBox = nullptr;
    QWidget *branchLoading = nullptr;
    QToolButton *logoutButton = nullptr;
    QWidget *logoutGap = nullptr;
    QAbstractButton *roleChip = nullptr;
    QWidget *roleGap = nullptr;
    QToolButton *bellButton = nullptr;
    QWidget *unreadDot = nullptr;
    QStringList shownBranches; // "id\nname" of the entries the box holds
};
