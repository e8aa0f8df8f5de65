/*
 * A single flag records whether dxInitialize ran more recently than dxFinalize.
 */
#include "GridSuite.h"

namespace {
bool initialized = false;
}

namespace GridSuite {
void dxInitialize() { initialized = true; }
void dxFinalize() { initialized = false; }
bool Initialized() { return initialized; }
} // namespace GridSuite
