/*
 * Implements a styled push button whose look comes from the "variant", "tone" and "kitSize"
 * properties read by the style sheet. An optional coroutine action runs on click; while it runs
 * the button is disabled, its text and icon are hidden and a centred spinner shows. It keeps its
 * full width while busy. When the label does not fit, it draws it elided and mirrors it into the
 * tooltip unless the button has its own.
 */
#include "kit/Button.h"

#include "kit/Tone.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/Spinner.h"

#include <QEvent>
#include "LogCategory.h"
#include <QStyleOptionButton>
#include <QStylePainter>

HALVENOR_LOG_CATEGORY(lcKitButton, "halvenor.kit.button")

namespace Kit {

namespace {
// Ampersands are doubled so QPushButton does not read them as mnemonic markers: "A & B" is shown
// as "A && B".
QString shownText(QString label) { return label.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// These names become the property values the style sheet matches on; the return after each switch
// covers a value outside the enum.
const char *variantName(Button::Variant v)
{
    switch (v) {
    case Button::Variant::Filled: return "filled";
    case Button::Variant::Outlined: return "outlined";
    case Button::Variant::Text: return "text";
    }
    return "filled";
}

const char *toneName(Button::ButtonTone t)
{
    switch (t) {
    case Button::ButtonTone::Primary: return "primary";
    case Button::ButtonTone::Danger: return "danger";
    case Button::ButtonTone::Info: return "info";
    case Button::ButtonTone::Neutral: return "neutral";
    case Button::ButtonTone::Warning: return "warning";
    case Button::ButtonTone::Muted: return "muted";
    case Button::ButtonTone::Attention: return "attention";
    case Button::ButtonTone::OnDark: return "ondark";
    case Button::ButtonTone::Call: return "call";
    }
    return "primary";
}
} // namespace

Button::Button(const QString &label, Variant variant, QWidget *parent) : Button(label, variant, ButtonTone::Primary, parent) {}

Button::Button(const QString &label, Variant variant, ButtonTone tone, QWidget *parent)
    : QPushButton(shownText(label), parent), labelText(label), variantValue(variant), toneValue(tone)
{
    setCursor(Qt::PointingHandCursor);
    // Clicks leave the focus where it was; Tab reaches the button and shows its ring.
    setFocusPolicy(Qt::TabFocus);
    // autoDefault off keeps the button from becoming a dialog's default button when it gets the
    // focus.
    setAutoDefault(false);
    setProperty("kitSize", QStringLiteral("normal"));
    // The spinner is a hidden child; applyLook gives it the label colour.
    spinner = new Spinner(Qt::white, 16, 2, this);
    spinner->hide();
    applyLook();
    // Clicks go through run, so a click while the action is still running is ignored.
    connect(this, &QPushButton::clicked, this, [this] {
        if (pressAction)
            run(pressAction);
    });
}

void Button::setLabel(const QString &label)
{
    // A tooltip that only repeats the old label was set by noteCut and is dropped; any other
    // tooltip stays.
    if (toolTip() == labelText)
        setToolTip(QString());
    labelText = label;
    // While busy the text stays empty; setBusy(false) puts the new label in place.
    if (!busy)
        setText(shownText(label));
    updateGeometry();
    noteCut();
}

void Button::setVariant(Variant variant)
{
    variantValue = variant;
    applyLook();
}

void Button::setButtonTone(ButtonTone tone)
{
    toneValue = tone;
    applyLook();
}

void Button::setSize(Size size)
{
    setProperty("kitSize", size == Size::Small ? QStringLiteral("small")
                        : size == Size::Large ? QStringLiteral("large")
                                              : QStringLiteral("normal"));
    // The style sheet reads kitSize only when the widget is repolished.
    repolish(this);
    updateGeometry();
}

void Button::setIconName(const QString &name, int size)
{
    iconName = name;
    iconSize = size;
    applyLook();
}

QColor Button::labelColor() const
{
    // Filled buttons use white letters, except Attention, which uses the primary text colour; the
    // other variants take the tone's own colour.
    if (variantValue == Variant::Filled)
        return toneValue == ButtonTone::Attention ? QColor::fromRgba(AppTheme::textPrimary) : QColor(Qt::white);
    switch (toneValue) {
    case ButtonTone::Primary: return QColor::fromRgba(AppTheme::primary);
    case ButtonTone::Danger: return QColor::fromRgba(AppTheme::error);
    case ButtonTone::Info: return QColor::fromRgba(AppTheme::info);
    case ButtonTone::Neutral: return QColor::fromRgba(AppTheme::textPrimary);
    case ButtonTone::Warning: return QColor::fromRgba(AppTheme::Hue::honey700);
    case ButtonTone::Muted: return QColor::fromRgba(AppTheme::textMuted);
    case ButtonTone::Attention: return QColor::fromRgba(AppTheme::warning);
    case ButtonTone::OnDark: return QColor(Qt::white);
    case ButtonTone::Call: return QColor::fromRgba(AppTheme::Hue::green600);
    }
    return Qt::white;
}

void Button::applyLook()
{
    setProperty("variant", QString::fromLatin1(variantName(variantValue)));
    setProperty("tone", QString::fromLatin1(toneName(toneValue)));
    repolish(this);
    // The spinner takes the label colour, so it stays readable on each variant.
    spinner->setColor(labelColor());
    if (iconName.isEmpty()) {
        setIcon(QIcon());
    } else {
        setIcon(Icons::icon(iconName, labelColor(), iconSize));
        setIconSize(QSize(iconSize, iconSize));
    }
}

void Button::setAction(Action action)
{
    pressAction = std::move(action);
}

// The button is marked busy before the coroutine starts. runGuarded holds it through a QPointer,
// so a button deleted during the await is not touched.
void Button::run(Action action)
{
    if (busy || !action)
        return;
    setBusy(true);
    runGuarded(QPointer<Button>(this), std::move(action));
}

// Exceptions thrown by calling the action or while awaiting it are logged, not passed on; the busy
// state is cleared afterwards whenever the button still exists.
QCoro::Task<> Button::runGuarded(QPointer<Button> self, Action action)
{
    try {
        auto task = action();
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCWarning(lcKitButton) << "Button action failed:" << e.what();
    } catch (...) {
        qCWarning(lcKitButton) << "Button action failed";
    }
    if (self)
        self->setBusy(false);
}

void Button::setBusy(bool on)
{
    if (busy == on)
        return;
    busy = on;
    setEnabled(!on);
    // While busy the text and icon are cleared, leaving only the centred spinner.
    setText(on ? QString() : shownText(labelText));
    if (!iconName.isEmpty())
        setIcon(on ? QIcon() : Icons::icon(iconName, labelColor(), iconSize));
    spinner->setVisible(on);
    placeSpinner();
    emit busyChanged(on);
}

QSize Button::sizeHint() const
{
    // As wide as with its label, so the spinner does not shrink the button.
    QSize s = QPushButton::sizeHint();
    if (busy) {
        const QFontMetrics fm(font());
        // The label width, plus the icon and its 4-pixel gap, is added back so a busy button is as
        // wide as an idle one.
        s.setWidth(s.width() + fm.horizontalAdvance(labelText) + (iconName.isEmpty() ? 0 : iconSize + 4));
    }
    return s;
}

QSize Button::minimumSizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize whole = sizeHint();
    // The chrome is the hint width without the label and the icon; the least width is that chrome
    // plus an ellipsis and the icon. With a hint of 120, a label of 80 and an ellipsis of 8, the
    // minimum is 48, and never more than the hint.
    const int chrome = whole.width() - fontMetrics().horizontalAdvance(labelText) - (iconName.isEmpty() ? 0 : iconSize + 4);
    const int least = qMax(0, chrome) + fontMetrics().horizontalAdvance(QStringLiteral("…")) + (iconName.isEmpty() ? 0 : iconSize + 4);
    return {qMin(whole.width(), least), whole.height()};
}

int Button::labelRoom() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // The room for the label is the style's contents rectangle less the icon and its 4-pixel gap.
    return contents.width() - (option.icon.isNull() ? 0 : option.iconSize.width() + 4);
}

// A busy button or an empty label never counts as cut.
bool Button::isCut() const { return !busy && !labelText.isEmpty() && fontMetrics().horizontalAdvance(labelText) > labelRoom(); }

void Button::paintEvent(QPaintEvent *event)
{
    if (!isCut()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The elided text is escaped again so ampersands still show literally.
    option.text = shownText(fontMetrics().elidedText(labelText, Qt::ElideRight, qMax(0, labelRoom())));
    painter.drawControl(QStyle::CE_PushButton, option);
}

// A cut label carries the whole label in the tooltip, unless the button has one of its own.
void Button::noteCut()
{
    const bool cut = isCut();
    if (cut && toolTip().isEmpty())
        setToolTip(labelText);
    else if (!cut && toolTip() == labelText)
        setToolTip(QString());
}

// After a resize the spinner is centred again and the cut state is checked against the new width.
void Button::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
    noteCut();
}

void Button::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // A font or style change alters the label's width, so the cut state may change.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        noteCut();
}

void Button::placeSpinner()
{
    // Integer halving centres the spinner, rounding down by at most one pixel.
    spinner->move((width() - spinner->width()) / 2, (height() - spinner->height()) / 2);
}

} // namespace Kit
