#pragma once

#include <QWidget>

#include <functional>

namespace Kit {

class Button;
class Text;

// What stands where a list or a page has nothing to show: an icon in a soft circle,
// a title, a line of text and, when given, one action.
class EmptyState : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyState(const QString &icon = QStringLiteral("inbox"), const QString &title = {},
                        const QString &text = {}, QWidget *parent = nullptr);
    // The one look of a failed read, wherever it stands (a page, a list, a section): the
    // cloud in the danger tone, the words as its title (setTitle) and a Retry button.
    static EmptyState *failure(std::function<void()> onRetry, QWidget *parent);

    void setIcon(const QString &icon, const QColor &color = {});
    void setTitle(const QString &title);
    void setText(const QString &text);
    QString title() const;
    QString text() const;
    // An empty label removes the action.
    void setAction(const QString &label, std::function<void()> onClick);
    Button *actionButton() const { return action; }
    Text *titleLabel() const { return titleText; }
    Text *textLabel() const { return bodyText; }

private:
    QWidget *iconCircle;
    QString iconName;
    Text *titleText;
    Text *bodyText;
    Button *action;
    std::function<void()> onAction;
};

} // namespace Kit
