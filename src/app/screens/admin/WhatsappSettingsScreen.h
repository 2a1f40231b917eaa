#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/WhatsAppStatus.h"
#include "services/WriteResult.h"

#include <QCoroTask>
#include <QHash>
#include <QPixmap>

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class WhatsappStore;

namespace Kit {
class BusyLayer;
class Button;
class SectionState;
class Text;
} // namespace Kit

// The doctor's page of the server's three WhatsApp sender accounts: status, QR code and
// linked account per account, restart and log out, and a test message. Built with the
// doctor's layout, it asks for the status at once and keeps its fields while the doctor
// moves between pages.
class WhatsappSettingsScreen : public ScreenPage
{
    Q_OBJECT
public:
    explicit WhatsappSettingsScreen(AppContext *ctx, QWidget *parent = nullptr);

    static constexpr int qrEdge = 140;
    // QR pictures larger than this on either side are not shown.
    static constexpr int maxQrPixels = 1024;
    // The picture of an account's QR code, edge px square; null for anything not decodable.
    static QPixmap qrPixmap(const SenderAccount &account, int edge, qreal dpr = 1);

    bool isBusy() const { return busyCount > 0; }
    QComboBox *clientChoice() const { return client; }
    QLineEdit *phoneField() const { return phone; }
    QPlainTextEdit *messageField() const { return message; }
    // The accounts' cards, with the failure of the status read over them.
    Kit::SectionState *statusArea() const { return statusSection; }

private:
    class AccountCard;

    QWidget *buildHeader();
    QWidget *buildTestCard();
    QWidget *buildRules();
    void showStatus();
    void arrange(int width);

    QCoro::Task<> fetchStatus();
    QCoro::Task<> restart(QString key);
    QCoro::Task<> logout(QString key);
    QCoro::Task<> sendMessage();
    void say(const QString &text, bool success);
    // success: the reply's own message or the given text; otherwise the server's message,
    // the failure text, or "Failed to reach the server" when no reply came.
    void report(const WriteResult &result, const QString &success, const QString &failure);
    void setBusy(bool on);

    WhatsappStore *store;
    Kit::BusyLayer *layer;
    Kit::SectionState *statusSection;
    QList<AccountCard *> cards;
    QBoxLayout *cardRow;
    QBoxLayout *bottomRow;
    QComboBox *client;
    QLineEdit *phone;
    QPlainTextEdit *message;
    int busyCount = 0;
};
