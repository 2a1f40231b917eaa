#pragma once

#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/Tone.h"
#include "theme/AppTheme.h"

#include <QAbstractTableModel>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <concepts>
#include <functional>
#include <optional>

#include <QAbstractItemView>

namespace Kit {

class EmptyState;

// A button painted in a row or a card. Rows report presses as actionClicked(row, key).
struct RowAction
{
    QString key;
    QString label;
    Button::Variant variant = Button::Variant::Filled;
    Button::ButtonTone tone = Button::ButtonTone::Primary;
    QString icon;
    bool enabled = true;
    QString tooltip; // shown over the button (an icon-only button says what it does)
    QColor color;    // text, icon and outline in place of the tone's colour
    QColor fill;     // a tint behind an outlined or text button
    int width = 0;   // fixed width on a card; 0: as wide as its label
    bool operator==(const RowAction &) const = default;
};

// One line of a card, or of a table cell under its text.
struct CardLine
{
    QString text;
    AppTheme::TextStyle style = AppTheme::label;
    Tone tone = Tone::Normal;
    QColor color;
    int maxLines = 1; // more wraps, and cuts the last line with "…"
    QString icon;     // a small Material icon before the text
    QString trailing; // a short muted text at the right end of the line (a card's time)
    QColor iconColor; // invalid: muted
    bool operator==(const CardLine &) const = default;
};

// What one table cell shows: a text (with a smaller second line), or a pill, or buttons
// (under a line of text when the cell has one). With lines, the text (or the pill) and the
// lines stand one under another, centred in the row; a cut line shows whole in the tooltip.
struct Cell
{
    QString text;
    QString secondary;
    AppTheme::TextStyle style = AppTheme::label;
    Tone tone = Tone::Normal;
    QColor color; // wins over the tone
    bool underline = false; // the text, as a link is
    QString icon; // a Material icon before the text
    QColor iconColor;
    QString avatar; // a letter in a tinted circle before the text, in iconColor (the brand's when unset)
    std::optional<PillFace> pill;
    QList<RowAction> actions;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QList<CardLine> lines;

    static Cell plain(const QString &text, const AppTheme::TextStyle &style = AppTheme::label, Tone tone = Tone::Normal)
    {
        Cell c;
        c.text = text;
        c.style = style;
        c.tone = tone;
        return c;
    }
    static Cell ofPill(const PillFace &pill)
    {
        Cell c;
        c.text = pill.text;
        c.pill = pill;
        return c;
    }
    bool operator==(const Cell &) const = default;
};

// A caption over a figure in a disc or a rounded box at a card's left (a token).
struct CardToken
{
    QString caption;
    QString figure;
    QColor captionColor;
    QColor figureColor;
    QColor fill;
    QColor fillEnd; // valid: the fill runs from fill (top left) to fillEnd (bottom right)
    QColor border;  // invalid: none
    bool round = false;
    bool operator==(const CardToken &) const = default;
};

// A short icon and text of a card's info row; the items flow onto further lines.
struct CardInfo
{
    QString icon;
    QString text;
    bool operator==(const CardInfo &) const = default;
};

// What one card of a card list shows, top to bottom: an optional pill row (pill at the left,
// trailing text at the right), the lines (the first is the title; sidePill stands at its
// right), a grey footer strip, and a row of buttons across the card (or, with
// actionsBeside, at its right end). An icon, initials, a date box or a token in a tinted
// shape leads; the info items follow the lines; an aside (lines over a pill) may stand
// between the text and the buttons beside; an unread dot or a chevron may stand at the right.
struct CardFace
{
    QString icon;
    QColor iconColor;
    QColor iconBackground; // invalid: the icon colour, faint
    QString avatarText;    // in the circle instead of the icon (a patient's initials)
    QStringList dateBox;   // lines in a rounded box instead of the icon (day over month)
    std::optional<CardToken> token; // instead of the icon
    bool actionsBeside = false;
    bool actionsDivider = false; // a thin upright line before the buttons beside
    bool chevron = false;
    QString chevronIcon = QStringLiteral("chevron_right");
    std::optional<PillFace> topPill;
    QString trailing;
    QList<CardLine> lines;
    std::optional<PillFace> sidePill;
    QList<CardInfo> info;
    QList<CardLine> asideLines;
    std::optional<PillFace> asidePill;
    QString footerIcon;
    QString footer;
    QList<RowAction> actions;
    QColor background = Qt::white;
    QColor border = QColor::fromRgba(AppTheme::border);
    qreal borderWidth = 1;
    int radius = 12;
    QColor dot; // invalid: none
    bool operator==(const CardFace &) const = default;
};

template<typename T>
struct Column
{
    QString title;
    int width = 0;   // fixed width; 0 with stretch 0 takes the header's size
    int stretch = 0; // shares the room left; wins over width (which is then its least)
    std::function<Cell(const T &)> cell;
    // Pixels a fixed column gives up when the table is a little short of room; shorter
    // still, every column takes its full width and the table scrolls sideways.
    int give = 0;
    // Where the column's title sits in the header (centred over centred cells).
    Qt::Alignment headerAlign = Qt::AlignLeft | Qt::AlignVCenter;
};

// The type-free half of RowModel: what the list's view and painter read.
class RowModelBase : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role { CellRole = Qt::UserRole + 1, CardRole, KeyRole, BusyRole };

