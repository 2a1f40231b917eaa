#pragma once

#include "screens/shared/ScreenPage.h"
#include "kit/RowList.h"
#include "models/Prescription.h"
#include "services/WriteResult.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QStringList>

class QBoxLayout;
class QLabel;
class QLayout;
class QScrollArea;
class StatusBadge;
namespace Kit {
class Button;
class Card;
class ElidedLabel;
class EmptyState;
class Pill;
class TapArea;
class Text;
}

// The pharmacy desk: the active branch's pending orders, the shown order with its medicines
// and bill, the payment mode and "Confirm & Dispense". It reads the clinic state's orders on
// every change and keeps only the chosen order's id, the mode and an attached photo.
class PharmacyOrdersScreen : public ScreenPage
{
    Q_OBJECT
public:
    static constexpr int twoPanesFrom = 850; // body width
    static constexpr int queueWidth = 380;
    static constexpr int narrowQueueHeight = 180;
    static inline const QStringList paymentModes{QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Card")};
    static inline const QString dispensedText = QStringLiteral("Prescription dispensed & WhatsApp receipt sent!");
    // When the server does not say the receipt went out.
    static inline const QString dispensedQuietText = QStringLiteral("Prescription dispensed.");
    static inline const QString dispenseFailedText =
        QStringLiteral("Dispense failed — the order was not recorded. Please try again.");

    explicit PharmacyOrdersScreen(AppContext *ctx, QWidget *parent = nullptr);

    QList<PrescriptionPtr> queue() const;
    // The queue's record with the chosen id, else the queue's first, else null.
    PrescriptionPtr shownOrder() const;
    const QString &selectedId() const { return chosenId; }
    const QString &paymentMode() const { return mode; }
    const QString &attachedImage() const { return imagePath; }
    bool isTwoPanes() const { return twoPanes; }

    // What a tap on a queue item does: that order is shown, the mode goes back to "Cash" and
    // the photo is removed.
    void selectOrder(const QString &id);
    void choosePaymentMode(const QString &label);
    // A picked photo, as the file picker hands it over; false (nothing changes) when it
    // cannot be read as an image. Its thumbnail is made on a worker (a large photo takes
    // seconds); the attach row says "Preparing the photo…" meanwhile. It belongs to the order
    // shown when it was picked: when another order (or the same one, tapped again) took the
    // pane meanwhile, it is dropped.
    QCoro::Task<bool> attachImage(QString path);
    // The attach sheet, then the file picker.
    QCoro::Task<> openAttachSheet();
    QCoro::Task<> dispense();

    Kit::RowList *queueList() const { return queueRows; }
    Kit::Pill *pendingPill() const { return pending; }
    Kit::Button *modeChip(const QString &label) const { return modeChips.value(label); }
    Kit::Button *dispenseButton() const { return dispenseBtn; }
    Kit::TapArea *attachRow() const { return attachArea; }
    Kit::RowList *medicineList() const { return medicineRows; }
    Kit::Card *queueCard() const { return queueBox; }
    QWidget *orderView() const { return orderPane; }
    Kit::EmptyState *emptyDetail() const { return emptyDetailView; }
    QString billText() const;
    QString headerTitle() const;
    QString headerLine() const;
    QString attachLabel() const;
    StatusBadge *headerBadge() const { return badge; }

private:
    void rebuild();
    void arrange();
    void syncSelection();
    void styleChips();
    void showAttachment();
    QWidget *buildQueueCard();
    QWidget *buildDetailCard();
    QLayout *buildOrderHead();
    QWidget *buildMedicinesCard();
    QWidget *buildMedicineList(QWidget *parent);
    QWidget *buildBillBox();
    QLayout *buildPaymentModes();

    QString chosenId;
    QString shownKey; // the shown order's id, as of the last rebuild
    QString mode = QStringLiteral("Cash");
    QString imagePath;
    QPixmap thumbnail;
    // Counts the times the pane's photo was set aside (another order shown, a tap); a photo
    // lands only on the pane it was picked for. Photos being prepared, by that count.
    quint64 photoPane = 0;
    QHash<quint64, int> preparingPhotos;
    bool twoPanes = true;
    bool syncing = false;

    Kit::RowModel<PrescriptionPtr> *queueModel = nullptr;
    Kit::RowModel<PrescribedMedicine> *medicineModel = nullptr;
    Kit::Card *queueBox = nullptr;
    Kit::RowList *queueRows = nullptr;
    Kit::Pill *pending = nullptr;
    Kit::Card *detailBox = nullptr;
    QWidget *orderPane = nullptr;
    Kit::EmptyState *emptyDetailView = nullptr;
    Kit::ElidedLabel *title = nullptr;
    Kit::ElidedLabel *subtitle = nullptr;
    StatusBadge *badge = nullptr;
    Kit::TapArea *attachArea = nullptr;
    QLabel *attachIcon = nullptr;
    Kit::Text *attachText = nullptr;
    QLabel *attachThumb = nullptr;
    Kit::RowList *medicineRows = nullptr;
    Kit::Text *bill = nullptr;
    QHash<QString, Kit::Button *> modeChips;
    Kit::Button *dispenseBtn = nullptr;

    QWidget *wideHost = nullptr;
    QBoxLayout *wideLayout = nullptr;
    QScrollArea *detailScroll = nullptr;
    QBoxLayout *detailHolderLayout = nullptr;
    QScrollArea *narrowScroll = nullptr;
    QBoxLayout *narrowLayout = nullptr;
};
