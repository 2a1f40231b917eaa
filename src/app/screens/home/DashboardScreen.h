#pragma once

#include "kit/Card.h"
#include "screens/shared/ScreenPage.h"
#include "navigation/Roles.h"
#include "widgets/TopNavbar.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppContext;
class QAbstractButton;
class QBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Kit {
class Chips;
class FormField;
} // namespace Kit

// The home body of the reception, admin and doctor roles and of any role without a desk of
// its own: the top bar over the signed-in role's dashboard. The view is built once per role
// and kept (with its own state) across rebuilds.
class DashboardScreen : public QWidget
{
    Q_OBJECT
public:
    using RoleView = DashboardView;
    // The role trimmed and lower-cased decides (the roles table).
    static RoleView viewFor(const QString &role);
    static TopNavbar::Options barFor(RoleView view);

    explicit DashboardScreen(AppContext *ctx, QWidget *parent = nullptr);

    RoleView roleView() const { return built; }
    QWidget *view() const { return viewWidget; }
    TopNavbar *navbar() const { return bar; }

private:
    void refresh();
    void build(RoleView view);
    QWidget *createView(RoleView view);

    AppContext *ctx;
    QVBoxLayout *column = nullptr;
    RoleView built = RoleView::Generic;
    bool hasView = false;
    TopNavbar *bar = nullptr;
    QWidget *viewWidget = nullptr;
};

// One day figure: a picture, its title and the value; the whole card reacts to a tap.
class MetricCard : public Kit::TapArea
{
    Q_OBJECT
public:
    // Narrower than this, the picture goes above the texts.
    static constexpr int compactBelow = 180;

    MetricCard(const QString &title, const QString &asset, QRgb accent, QWidget *parent = nullptr);
    void setValue(int value);
    QString title() const { return titleText; }
    QString valueText() const;
    // False when the picture could not be loaded and the broken-image icon stands in.
    bool hasPicture() const { return pictureLoaded; }
    bool isCompact() const { return compact; }

signals:
    void tapped();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString titleText;
    QBoxLayout *row;
    QLabel *image;
    QLabel *titleLabel;
    QLabel *valueLabel;
    bool pictureLoaded = false;
    bool compact = false;
};

// What the walk-in sheet hands back when its form is complete.
struct WalkIn
{
    QString name;
    QString mobile;
    int age = 0;
    QString gender;
    QString address;
    bool isEmergency = false;
};

// The bottom sheet that registers a walk-in patient and books a token in one step.
class WalkInSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxAge = 130;
    // Empty when the form may be sent, else the short message to show.
    static QString problemWith(const QString &name, const QString &mobile, const QString &age);
    // The age typed: a whole number 0..130, surrounding spaces allowed.
    static std::optional<int> ageFrom(const QString &text);

    explicit WalkInSheet(QWidget *parent = nullptr);

    QLineEdit *nameInput() const { return name; }
    QLineEdit *mobileInput() const { return mobile; }
    QLineEdit *ageInput() const { return age; }
    QLineEdit *addressInput() const { return address; }
    QAbstractButton *genderChip(const QString &gender) const;
    QAbstractButton *emergencySwitch() const { return emergency; }
    QPushButton *submitButton() const { return submit; }
    // The short message of the form's first problem, under the input it is about.
    QLabel *problemLabel() const;
    QString gender() const { return genderValue; }
    bool isEmergency() const;

    // Presses the button: closes the sheet with a WalkIn when the form is complete, else shows
    // why it is not.
    void send();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLayout *buildHeading();
    void buildFields(QVBoxLayout *column);
    QLayout *buildGenderRow();
    QLayout *buildEmergencyRow();
    void setGender(const QString &gender);
    void refreshButton();

    QLineEdit *name;
    QLineEdit *mobile;
    QLineEdit *age;
    QLineEdit *address;
    QList<Kit::FormField *> fields; // name, mobile, age, address
    Kit::Chips *genders;
    QAbstractButton *emergency;
    QPushButton *submit;
    QString genderValue = QStringLiteral("Female");
    bool sent = false;
};

// The dashboard of a role that has none of its own: the day's figures, today's collection,
// the newest activity and the walk-in registration.
class GenericDashboard : public ScreenPage
{
    Q_OBJECT
public:
    static constexpr int recentCount = 5;
    static inline const QString walkInFailedTitle = QStringLiteral("Walk-in Not Registered");
    static inline const QString walkInFailedMessage =
        QStringLiteral("The server did not accept the walk-in token. Please try again.");

    explicit GenericDashboard(AppContext *ctx, QWidget *parent = nullptr);

    QList<MetricCard *> metricCards() const { return metrics; }
    QLabel *dateLabel() const { return date; }
    QLabel *cashLabel() const { return cash; }
    QLabel *onlineLabel() const { return online; }
    QLabel *totalLabel() const { return total; }
    QPushButton *walkInButton() const { return walkIn; }
    // The activity entries shown (at most five).
    QList<QWidget *> activityRows() const;

    // Opens the walk-in sheet; registers what it hands back and reports a refused walk-in.
    QCoro::Task<> openWalkIn();

private:
    QLayout *buildHeader();
    QLayout *buildFigures();
    QWidget *buildCollection();
    void buildActivity(QVBoxLayout *column);
    void refresh();

    AppContext *ctx;
    QList<MetricCard *> metrics;
    QLabel *date = nullptr;
    QLabel *cash = nullptr;
    QLabel *online = nullptr;
    QLabel *total = nullptr;
    QPushButton *walkIn = nullptr;
    QVBoxLayout *activityLayout = nullptr;
    QList<QWidget *> activity; // reused rows
    int activityShown = 0;
};
