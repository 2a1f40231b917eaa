#pragma once

#include "kit/Tone.h"
#include "theme/AppTheme.h"

#include <QLabel>

namespace Kit {

// A label in one of the theme's text styles and a tone. Plain text unless told otherwise,
// so names and messages from the server are never read as markup.
// Text of any length stays inside its card: one line is cut with "…" when it has no room
// (the whole text in the tooltip), a wrapped one breaks a word longer than its room, and
// neither asks for more than longTextLeast pixels as its least width.
class Text : public QLabel
{
    Q_OBJECT
public:
    explicit Text(const QString &text = {}, const AppTheme::TextStyle &style = AppTheme::body, Tone tone = Tone::Normal,
                  QWidget *parent = nullptr);
    Text(const QString &text, const AppTheme::TextStyle &style, QWidget *parent)
        : Text(text, style, Tone::Normal, parent)
    {
    }
    // A paragraph: wraps at the room it has.
    static Text *wrapped(const QString &text, const AppTheme::TextStyle &style, Tone tone, QWidget *parent);
    static Text *wrapped(const QString &text, const AppTheme::TextStyle &style, QWidget *parent)
    {
        return wrapped(text, style, Tone::Normal, parent);
    }
    // The muted, centred line that stands for an empty list inside a card ("No remedies added.").
    static Text *emptyLine(const QString &text, QWidget *parent, int minHeight = 44);

    void setTextStyle(const AppTheme::TextStyle &style);
    const AppTheme::TextStyle &textStyle() const { return style; }
    // Normal is the style's own colour.
    void setTone(Tone tone);
    Tone tone() const { return toneValue; }
    // A colour of its own (a status colour, an accent); invalid goes back to the tone.
    void setColor(const QColor &color);
    // The colour the text is drawn in.
    QColor color() const;
    // Heavier or lighter than the style (CSS weight).
    void setWeight(int weight);
    // Asks for its whole line and wraps only when the layout cannot give it that (a
    // word-wrapped label otherwise settles for a narrow block with free space beside it).
    // At its narrowest it is as wide as its longest word. For headings.
    void setWrapsOnlyWhenNarrow(bool on = true);
    // Wraps to at most lines lines, the last cut with "…" (0: as many as it needs).
    void setMaximumLines(int lines);
    int maximumLines() const { return maxLines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    // The least width a long text may ask for; shorter texts ask for their whole width.
    static constexpr int longTextLeast = 240;
    // Whether the text is cut now (one line, short of room).
    bool isCut() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Plain text this label lays out itself (not a picture, not rich or selectable text).
    bool ownsLayout() const;
    int wrappedHeight(int width) const;
    void applyColor();
    bool wrapsWhenNarrow = false;
    int maxLines = 0;

    AppTheme::TextStyle style;
    Tone toneValue = Tone::Normal;
    QColor own;
};

// One line that is cut with "…" only when it has no room, and then carries the whole
// text in its tooltip. It gives up width freely in layouts (its least width is 0).
class ElidedLabel : public Text
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, const AppTheme::TextStyle &style = AppTheme::body,
                         Tone tone = Tone::Normal, QWidget *parent = nullptr);

    // Hides QLabel::setText so the tooltip follows.
    void setText(const QString &text);
    bool isElided() const { return elided; }
    // What is painted now (its lines joined by "\n").
    QString shownText() const;
    // More than one: the text wraps onto at most that many lines where one line cannot hold
    // it (as tall as the lines it takes), the last cut with "…".
    void setMaxLines(int lines);
    int maxLines() const { return lineLimit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    // Also when its text changes: a label's own rule keeps the flag only for word wrap.
    bool hasHeightForWidth() const override { return lineLimit > 1 || Text::hasHeightForWidth(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The lines painted at a width of its contents.
    QStringList linesAt(int width) const;
    void updateElision();
    bool elided = false;
    int lineLimit = 1;
};

} // namespace Kit
