#pragma once
// The courier desk's dialogs: the dispatch update of one order, the order's prescription
// details and the shipping slip's preview, from which the label is printed or saved.

#include "models/CourierRules.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AppContext;
class QComboBox;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QLineEdit;
class QPlainTextEdit;
namespace Kit {
class Button;
class Card;
class FormField;
class Page;
class Text;
}

// The frame the three share: a coloured title bar (icon, title, close icon), a body that
// scrolls when the window is short, and a footer of buttons.
class CourierSheet : public QWidget
{
    Q_OBJECT
public:
    CourierSheet(int width, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void setBar(const QString &icon, const QString &title, QRgb ground, QRgb ink);
    QWidget *body() const { return bodyWidget; }
    QVBoxLayout *bodyLayout() const { return bodyColumn; }
    QHBoxLayout *footer() const { return footerRow; }
    void resizeEvent(QResizeEvent *event) override;

private:
    int preferredWidth;
    Kit::Card *frame;
    QWidget *barBox;
    QWidget *bodyWidget;
    QWidget *foot;
    QVBoxLayout *bodyColumn;
    QHBoxLayout *footerRow;
};

// "Update Courier: RX (name)": dispatch status, courier, tracking, payment and notes. It
// stays open while the update runs and until the server takes it; a refusal keeps what was
// typed and shows the server's words. After a save the desk's page is read again with its
// filters (the store does it before it answers).
class DispatchUpdateDialog : public CourierSheet
{
    Q_OBJECT
public:
    static inline const QString savedText = QStringLiteral("Courier updated successfully!");
    static inline const QString failedText = QStringLiteral("Failed to update. Please try again.");

    DispatchUpdateDialog(AppContext *ctx, CourierOrderPtr order, CourierRules::PageQuery reload, Kit::Page *desk);
    // Opens it over the desk and returns at once.
    static DispatchUpdateDialog *open(AppContext *ctx, CourierOrderPtr order, CourierRules::PageQuery reload, Kit::Page *desk);

    const CourierRules::Draft &draft() const { return working; }
    QComboBox *dispatchBox() const { return dispatch; }
    QComboBox *paymentBox() const { return payment; }
    QComboBox *modeBox() const { return mode; }
    QWidget *modeRow() const;
    QLineEdit *partnerEdit() const;
    QLineEdit *trackingEdit() const;
    QPlainTextEdit *notesEdit() const { return notes; }
    Kit::Button *saveButton() const { return save; }
    Kit::Button *cancelButton() const { return cancel; }
    Kit::Text *errorLine() const { return error; }

private:
    QWidget *buildDispatchChoice();
    QLayout *buildTrackingFields();
    QWidget *buildPaymentChoice();
    QWidget *buildModeChoice();
    QWidget *buildWhatsAppNote();
    void buildButtons();
    void showPaymentMode();
    static QCoro::Task<> runSave(QPointer<DispatchUpdateDialog> self, QPointer<AppContext> ctx, QPointer<Kit::Page> desk,
                                 QString orderId, CourierRules::UpdateValues values, CourierRules::PageQuery reload);

    QPointer<AppContext> context;
    QPointer<Kit::Page> deskPage;
    CourierOrderPtr order;
    CourierRules::PageQuery reloadQuery;
    CourierRules::Draft working;
    QComboBox *dispatch = nullptr;
    QComboBox *payment = nullptr;
    QComboBox *mode = nullptr;
    Kit::FormField *partner = nullptr;
    Kit::FormField *tracking = nullptr;
    Kit::FormField *modeField = nullptr;
    QPlainTextEdit *notes = nullptr;
    Kit::Text *error = nullptr;
    Kit::Button *save = nullptr;
    Kit::Button *cancel = nullptr;
};

// "Prescription Details - RX": the order's medicines and the patient's earlier orders.
class PrescriptionDetailsDialog : public CourierSheet
{
    Q_OBJECT
public:
    explicit PrescriptionDetailsDialog(const PrescriptionDetails &details, QWidget *parent = nullptr);
    static void open(AppContext *ctx, const PrescriptionDetails &details);
};

// "Shipping Address Label Slip": the label as it prints, with Close, the PDF and Print.
class ShippingSlipDialog : public CourierSheet
{
    Q_OBJECT
public:
    ShippingSlipDialog(AppContext *ctx, ShippingSlip slip, Kit::Page *desk);
    static ShippingSlipDialog *open(AppContext *ctx, const ShippingSlip &slip, Kit::Page *desk);

    const ShippingSlip &slip() const { return texts; }
    Kit::Button *printButton() const { return print; }
    Kit::Button *saveButton() const { return savePdf; }
    Kit::Button *closeButton() const { return close; }

    // Closes the preview and hands the label to the print dialog as "Shipping_Label_" + number;
    // a label that cannot print says why on the desk.
    static void printLabel(AppContext *ctx, const ShippingSlip &slip, QWidget *window, Kit::Page *desk);
    // Writes the label's PDF into the downloads folder and says where.
    static void saveLabel(AppContext *ctx, const ShippingSlip &slip, Kit::Page *desk);

private:
    QWidget *labelCard();
    QLayout *labelHead(QWidget *card);
    QWidget *labelRecipient(QWidget *card);
    QLayout *labelPayment(QWidget *card);
    QLayout *labelSender(QWidget *card);

    QPointer<AppContext> context;
    QPointer<Kit::Page> deskPage;
    ShippingSlip texts;
    Kit::Button *print = nullptr;
    Kit::Button *savePdf = nullptr;
    Kit::Button *close = nullptr;
};

// The modal spinner card that stands while a read runs ("Loading slip..."); a tap outside
// does not close it.
QWidget *openWaitCard(AppContext *ctx, const QString &text);
