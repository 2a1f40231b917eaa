#pragma once
// Precompiled once for the test programs: the Qt headers nearly every test includes.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtNetwork>
#include <QtTest>
#include <QCoroTask>
#include <memory>
#include <optional>
