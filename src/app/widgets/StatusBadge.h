#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The coloured pill that names the state of an appointment or a prescription. The colour code
// (amber pending/other, blue in cabin and online, green consulted/delivered, red emergency) is
// the one other lists repeat.
class StatusBadge : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QString label;
        QRgb background;
        QRgb text;
    };
    // The first matching row decides; the status is lower-cased but not trimmed.
    static Look lookFor(const QString &status, bool isEmergency = false, bool isOnlineOrder = false);

    explicit StatusBadge(const QString &status, bool isEmergency = false, bool isOnlineOrder = false,
                         QWidget *parent = nullptr);

    // Rows of lists rebind their badge instead of building a new one.
    void setStatus(const QString &status, bool isEmergency = false, bool isOnlineOrder = false);

    QString status() const { return statusText; }
    QString label() const { return current.label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString statusText;
    Look current;
};
