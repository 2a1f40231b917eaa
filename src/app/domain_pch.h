#pragma once
// Precompiled for the AppDomain library: Qt Core and Network only, never Gui or Widgets.
#include <QtCore>
#include <QtNetwork>
#include <QCoroTask>
#include <memory>
#include <optional>
