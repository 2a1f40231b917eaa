/*
 * Connects a store to the clinic provider's sign-out and branch-change signals, and empties its
 * registered remotes at sign-out.
 */
#include "providers/Store.h"

#include "providers/ClinicProvider.h"

Store::Store(ClinicProvider *clinic, QObject *parent) : QObject(parent), provider(clinic)
{
    if (!clinic)
        return;
    connect(clinic, &ClinicProvider::signedOut, this, &Store::dropAfterSignOut);
    connect(clinic, &ClinicProvider::activeBranchChanged, this, [this] { onActiveBranchChanged(); });
}

ClinicProvider *Store::clinic() const
{
    return provider.data();
}

void Store::dropAfterSignOut()
{
    bool held = false;
    for (const auto &drop : signOutDrops)
        held = drop() || held;
    onSignedOut();
    if (held)
        notify();
}
