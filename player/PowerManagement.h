#pragma once

#include <windows.h>

// The system calls behind keeping the screen saver and power saving away;
// tests put a fake in their place.
class IPowerSystem
{
public:
    virtual ~IPowerSystem() = default;

    // SystemParametersInfo with a SPI_GET* action for a BOOL; false when it fails.
    virtual bool GetActive(UINT getAction, BOOL& active) = 0;
    // SystemParametersInfo with a SPI_SET* action, without a profile update.
    virtual void SetActive(UINT setAction, BOOL active) = 0;
    // SetThreadExecutionState; the previous state, 0 on failure.
    virtual EXECUTION_STATE SetExecutionState(EXECUTION_STATE state) = 0;
    // Vista and later keep the display awake through the execution state;
    // earlier systems through their power-off and low-power switches.
    virtual bool HasExecutionState() = 0;
};

// The real calls; the Vista test is the default-programs interface.
IPowerSystem& GetSystemPowerSystem();

// Switches the screen saver and power saving off while video plays and puts
// back exactly what was there before: a switch that was off before stays
// off, and nothing is touched unless it was suspended first.
class CPowerManagement
{
public:
    explicit CPowerManagement(IPowerSystem* pSystem = &GetSystemPowerSystem())
        : m_pSystem(pSystem)
    {
    }

    // Once until the next Restore: a second call keeps the first saved values.
    void Suspend();
    void Restore();
    bool IsSuspended() const { return m_bSuspended; }

    // Only while not suspended, so saved values go back where they came from.
    void SetSystem(IPowerSystem* pSystem);

private:
    // One SPI switch: saved when it could be read, and only then turned off.
    struct CSavedSwitch
    {
        UINT nGetAction;
        UINT nSetAction;
        bool bSaved = false;
        BOOL bWasActive = FALSE;
    };
    void SuspendSwitch(CSavedSwitch& saved);
    void RestoreSwitch(CSavedSwitch& saved);

    IPowerSystem* m_pSystem;
    bool m_bSuspended = false;
    bool m_bUsedExecutionState = false;
    EXECUTION_STATE m_previousExecutionState = 0;
    CSavedSwitch m_screenSaver = {SPI_GETSCREENSAVEACTIVE, SPI_SETSCREENSAVEACTIVE};
    CSavedSwitch m_powerOff = {SPI_GETPOWEROFFACTIVE, SPI_SETPOWEROFFACTIVE};
    CSavedSwitch m_lowPower = {SPI_GETLOWPOWERACTIVE, SPI_SETLOWPOWERACTIVE};
};
