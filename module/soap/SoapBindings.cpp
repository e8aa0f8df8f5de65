#include "SoapBindings.h"
#include "ScopeExit.h"

#include "ATMWebSvr.h"
#include "InvoiceCareServices1.h"
#include "SoapSettings.h"
#include "TInvokableClassRegistry.h"
#include "TRemotableClassRegistry.h"
#include "VisiLog_Rotas_PRO_WS.h"
#include "WSCTe.h"
#include "WSCargas.h"
#include "WSIntegracaoRavex.h"
#include "WSMDFe.h"
#include "WSNFe.h"
#include "WSIntegracaoSafeTrace.h"
#include "WS_CEP.h"
#include "WS_MDE.h"
#include "WS_PamCard.h"

namespace {

int loads = 0;

void clearRegistries()
{
    InvRegistry().Clear();
    RemClassRegistry().Clear();
}

// The cargo-management units each register the shared data-contract types they use;
// a type two of them use is registered again with the same data, which the registry keeps once.
void registerUnits(const TSoapSettings &settings)
{
    WSCargas::Register(settings);
    WSCTe::Register(settings);
    WSNFe::Register(settings);
    WSMDFe::Register(settings);
    WSIntegracaoRavex::Register(settings);
    WS_CEP::Register(settings);
    WS_MDE::Register(settings);
    WS_PamCard::Register(settings);
    InvoiceCareServices1::Register(settings);
    WSIntegracaoSafeTrace::Register(settings);
    ATMWebSvr::Register(settings);
    VisiLog_Rotas_PRO_WS::Register(settings);
}

} // namespace

void RegisterSoapBindings()
{
    if (loads++ > 0)
        return;
    ScopeExit desfaz([] {
        loads = 0;
        clearRegistries(); // a half-made registration is no registration
    });
    registerUnits(TSoapSettings::FromEnvironment());
    desfaz.Dismiss();
}

void UnregisterSoapBindings()
{
    if (loads == 0 || --loads > 0)
        return;
    clearRegistries();
}
