#pragma once
// Every family store of one clinic state, each created the first time it is asked for and
// deleted with the registry. A new store needs no edit here: it derives from Store and takes
// (ClinicProvider *, QObject *parent).

#include "providers/Store.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <type_traits>

class ClinicProvider;

class StoreRegistry : public QObject
{
    Q_OBJECT
public:
    explicit StoreRegistry(ClinicProvider *clinic, QObject *parent = nullptr) : QObject(parent), provider(clinic) {}

    template <class S>
    S *get()
    {
        static_assert(std::is_base_of_v<Store, S>, "a store derives from Store");
        const QByteArray key = S::staticMetaObject.className();
        if (Store *held = stores.value(key))
            return static_cast<S *>(held);
        auto *created = new S(provider, this);
        stores.insert(key, created);
        return created;
    }

private:
    ClinicProvider *provider = nullptr; // outlives the registry
    QHash<QByteArray, Store *> stores;
};
