#pragma once

// The grid suite's deferred start and its finalisation, which must run before the
// library that uses it is unloaded.
namespace GridSuite {
void dxInitialize();
void dxFinalize();
bool Initialized();
} // namespace GridSuite
