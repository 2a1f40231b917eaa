#pragma once

#include "theme/AppTheme.h"

#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace Kit {

class ElidedLabel;
class Glyph;
class Text;

// The head of a bottom sheet or dialog: an optional icon, the title (cut with "…" when it
// has no room, the whole in its tooltip) with an optional line under it, actions of the
// sheet, and the close icon. The close icon closes the overlay the header stands in;
// Escape and the barrier do the same through the overlay host.
class SheetHeader : public QWidget
{
    Q_OBJECT
public:
    explicit SheetHeader(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // The title's style (a card title unless told otherwise).
    void setTitleStyle(const AppTheme::TextStyle &style);
    // A Material icon before the title, in a colour.
    void setIcon(const QString &name, const QColor &color, int size = 24);
    // A muted line under the title (the date of a record, the patient); empty hides it.
    void setSubtitle(const QString &text);
    QString subtitle() const;
    // A button of the sheet, placed before the close icon.
    void addAction(QWidget *action);

    ElidedLabel *titleLabel() const { return titleText; }
    Text *subtitleLabel() const { return subtitleText; }
    QToolButton *closeButton() const { return close; }

signals:
    // The close icon was pressed (the overlay is closed already when there is one).
    void closeRequested();

private:
    QHBoxLayout *row;
    Glyph *glyph = nullptr;
    ElidedLabel *titleText;
    Text *subtitleText;
    QToolButton *close;
};

} // namespace Kit
