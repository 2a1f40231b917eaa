#pragma once

#include <QString>

// Paths the test programs are given by CTest.
namespace TestEnv {
QString binDir();
QString sourceDir();
}
