#pragma once

#include "kit/Card.h"
#include "theme/AppTheme.h"

class QLabel;
class QBoxLayout;

namespace Kit {

class ElidedLabel;
class Text;

// A figure card: a label, a value, an icon or a picture, in an accent colour. It is a
// TapArea, so it can open what the figure counts.
//   Row:    picture | label over value        (the dashboards' metric cards)
//   Column: picture, value, label under it    (the reception's summary boxes)
// With the accent bar, a 4 px bar of the accent runs down the left edge.
class StatTile : public TapArea
{
    Q_OBJECT
public:
    enum class Arrangement { Row, Column };

    explicit StatTile(const QString &label = {}, const QString &value = {}, Arrangement arrangement = Arrangement::Row,
                      QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setValue(const QString &value);
    QString label() const;
    QString value() const;
    // The accent colours the icon and the bar; the label takes it too when asked.
    void setAccent(const QColor &accent, bool colorLabel = false);
    // A Material icon; on a tinted circle when circle is true.
    void setIcon(const QString &name, int size = 22, bool circle = true);
    // An image (a resource path); a broken-image icon in the accent when it cannot be read.
    void setPicture(const QString &path, int size = 38, qreal radius = 0);
    bool pictureMissing() const { return missing; }
    // What stands in for a picture that cannot be read: an icon, on a faint square of the
    // accent when tinted.
    void setPictureFallback(const QString &icon, bool tinted);
    void setAccentBar(bool on);
    // The value's text style (the figure style by default).
    void setValueStyle(const AppTheme::TextStyle &style);

    Text *valueLabel() const { return valueText; }
    ElidedLabel *labelLabel() const { return labelText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintVisual();
    Arrangement arrangement;
    QLabel *visual;
    ElidedLabel *labelText;
    Text *valueText;
    QColor accent;
    QString iconName;
    int iconSize = 22;
    bool iconCircle = true;
    QString picturePath;
    int pictureSize = 38;
    qreal pictureRadius = 0;
    QString fallbackIcon = QStringLiteral("broken_image");
    bool fallbackTinted = false;
    bool missing = false;
    bool bar = false;
};

} // namespace Kit
