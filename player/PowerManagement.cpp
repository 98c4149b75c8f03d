/*
 * Keeps the screen saver and power saving away through a replaceable set of system calls. Suspend
 * either raises the thread's execution state or turns the power-off and low-power switches off,
 * and it always turns the screen saver off. Restore puts back what Suspend saved. The way chosen
 * is remembered per Suspend, so Restore undoes that same way.
 */
#include "player/PowerManagement.h"

#include "core/Allgemein.h"

namespace
{

class CSystemPowerSystem : public IPowerSystem
{
public:
    bool GetActive(UINT getAction, BOOL& active) override
    {
        return ::SystemParametersInfoW(getAction, 0, &active, 0) != FALSE;
    }
    void SetActive(UINT setAction, BOOL active) override { ::SystemParametersInfoW(setAction, active, nullptr, 0); }
    EXECUTION_STATE SetExecutionState(EXECUTION_STATE state) override { return ::SetThreadExecutionState(state); }
    bool HasExecutionState() override { return CAllgemein::HasAssociationRegistration(); }
};

} // namespace

IPowerSystem& GetSystemPowerSystem()
{
    // Built on the first call and shared by every CPowerManagement made with the default argument.
    static CSystemPowerSystem system;
    return system;
}

void CPowerManagement::SetSystem(IPowerSystem* pSystem)
{
    // A null system is ignored, and while suspended the saved values must go back through the
    // system that read them.
    if (!m_bSuspended && pSystem)
        m_pSystem = pSystem;
}

void CPowerManagement::Suspend()
{
    if (m_bSuspended)
        return;
    m_bSuspended = true;
    SuspendSwitch(m_screenSaver);
    // Remembered so Restore takes this branch again, whatever HasExecutionState answers by then.
    m_bUsedExecutionState = m_pSystem->HasExecutionState();
    if (m_bUsedExecutionState)
    {
        m_previousExecutionState =
            m_pSystem->SetExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    }
    else
    {
        SuspendSwitch(m_powerOff);
        SuspendSwitch(m_lowPower);
    }
}

void CPowerManagement::Restore()
{
    if (!m_bSuspended)
        return;
    m_bSuspended = false;
    RestoreSwitch(m_screenSaver);
    if (m_bUsedExecutionState)
    {
        // Flags held continuously before come back; otherwise ES_CONTINUOUS
        // alone clears ours.
        const bool bHeldBefore = (m_previousExecutionState & ES_CONTINUOUS) != 0;
        m_pSystem->SetExecutionState(bHeldBefore ? m_previousExecutionState : ES_CONTINUOUS);
    }
    else
    {
        RestoreSwitch(m_powerOff);
        RestoreSwitch(m_lowPower);
    }
}

void CPowerManagement::SuspendSwitch(CSavedSwitch& saved)
{
    // A switch that cannot be read is neither turned off nor restored.
    saved.bSaved = m_pSystem->GetActive(saved.nGetAction, saved.bWasActive);
    if (saved.bSaved)
        m_pSystem->SetActive(saved.nSetAction, FALSE);
}

void CPowerManagement::RestoreSwitch(CSavedSwitch& saved)
{
    if (saved.bSaved)
        m_pSystem->SetActive(saved.nSetAction, saved.bWasActive ? TRUE : FALSE);
    saved.bSaved = false;
}