    using QAbstractTableModel::QAbstractTableModel;

    virtual QString keyAt(int row) const = 0;
    virtual bool hasCards() const = 0;
    virtual int columnWidth(int column) const = 0;
    virtual int columnStretch(int column) const = 0;
    virtual int columnGive(int column) const = 0;
    // -1 when no row has that key.
    int rowOf(const QString &key) const { return keyRows.value(key, -1); }

    void setBusy(const QString &key, bool busy);
    bool isBusy(const QString &key) const { return busyKeys.contains(key); }

    // While rowsRefreshed() is emitted: the rows whose item is not the one they had (every row,
    // for items that cannot be compared), in order, and whether such a row shows as it did.
    const QList<int> &refreshedRows() const { return refreshed; }
    virtual bool rowShownAsBefore(int row) const = 0;
    // Repaints rows first..last (dataChanged).
    void noteRowsChanged(int first, int last);

signals:
    // Rows replaced while keeping the same keys in the same order (no reset). The list repaints
    // and measures again only the rows that show otherwise.
    void rowsRefreshed();

protected:
    void indexKeys();
    QHash<QString, int> keyRows;
    QSet<QString> busyKeys;
    QList<int> refreshed;
};

// A model over a QList<T> whose columns (or card) are lambdas. The key names a row across
// updates: selection, busy state and scroll position follow it.
//   auto *model = new Kit::RowModel<AppointmentPtr>([](const AppointmentPtr &a) { return a->id; }, list);
//   model->setColumns({{"TOKEN", 70, 0, [](const AppointmentPtr &a) { return Kit::Cell::plain(a->tokenNumber); }},
//                      {"PATIENT NAME", 0, 1, ...}});
//   list->setModel(model);
//   model->setRows(provider->appointments);
template<typename T>
class RowModel : public RowModelBase
{
public:
    using KeyFn = std::function<QString(const T &)>;

    explicit RowModel(KeyFn key, QObject *parent = nullptr) : RowModelBase(parent), keyFn(std::move(key)) {}

    void setColumns(QList<Column<T>> cols)
    {
        beginResetModel();
        columns = std::move(cols);
        endResetModel();
    }
    void setCard(std::function<CardFace(const T &)> card)
    {
        beginResetModel();
        cardFn = std::move(card);
        endResetModel();
    }

