#pragma once

#include <QString>

#include <optional>

class QWidget;

// What a page asks of its bar. The fields of the top bar come first, as the top bar reads
// them; kind picks another bar or none.
struct PageBarOptions
{
    enum class Kind {
        Top,   // the top bar: back arrow, title or branch picker, role chip, bell
        Plain, // a white bar with a back arrow and the title (the master screens)
        None,  // no bar: a body embedded in the main layout
    };

    QString title;                // Top: empty puts the branch picker in its place
    std::optional<bool> showBack; // absent: shown whenever the navigator can pop
    bool hideBell = false;
    bool showMenu = false;        // with a title: the menu icon before it opens the panel
    Kind kind = Kind::Top;

    static PageBarOptions top(const QString &title = {}, std::optional<bool> showBack = {}, bool hideBell = false,
                              bool showMenu = false)
    {
        return {title, showBack, hideBell, showMenu, Kind::Top};
    }
    static PageBarOptions plain(const QString &title) { return {title, true, true, false, Kind::Plain}; }
    static PageBarOptions none() { return {{}, {}, false, false, Kind::None}; }
};
