#pragma once

#include "kit/Card.h"
#include "models/Patient.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

class AppContext;
struct WriteResult;
namespace Kit {
class Button;
class Chips;
class FormField;
class Text;
}

// "Collect Dues": the amount being paid (the whole due to start with) and the payment mode,
// recorded through the clinic state. It stays open while the collection runs, closes when the
// server accepts it, and says a refusal in place.
class CollectDuesSheet : public Kit::Card
{
    Q_OBJECT
public:
    static inline const QStringList payModes{QStringLiteral("Cash"), QStringLiteral("UPI / QR"), QStringLiteral("Card")};
    // Narrower than this, the sheet keeps a smaller margin at its sides.
    static constexpr int narrowBelow = 480;

    // Called when the server accepted a collection, also when the sheet was closed meanwhile.
    using OnCollected = std::function<void(const WriteResult &result)>;

    CollectDuesSheet(AppContext *ctx, PatientPtr patient, OnCollected onCollected, QWidget *parent = nullptr);
    static CollectDuesSheet *open(AppContext *ctx, PatientPtr patient, OnCollected onCollected);

    // The tap of a payment-mode chip: the chip's own label becomes the mode.
    void payModeSelected(const QString &mode);
    QString payMode() const { return mode; }
    Kit::FormField *amountField() const { return amount; }
    Kit::Chips *modeChips() const { return chips; }
    Kit::Button *recordButton() const { return record; }
    Kit::Text *failureLine() const { return failure; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> recordPayment();

    QPointer<AppContext> ctx;
    PatientPtr patient;
    OnCollected onCollected;
    QString mode = payModes.first();
    Kit::FormField *amount;
    Kit::Chips *chips;
    Kit::Button *record;
    Kit::Text *failure;
};