    // Replaces the data. With the same keys in the same order the rows whose item changed and
    // that show otherwise are repainted (an item the same as before, by ==, is not looked at);
    // otherwise the model resets and the list restores selection and scroll by key.
    void setRows(QList<T> rows)
    {
        bool sameKeys = rows.size() == items.size();
        for (int i = 0; sameKeys && i < rows.size(); ++i)
            sameKeys = sameItem(rows.at(i), items.at(i)) || keyFn(rows.at(i)) == keyFn(items.at(i));
        if (sameKeys) {
            previous = std::exchange(items, std::move(rows));
            refreshed.clear();
            for (int i = 0; i < items.size(); ++i)
                if (!sameItem(previous.at(i), items.at(i)))
                    refreshed.append(i);
            emit rowsRefreshed();
            refreshed.clear();
            previous = {};
            return;
        }
        beginResetModel();
        items = std::move(rows);
        indexKeys();
        endResetModel();
    }
    const QList<T> &rows() const { return items; }
    const T &at(int row) const { return items.at(row); }
    int size() const { return int(items.size()); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(items.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : (cardFn ? 1 : int(columns.size()));
    }
    QString keyAt(int row) const override { return row >= 0 && row < items.size() ? keyFn(items.at(row)) : QString(); }
    bool rowShownAsBefore(int row) const override
    {
        if (row < 0 || row >= previous.size() || row >= items.size())
            return false;
        if (cardFn)
            return cardFn(previous.at(row)) == cardFn(items.at(row));
        for (int c = 0; c < columns.size(); ++c)
            if (!(cellAt(previous.at(row), c) == cellAt(items.at(row), c)))
                return false;
        return true;
    }
    bool hasCards() const override { return bool(cardFn); }
    int columnWidth(int c) const override { return c >= 0 && c < columns.size() ? columns.at(c).width : 0; }
    int columnStretch(int c) const override { return c >= 0 && c < columns.size() ? columns.at(c).stretch : 0; }
    int columnGive(int c) const override { return c >= 0 && c < columns.size() ? columns.at(c).give : 0; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= items.size())
            return {};
        const T &item = items.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            if (cardFn) {
                const CardFace face = cardFn(item);
                return face.lines.isEmpty() ? QString() : face.lines.first().text;
            }
            return cellAt(item, index.column()).text;
        case CellRole: return QVariant::fromValue(cellAt(item, index.column()));
        case CardRole: return cardFn ? QVariant::fromValue(cardFn(item)) : QVariant();
        case KeyRole: return keyFn(item);
        case BusyRole: return busyKeys.contains(keyFn(item));
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return columns.at(section).title;
        if (role == Qt::TextAlignmentRole)
            return QVariant(int(columns.at(section).headerAlign));
        return {};
    }

private:
    static bool sameItem(const T &a, const T &b)
    {
        if constexpr (std::equality_comparable<T>)
            return a == b;
        else
            return false;
    }
    Cell cellAt(const T &item, int column) const
    {
        if (column < 0 || column >= columns.size() || !columns.at(column).cell)
            return {};
        return columns.at(column).cell(item);
    }
    KeyFn keyFn;
    QList<Column<T>> columns;
    std::function<CardFace(const T &)> cardFn;
    QList<T> items;
    QList<T> previous; // while rowsRefreshed() is emitted
};

namespace RowListDetail {
class Delegate;
class TableView;
class CardView;
} // namespace RowListDetail

