#pragma once
// Small pieces of the reception dashboard's cards.

#include <QAbstractButton>
#include <QComboBox>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>

class Spinner;

// A box that reacts to a click anywhere on it (summary boxes, the date and time boxes).
class ReceptionTapFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ReceptionTapFrame(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool pressed = false;
};

// An on/off switch: a rounded track with a round thumb.
class ReceptionSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ReceptionSwitch(const QColor &onColor, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(44, 24); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor onColor;
};

// A one-line label that cuts its text with an ellipsis when it gets narrow.
class ReceptionElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ReceptionElidedLabel(const QString &text = {}, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    QString fullText() const { return full; }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString full;
};

// A drop-down that draws its own chevron, so a styled box keeps a clear arrow.
class ReceptionComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ReceptionComboBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A push button whose label gives way to a small white spinner while its work runs.
class ReceptionBusyButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ReceptionBusyButton(const QString &label, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return busy; }
    QString label() const { return labelText; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();
    QString labelText;
    Spinner *spinner;
    bool busy = false;
};
