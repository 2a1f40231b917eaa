#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class AppContext;
class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace SplashDetail {
class EyeButton;
class RestoreIndicator;
class RoleTab;
class SignInField;
}
namespace Kit {
class Button;
class Card;
}

// The first screen and the one every log-out returns to: restores the saved session,
// or shows the sign-in card.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    // skipAutoLogin: show the form at once without trying the saved session (after a log-out).
    SplashScreen(AppContext *ctx, bool skipAutoLogin, QWidget *parent = nullptr);
    ~SplashScreen() override;

    bool skipAutoLogin() const { return skip; }
    // Key of the selected role tab.
    QString chosenRole() const { return role; }
    // Width 800 or more: the card stands right of centre over the bare picture.
    bool isDesktopLayout() const { return desktop; }
    // The card is visible (the restore is over or was skipped).
    bool isFormShown() const;
    // The saved session is being checked; a spinner says so.
    bool isRestoring() const;

    struct RoleTabLook
    {
        QString label;
        QString key;
        QString image;
        QString fallbackIcon; // drawn when the image cannot be loaded
    };
    static const QList<RoleTabLook> &roleTabs();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startRestoreWhenShown();
    void startRestore();
    QCoro::Task<> checkAutoLogin();
    QCoro::Task<> handleLogin();
    void showForm();
    void showRefusal(const QString &text, int durationMs); // the form's failure notice
    void buildCard();
    void buildGreeting(QVBoxLayout *col);
    void buildFields(QVBoxLayout *col);
    QLayout *buildOptions();
    QWidget *buildRoleTabs();
    void chooseRole(const QString &key);
    void updateSignInButton();
    void updateEmailTick();
    void togglePasswordHidden();
    void placeCard();
    void placeRestoring();
    void applyEntrance(qreal t);
    void scaleBackground();

    AppContext *ctx;
    bool skip;
    bool painted = false;           // the first frame is on screen
    bool restoreAfterPaint = false; // the saved session is read after that frame
    bool restoreStarted = false;
    QString role = QStringLiteral("doctor");
    bool passwordHidden = true;
    bool desktop = true;

    QPixmap background; // empty until decoded, and when the picture did not load
    QPixmap scaledBackground;
    QScrollArea *scroll = nullptr;
    QWidget *canvas = nullptr;
    Kit::Card *card = nullptr;
    QList<SplashDetail::RoleTab *> tabs;
    SplashDetail::SignInField *emailBox = nullptr;
    SplashDetail::SignInField *passwordBox = nullptr;
    QLineEdit *emailField = nullptr;
    QLineEdit *passwordField = nullptr;
    QLabel *emailTick = nullptr;
    SplashDetail::EyeButton *eyeButton = nullptr;
    QCheckBox *rememberMe = nullptr;
    Kit::Button *forgotButton = nullptr;
    Kit::Button *signInButton = nullptr;
    SplashDetail::RestoreIndicator *restoring = nullptr;

    QPointer<QVariantAnimation> entrance;
    qreal slide = 1.0; // 1: 8 % of the card's width right of its place; 0: in place
};