// The one list of the kit: model/view, painted rows (no widget per row), as a table with a
// header or as a list of cards. Hover, selection, keyboard navigation (arrows, Enter
// activates, Space presses the row's first button), painted buttons per row with a busy
// state, and an empty and a failed state in place of the rows.
class RowList : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Table, Cards };

    explicit RowList(Mode mode = Mode::Table, QWidget *parent = nullptr);
    ~RowList() override;

    // The model is reparented to the list unless it has a parent.
    void setModel(RowModelBase *model);
    RowModelBase *model() const { return rowModel; }
    QAbstractItemView *view() const;
    Mode mode() const { return listMode; }

    void setRowHeight(int px); // table rows (48 by default)
    void setCardSpacing(int px); // space between cards (10 by default)
    void setHeaderVisible(bool visible);
    void setSelectable(bool selectable);
    // The list is as tall as its rows, up to px, and scrolls inside; 0 fills what it is given.
    void setMaxVisibleHeight(int px);

    EmptyState *emptyState() const { return emptyView; }
    void setEmptyState(const QString &icon, const QString &title, const QString &text = {});
    // A failed read: the message and a Retry button in place of the rows, until the next
    // setRows() or clearFailed().
    void setFailed(const QString &message);
    void clearFailed();
    bool isFailed() const { return failed; }
    EmptyState *failedState() const { return failedView; }

    QString selectedKey() const;
    int selectedRow() const;
    void selectKey(const QString &key);

    void setRowBusy(const QString &key, bool busy);
    bool isRowBusy(const QString &key) const;
    // Marks the row busy, runs action and clears the mark when its task ends: one press,
    // one write, per row.
    void runBusy(const QString &key, std::function<QCoro::Task<>()> action);

    // Where a row and one of its buttons are painted, in the view's viewport coordinates
    // (empty when not shown).
    QRect rowRect(int row) const;
    QRect actionRect(int row, const QString &actionKey) const;

    // Presses a row's button as a click does: nothing while the row is busy or the button
    // is disabled.
    void pressAction(int row, const QString &actionKey);

    // The lines a cell paints now, as wrapped and cut (empty when not shown), and the tooltip
    // at a point of the view's viewport: a button's words, or the whole text of a cut line.
    QStringList cellLines(int row, int column) const;
    // The texts a card paints now, as cut: its lines, info items and aside, in that order.
    QStringList cardTexts(int row) const;
    QString toolTipAt(const QPoint &pos) const;
    // The width a table cell needs to paint everything it holds uncut (its padding included);
    // row -1: the column's title in the header.
    int cellWants(int row, int column) const;
    // The width each column needs for its title and its first rows (contentRows) uncut.
    QList<int> columnWants() const;
    static constexpr int contentRows = 50;
    // In a table that scrolls sideways, a column grows to show its cells whole up to this
    // width; a longer text is cut there.
    static constexpr int scrollingCellMost = 320;

    // The width a table of fixed columns (total wide, able to give up give) is laid out
    // at in available: its own width when there is room, available when a little short,
    // else its own width again (it scrolls).
    static int fittedWidth(int total, int give, int available);
    // The width the table's columns take now.
    int tableWidth() const;
    int maxVisibleHeight() const { return maxVisible; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void actionClicked(int row, const QString &actionKey);
    // Double click or Enter on a row.
    void activated(int row);
    // A single click on a row, outside its buttons.
    void clicked(int row);
    void selectionChanged(const QString &key);
    void retryRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shareStretch();
    static QCoro::Task<> runRowBusy(QPointer<RowList> self, QString key, std::function<QCoro::Task<>()> action);
    void syncState();
    void noteSelection();
    void placeStates();
    void applyColumns();
    void fitColumns();
    void fitToContents();
    int contentHeight() const;
    void takeRefreshedRows();

    Mode listMode;
    QAbstractItemView *itemView = nullptr;
    RowListDetail::Delegate *delegate = nullptr;
    QPointer<RowModelBase> rowModel;
    EmptyState *emptyView = nullptr;
    EmptyState *failedView = nullptr;
    bool failed = false;
    int maxVisible = 0;
    int rowHeight = 48;
    QString savedKey;
    QString lastSelected;
    int savedScroll = 0;
    bool sharing = false; // the viewport's resizes are watched
    mutable QList<int> wants; // columnWants(), until the rows change
};

} // namespace Kit

Q_DECLARE_METATYPE(Kit::Cell)
Q_DECLARE_METATYPE(Kit::CardFace)
