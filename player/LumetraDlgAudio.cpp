#include "player/LumetraDlg.h"

#include "core/Settings.h"
#include "engines/Media.h"
#include "engines/VolumeUnits.h"
#include "player/controls/ImageButton.h"
#include "resources/resource.h"

// The setting "Volume" is the one volume: every command changes it and then
// brings the displays and the engine in line. None needs open media; the
// next media opens at the volume set meanwhile.

void CLumetraDlg::ApplyVolume()
{
    const int nVolume = m_pSettings->m_nVolume;
    m_VolumeSlider.SetPos(VolumeToPercent(nVolume));
    const bool bMuted = nVolume == kVolumeSilent;
    CheckMenuItemBoth(bMuted ? MF_CHECKED : MF_UNCHECKED, IDM_AUDIO_STUMM);
    EnableMenuItemBoth(bMuted ? MF_GRAYED : MF_ENABLED, IDM_AUDIO_LEISER);
    EnableMenuItemBoth(nVolume < kVolumeFull ? MF_ENABLED : MF_GRAYED, IDM_AUDIO_LAUTER);
    if (m_pMuteButton)
    {
        // The picture shows the state, the tip what a click does.
        m_pMuteButton->SetImage(m_ToolBarButtons.GetImage(bMuted ? L"Mute" : L"NoMute"));
        m_pMuteButton->SetToolTipText(m_ToolBarButtons.GetText(bMuted ? L"NoMute" : L"Mute"));
    }
    if (m_pMedia)
        m_pMedia->SetVolume(nVolume);
}

namespace
{
VolumeState CurrentVolume(const CSettings& settings, int nVolumeBeforeMute)
{
    return {settings.m_nVolume, nVolumeBeforeMute};
}
} // namespace

void CLumetraDlg::OnAudioLeiser()
{
    const VolumeState state = QuieterVolume(CurrentVolume(*m_pSettings, m_nVolumeBeforeMute), m_bCtrlDown);
    m_pSettings->m_nVolume = state.nVolume;
    m_nVolumeBeforeMute = state.nVolumeBeforeMute;
    ApplyVolume();
}

void CLumetraDlg::OnAudioLauter()
{
    m_pSettings->m_nVolume = LouderVolume(CurrentVolume(*m_pSettings, m_nVolumeBeforeMute), m_bCtrlDown).nVolume;
    ApplyVolume();
}

void CLumetraDlg::OnAudioStumm()
{
    const VolumeState state = ToggleMuteVolume(CurrentVolume(*m_pSettings, m_nVolumeBeforeMute));
    m_pSettings->m_nVolume = state.nVolume;
    m_nVolumeBeforeMute = state.nVolumeBeforeMute;
    ApplyVolume();
}

// The dialog previews on the engine and stores "Volume" and "Balance" on OK.
void CLumetraDlg::OnAudioSettings()
{
    if (RunModalDialog([&] { return m_AudioSettingsDlg.DoModal(m_pMedia, m_pSettings, m_pLanguage); }) == IDOK)
        ApplyVolume();
}

// No engine takes a separate audio file: the item, which opening enables for
// media with video, does nothing.
void CLumetraDlg::OnAudioAudiotrackoeffnen()
{
}

void CLumetraDlg::AttachAudioTrack(CString /*strPath*/)
{
}
