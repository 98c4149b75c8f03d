/*
 * Shows the general settings on a page and writes every one of them back to the settings object
 * whenever any control changes. OnInitDialog copies the settings into the page's members and fills
 * the three combo boxes, whose entry positions are the stored indices. OnSettingChanged reads all
 * controls and sets m_bGeneralChanged. The folder button runs the replaceable m_pfnBrowseForFolder
 * and then goes through OnSettingChanged like any other change.
 */
#include "settings/SettingsPages.h"

#include "core/Allgemein.h"
#include "core/Settings.h"
#include "platform/framework/DataExchange.h"
#include "resources/resource.h"

namespace
{

// By "ProcessPriority" index.
const wchar_t* const kPriorityKeys[] = {L"IDLE", L"NORMAL", L"HIGH", L"REALTIME", L"ABOVE_NORMAL", L"BELOW_NORMAL"};
// By "ToolBarPos" index.
const wchar_t* const kToolBarPosKeys[] = {L"TOP", L"BOTTOM"};
const wchar_t* const kScreenshotTypes[] = {L"jpg", L"bmp"};

// Written when no priority entry is selected; index 1 is "NORMAL" in kPriorityKeys.
const int kNormalPriority = 1;
const int kToolBarTop = 0;

} // namespace

BEGIN_MESSAGE_TABLE(CSettingsGeneral, CSettingsPage)
    MSG_BN_CLICKED(IDC_GENERAL_INSTANCE, &CSettingsGeneral::OnSettingChanged)
    MSG_BN_CLICKED(IDC_GENERAL_POWER, &CSettingsGeneral::OnSettingChanged)
    MSG_BN_CLICKED(IDC_GENERAL_KEEP_WINDOW_SIZE, &CSettingsGeneral::OnSettingChanged)
    MSG_BN_CLICKED(IDC_GENERAL_KEEP_WINDOW_POS, &CSettingsGeneral::OnSettingChanged)
    MSG_BN_CLICKED(IDC_GENERAL_CENTER_WINDOW, &CSettingsGeneral::OnSettingChanged)
    MSG_CONTROL(CBN_SELCHANGE, IDC_PROCESSPRIORITY, &CSettingsGeneral::OnSettingChanged)
    MSG_CONTROL(CBN_SELCHANGE, IDC_GENERAL_SNAPSHOTFILETYPE, &CSettingsGeneral::OnSettingChanged)
    MSG_CONTROL(CBN_SELCHANGE, IDC_TOOLBARPOS, &CSettingsGeneral::OnSettingChanged)
    MSG_BN_CLICKED(IDC_GENERAL_SELECTDIR, &CSettingsGeneral::OnBnClickedGeneralSelectdir)
END_MESSAGE_TABLE()

CSettingsGeneral::CSettingsGeneral(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent)
    : CSettingsPage(IDD_SETTINGS_GENERAL, pLanguage, pSettings, pParent),
      m_hFolderIcon(CAllgemein::GetFolderIcon())
{
}

CSettingsGeneral::~CSettingsGeneral()
{
    // The folder icon belongs to this page; a null handle means none was loaded.
    if (m_hFolderIcon)
        ::DestroyIcon(m_hFolderIcon);
}

void CSettingsGeneral::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_TOOLBARPOS, m_cmbToolBarPos);
    DDX_Control(pDX, IDC_GENERAL_SELECTDIR, m_btnSelectDir);
    DDX_Control(pDX, IDC_PROCESSPRIORITY, m_cmbProcessPriority);
    DDX_Control(pDX, IDC_GENERAL_SNAPSHOTFILETYPE, m_cmbScreenshotFileType);
    DDX_Check(pDX, IDC_GENERAL_INSTANCE, m_bSingleInstance);
    DDX_Check(pDX, IDC_GENERAL_POWER, m_bDeactivatePower);
    DDX_Text(pDX, IDC_GENERAL_SNAPSHOTDIR, m_strScreenshotDir);
    DDX_Check(pDX, IDC_GENERAL_KEEP_WINDOW_SIZE, m_bKeepWindowSize);
    DDX_Check(pDX, IDC_GENERAL_KEEP_WINDOW_POS, m_bKeepWindowPos);
    DDX_Check(pDX, IDC_GENERAL_CENTER_WINDOW, m_bCenterWindow);
}

