#include "providers/Store.h"

#include "providers/ClinicProvider.h"

Store::Store(ClinicProvider *clinic, QObject *parent) : QObject(parent), provider(clinic) {}

ClinicProvider *Store::clinic() const
{
    return provider.data();
}
