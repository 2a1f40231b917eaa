#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QPushButton>

#include <functional>

class Spinner;

namespace Kit {

// A push button in the theme's looks: filled, outlined or text; a tone; a size; an optional
// Material icon. Its label is shown as given ("&" is no shortcut mark).
//
// One press, one write: give it an action with setAction(); each press runs it, and until
// the action's task ends the button is busy: disabled, its label replaced by a small
// spinner, so a second press does nothing.
class Button : public QPushButton
{
    Q_OBJECT
public:
    enum class Variant { Filled, Outlined, Text };
    // Muted: a grey label (a dialog's Cancel beside its own action). Attention: an amber fill
    // with a dark label (the save of a dialog under an amber bar). OnDark: a white label and
    // outline, for a button on a dark banner. Call: the deeper green of calling a patient in
    // on WhatsApp.
    enum class ButtonTone { Primary, Danger, Info, Neutral, Warning, Muted, Attention, OnDark, Call };
    enum class Size { Normal, Small, Large };
    using Action = std::function<QCoro::Task<>()>;

    explicit Button(const QString &label = {}, Variant variant = Variant::Filled, QWidget *parent = nullptr);
    Button(const QString &label, Variant variant, ButtonTone tone, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return labelText; }
    void setVariant(Variant variant);
    Variant variant() const { return variantValue; }
    void setButtonTone(ButtonTone tone);
    ButtonTone buttonTone() const { return toneValue; }
    void setSize(Size size);
    // A Material icon name, drawn in the label's colour; empty removes it.
    void setIconName(const QString &name, int size = 18);

    // Each press runs action (while not busy).
    void setAction(Action action);
    // Runs action now unless busy; busy until its task ends.
    void run(Action action);
    // Busy by hand, for work the button does not run itself.
    void setBusy(bool busy);
    bool isBusy() const { return busy; }

    QSize sizeHint() const override;
    // As narrow as its icon and "…": a layout that may shrink it (a size policy that
    // shrinks) cuts the label with "…", the whole label then in the tooltip.
    QSize minimumSizeHint() const override;
    // Whether the label is cut now for want of room.
    bool isCut() const;

signals:
    void busyChanged(bool busy);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static QCoro::Task<> runGuarded(QPointer<Button> self, Action action);
    void applyLook();
    void placeSpinner();
    // The width the label may take inside the button now.
    int labelRoom() const;
    void noteCut();
    QColor labelColor() const;

    QString labelText;
    QString iconName;
    int iconSize = 18;
    Variant variantValue = Variant::Filled;
    ButtonTone toneValue = ButtonTone::Primary;
    Action pressAction;
    Spinner *spinner = nullptr;
    bool busy = false;
};

} // namespace Kit
