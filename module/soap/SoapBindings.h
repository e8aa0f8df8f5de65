#pragma once

// Registration of every SOAP binding unit with the run-time's registries.
//
// RegisterSoapBindings runs the units' registrations in unit order, once per
// load: a second call before UnregisterSoapBindings only counts. The namespace
// settings are read from the environment at that moment (see README.md).
// UnregisterSoapBindings undoes the matching call; the last one empties both
// registries, so the module can be loaded again.
void RegisterSoapBindings();
void UnregisterSoapBindings();
