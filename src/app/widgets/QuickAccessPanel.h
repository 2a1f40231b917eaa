#pragma once

class AppContext;

// The signed-in role's quick-access panel: a card that slides in from the left under the bar,
// listing the role's pages (from the roles table) and "LOG OUT". Despite its old name
// ("role switcher") it never switches the role.
namespace QuickAccessPanel {

void open(AppContext *ctx);

} // namespace QuickAccessPanel
