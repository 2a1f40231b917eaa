#pragma once
// Finds texts a user reads cut while the screen had room for them: a label or heading cut
// with "…", a line that wraps though its row could take it on one, a table cell cut while
// the table has free width; and, room or not, a label or button whose text is clipped (cut
// without "…" or a tooltip). Each text is measured with the widget's own font against the width its row could
// give it: its own width plus the free width of the rows it stands in, up to the first box
// whose width is capped (a page's column, a fixed card) or that is placed by hand.
//
//   FitCheck::settle(app.window());
//   const QList<FitCheck::Cut> cuts = FitCheck::cutsWithRoom(app.top());
//   QVERIFY2(cuts.isEmpty(), qPrintable(FitCheck::describe(cuts)));

#include <QList>
#include <QString>

class QWidget;

namespace FitCheck {

struct Cut
{
    QString where; // the widget's class and the nearest object names above it
    QString text;  // the whole text
    QString shown; // what the user reads instead
    int needs = 0; // pixels more it needs
    int room = 0;  // pixels its row could give
};

// Lays the window out until no geometry changes any more (a few event-loop rounds).
void settle(QWidget *window);
// Resizes the window and lets it settle; again while a narrower arrangement lets it shrink
// further (as a user dragging its edge on), until it has the size or cannot shrink.
void resizeTo(QWidget *window, QSize size);

// Every visible text under root that is cut with room to spare, or clipped.
QList<Cut> cutsWithRoom(QWidget *root);
// Every visible text under root that is cut, room or not.
QList<Cut> cuts(QWidget *root);

QString describe(const QList<Cut> &cuts);

// From the window down, the child that asks for the most width at each level, with its
// least width: why a window cannot be made narrower.
QString leastWidthChain(QWidget *window);

} // namespace FitCheck
