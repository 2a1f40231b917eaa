#pragma once

#include <QRgb>
#include <QString>

class QLabel;
class QWidget;

// A label in Inter at a pixel size, CSS weight and colour, on no background of its own.
QLabel *textLabel(const QString &text, int px, int weight, QRgb color, QWidget *parent);
