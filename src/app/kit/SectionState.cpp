/*
 * Shows one part of a page in one of four looks: content, a loading spinner with optional words, a
 * failure, or an empty state. The constructor stacks the failure line, the loading view, the full
 * failure view and the empty view in one column; setContent() appends the content below them.
 * Every show call stores its words first and then calls present(), the only place that sets what
 * is visible, from the state, whether content shows, and the compact flag. setCompact() swaps the
 * spinner's size and makes a failure show as the line instead of the full view.
 */
#include "kit/SectionState.h"

#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/EmptyState.h"
#include "kit/Text.h"
#include "theme/AppTheme.h"
#include "toolkit/Spinner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Kit {

SectionState::SectionState(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sectionState"));
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The failure line shows over held content, or alone in compact mode; it has its own Retry.
    line = new QWidget(this);
    line->setObjectName(QStringLiteral("sectionFailedLine"));
    auto *lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->setSpacing(8);
    lineRow->addWidget(new Glyph(QStringLiteral("cloud_off"), QColor::fromRgba(AppTheme::danger), 18, line), 0,
                       Qt::AlignTop);
    lineText = Text::wrapped(QString(), AppTheme::smallBody, Tone::Error, line);
    lineRow->addWidget(lineText, 1);
    lineRetry = new Button(QStringLiteral("Retry"), Button::Variant::Text, line);
    lineRetry->setObjectName(QStringLiteral("sectionRetry"));
    lineRetry->setSize(Button::Size::Small);
    // Both Retry buttons, in the line and in the full failure view, emit the same
    // retryRequested().
    connect(lineRetry, &QPushButton::clicked, this, &SectionState::retryRequested);
    lineRow->addWidget(lineRetry, 0, Qt::AlignTop);
    column->addWidget(line);

    loadingView = new QWidget(this);
    loadingView->setObjectName(QStringLiteral("sectionLoading"));
    loadingColumn = new QVBoxLayout(loadingView);
    loadingColumn->setContentsMargins(24, 24, 24, 24);
    loadingColumn->setSpacing(10);
    spinner = new Spinner(QColor::fromRgba(AppTheme::primary), 28, 3, loadingView);
    spinner->setObjectName(QStringLiteral("sectionSpinner"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingText = Text::wrapped(QString(), AppTheme::smallBody, Tone::Muted, loadingView);
    loadingText->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(loadingText);
    column->addWidget(loadingView);

    failedView = EmptyState::failure([this] { emit retryRequested(); }, this);
    failedView->setObjectName(QStringLiteral("sectionFailed"));
    column->addWidget(failedView);

    emptyView = new EmptyState(QStringLiteral("inbox"), QString(), QString(), this);
    emptyView->setObjectName(QStringLiteral("sectionEmpty"));
    column->addWidget(emptyView);

    // Starts as Content with the content visible, so content set afterwards shows at once.
    present(State::Content, true);
}

void SectionState::setCompact(bool small)
{
    if (small == compact)
        return;
    compact = small;
    // Size and stroke are constructor arguments, so the spinner is rebuilt; inserting at index 0
    // keeps it above the words.
    delete spinner;
    spinner = compact ? new Spinner(QColor::fromRgba(AppTheme::primary), 20, 2.5, loadingView)
                      : new Spinner(QColor::fromRgba(AppTheme::primary), 28, 3, loadingView);
    spinner->setObjectName(QStringLiteral("sectionSpinner"));
    loadingColumn->insertWidget(0, spinner, 0, compact ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter);
    loadingColumn->setContentsMargins(compact ? QMargins() : QMargins(24, 24, 24, 24));
    loadingText->setAlignment(compact ? Qt::AlignLeft : Qt::AlignCenter);
    // Presents the current state again, so a failure moves between the full view and the line
    // under the new mode.
    present(current, contentShown);
}

void SectionState::setContent(QWidget *content)
{
    // Setting the same widget again does nothing; any earlier content is deleted on the next event
    // loop pass.
    if (shown == content)
        return;
    if (shown)
        shown->deleteLater();
    shown = content;
    if (!content)
        return;
    content->setParent(this);
    column->addWidget(content, 1);
    // Takes the current content visibility, so content set while loading or failed stays hidden.
    content->setVisible(contentShown);
}

void SectionState::present(State state, bool contentVisible)
{
    current = state;
    contentShown = contentVisible;
    // Failed with content hidden: the full view shows when not compact (e.g. showFailed), the line
    // when compact; failed over content always gives the line.
    line->setVisible(state == State::Failed && (contentVisible || compact));
    loadingView->setVisible(state == State::Loading);
    failedView->setVisible(state == State::Failed && !contentVisible && !compact);
    emptyView->setVisible(state == State::Empty);
    if (shown)
        shown->setVisible(contentVisible);
    // The widget is as tall as what it shows, so its layout must measure it again.
    updateGeometry();
}

void SectionState::showContent() { present(State::Content, true); }

void SectionState::showLoading(const QString &words)
{
    loadingText->setText(words);
    // Empty words hide the text, leaving the spinner alone.
    loadingText->setVisible(!words.isEmpty());
    present(State::Loading, false);
}

void SectionState::showFailed(const QString &words)
{
    // Both failure views get the words, since present() may show either one and failureMessage()
    // reads the full view.
    lineText->setText(words);
    failedView->setTitle(words);
    present(State::Failed, false);
}

void SectionState::showFailedOverContent(const QString &words)
{
    lineText->setText(words);
    failedView->setTitle(words);
    present(State::Failed, true);
}

void SectionState::showEmpty(const QString &icon, const QString &title, const QString &text)
{
    emptyView->setIcon(icon);
    emptyView->setTitle(title);
    emptyView->setText(text);
    present(State::Empty, false);
}

void SectionState::setState(State state, const QString &words)
{
    switch (state) {
    case State::Content: showContent(); break;
    case State::Loading: showLoading(words); break;
    case State::Failed: showFailed(words); break;
    case State::Empty:
        // Only the title changes here; the icon and text from an earlier showEmpty() stay.
        emptyView->setTitle(words);
        present(State::Empty, false);
        break;
    }
}

QString SectionState::failureMessage() const { return current == State::Failed ? failedView->title() : QString(); }

} // namespace Kit