BOOL CSettingsGeneral::OnInitDialog()
{
    // Bools become 0 or 1 because DDX_Check exchanges int tick states.
    m_bSingleInstance = m_pSettings->m_bSingleInstanceMode ? 1 : 0;
    m_bDeactivatePower = m_pSettings->m_bDeactivatePowerManagement ? 1 : 0;
    m_strScreenshotDir = m_pSettings->m_strScreenshotDirectory;
    m_bKeepWindowSize = m_pSettings->m_bKeepWindowSize ? 1 : 0;
    m_bKeepWindowPos = m_pSettings->m_bKeepWindowPos ? 1 : 0;
    m_bCenterWindow = m_pSettings->m_bCenterWindow ? 1 : 0;
    CSettingsPage::OnInitDialog();
    TranslatePage(L"IDD_SETTINGS_GENERAL");

    for (const wchar_t* pszType : kScreenshotTypes)
        m_cmbScreenshotFileType.AddString(pszType);
    // A stored type with no match, such as "png", gives CB_ERR, and the first entry, "jpg", is
    // shown.
    const int nType = m_cmbScreenshotFileType.FindString(-1, m_pSettings->m_strScreenshotFileType);
    m_cmbScreenshotFileType.SetCurSel(nType == CB_ERR ? 0 : nType);

    // A stored index outside the entries shows no selection.
    for (const wchar_t* pszKey : kPriorityKeys)
        m_cmbProcessPriority.AddString(m_pLanguage ? m_pLanguage->Code(pszKey) : CString());
    // Without language tables each entry is empty, but all six are still added, so a stored index
    // keeps selecting by position.
    m_cmbProcessPriority.SetCurSel(m_pSettings->m_nProcessPriority);

    for (const wchar_t* pszKey : kToolBarPosKeys)
        m_cmbToolBarPos.AddString(m_pLanguage ? m_pLanguage->Code(pszKey) : CString());
    // The tool bar follows the same rule: 0 and 1 select top and bottom, and any other value shows
    // no selection.
    m_cmbToolBarPos.SetCurSel(m_pSettings->m_nToolBarPos);

    m_btnSelectDir.SetIcon(m_hFolderIcon);
    LeavePlacingToDialog();
    return TRUE;
}

// Every value of the page is written, whichever control changed.
void CSettingsGeneral::OnSettingChanged()
{
    // Reads every control into the members first, so the values written below are what the
    // controls show now.
    UpdateData(TRUE);
    const int nPriority = m_cmbProcessPriority.GetCurSel();
    const int nToolBarPos = m_cmbToolBarPos.GetCurSel();
    // Empty when no entry is selected.
    const CString strFileType = m_cmbScreenshotFileType.GetLBText(m_cmbScreenshotFileType.GetCurSel());

    m_pSettings->m_bSingleInstanceMode = m_bSingleInstance;
    m_pSettings->m_bDeactivatePowerManagement = m_bDeactivatePower;
    m_pSettings->m_strScreenshotDirectory = m_strScreenshotDir;
    m_pSettings->m_strScreenshotFileType = strFileType;
    // Example: a stored priority of 7 showed no selection, so ticking any box here writes 1,
    // "NORMAL".
    m_pSettings->m_nProcessPriority = nPriority == CB_ERR ? kNormalPriority : nPriority;
    m_pSettings->m_nToolBarPos = nToolBarPos == CB_ERR ? kToolBarTop : nToolBarPos;
    m_pSettings->m_bKeepWindowSize = m_bKeepWindowSize;
    m_pSettings->m_bKeepWindowPos = m_bKeepWindowPos;
    m_pSettings->m_bCenterWindow = m_bCenterWindow;
    // Set on every call, even when no value differs from before.
    m_pSettings->m_bGeneralChanged = 1;
}

void CSettingsGeneral::OnBnClickedGeneralSelectdir()
{
    // A null browser makes the button do nothing.
    if (!m_pfnBrowseForFolder)
        return;
    CString strPath;
    const CString strTitle = m_pLanguage ? m_pLanguage->Code(L"SELECTSCREENSHOTDIR") : CString();
    // A false return, as from a cancelled browse, leaves everything as it was.
    if (!m_pfnBrowseForFolder(m_hWnd, strTitle, strPath))
        return;
    // Letter case counts: the same folder in another case is stored.
    if (strPath == m_strScreenshotDir || !CAllgemein::DirectoryExists(strPath))
        return;
    // Reading the controls before writing the members back keeps unsaved edits in the other
    // controls from being overwritten by older member values.
    UpdateData(TRUE);
    m_strScreenshotDir = strPath;
    UpdateData(FALSE);
    // Commits the new folder, and every other value, through the common path.
    OnSettingChanged();
}
