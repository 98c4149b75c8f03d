/*
 * Runs the settings dialog: choosing a tree item destroys the current page and creates the
 * matching one over m_settings, the working copy that the constructor fills from the application
 * settings. OK copies the families flagged as changed back through CopyEditedSettings, and Cancel
 * leaves the application settings untouched. A timer started in OnInitDialog and killed in
 * OnDestroy polls until it can put the shield icon on OK. GetSettingsDialogs hands the application
 * function pointers to the update dialog, the settings-dialog factory and the language chooser.
 */
#include "settings/SettingsDialog.h"

#include "core/Allgemein.h"
#include "core/LanguageTables.h"
#include "core/Translation.h"
#include "platform/framework/CommonControls.h"
#include "platform/framework/DataExchange.h"
#include "platform/framework/WinApp.h"
#include "resources/resource.h"
#include "settings/SettingsPages.h"
#include "settings/UpdateDlg.h"

namespace
{

const COLORREF kTitleBand = RGB(10, 95, 232);
const COLORREF kTitleText = RGB(255, 255, 255);
// Polling every 40 ms means the shield shows within about that long after a page flags a file-type
// change.
const UINT kShieldPollMs = 40;

void CopyFileTypes(const CSettings& from, CSettings* pTo)
{
    // The target's list is emptied first, so repeated copies never double entries, and new nodes
    // are made, so the application list holds no node of the working copy.
    pTo->FreeFileAssociations();
    // Pushing at the head reverses; the working copy came reversed, so this
    // gives the application settings their own order back.
    for (const CFileAssocs* entry = from.m_pFileAssocs; entry; entry = entry->m_pNext)
        pTo->m_pFileAssocs = new CFileAssocs(entry->m_strExtension, entry->m_nFlags, pTo->m_pFileAssocs);
}

// The caller owns the result; with no settings it gets null and no dialog.
std::unique_ptr<CDialog> CreateSettingsDialog(CLanguageTables* pLanguage, CSettings* pSettings, CWnd* pParent)
{
    if (!pSettings)
        return nullptr;
    return std::make_unique<CSettingsDialog>(pLanguage, pSettings, pParent);
}

// A missing language table or settings object is reported as IDCANCEL, as if the user had
// cancelled; the chooser runs without a parent window.
INT_PTR RunLanguageChooser(CLanguageTables* pLanguage, CSettings* pSettings)
{
    if (!pLanguage || !pSettings)
        return IDCANCEL;
    CSettingsLanguage chooser(nullptr, pLanguage, pSettings);
    return chooser.DoModal();
}

} // namespace

INT_PTR RunUpdateDialog(CLanguageTables* pLanguage, CWnd* pParent)
{
    CUpdateDlg dialog(pParent);
    return dialog.DoModal(pLanguage);
}

CSettingsUi GetSettingsDialogs()
{
    CSettingsUi ui;
    ui.pfnRunUpdateDialog = RunUpdateDialog;
    ui.pfnCreateSettingsDialog = CreateSettingsDialog;
    ui.pfnRunLanguageChooser = RunLanguageChooser;
    return ui;
}

BEGIN_MESSAGE_TABLE(CSettingsDialog, CDialog)
    MSG_NOTIFY(TVN_SELCHANGEDW, IDC_TREE_SETTINGS, &CSettingsDialog::OnTvnSelchangedTreeSettings)
    MSG_BN_CLICKED(IDC_BUTTON_OK, &CSettingsDialog::OnBnClickedButtonOk)
    MSG_BN_CLICKED(IDC_BUTTON_ABBRECHEN, &CSettingsDialog::OnBnClickedButtonAbbrechen)
    MSG_WM_TIMER(&CSettingsDialog::OnTimer)
    MSG_WM_DESTROY(&CSettingsDialog::OnDestroy)
    MSG_WM_CTLCOLOR(&CSettingsDialog::OnCtlColor)
END_MESSAGE_TABLE()

CSettingsDialog::CSettingsDialog(CLanguageTables* pLanguage, CSettings* pAppSettings, CWnd* pParent)
    : CDialog(IDD_SETTINGS_DIALOG, pParent),
      m_pAppSettings(pAppSettings),
      m_pParent(pParent),
      m_pLanguage(pLanguage),
      m_hShieldIcon(
          static_cast<HICON>(::LoadImageW(GetResourceInstance(), MAKEINTRESOURCEW(IDR_SHIELD), IMAGE_ICON, 16, 16, 0)))
{
    // With no application settings, the working copy keeps its constructed state, and OK later
    // copies nothing back.
    if (m_pAppSettings)
        m_pAppSettings->CopyTo(&m_settings);
}

CSettingsDialog::~CSettingsDialog()
{
    // The page's window goes before the dialog's.
    DeletePage();
    // The icon comes from LoadImageW without LR_SHARED, so this dialog must destroy it itself.
    if (m_hShieldIcon)
        ::DestroyIcon(m_hShieldIcon);
}

void CSettingsDialog::CopyEditedSettings(const CSettings& workingCopy, CSettings* pAppSettings)
{
    CSettings& to = *pAppSettings;
    const CSettings& from = workingCopy;
    // Each family's fields are copied only when its flag is set, so a page that was never touched
    // cannot overwrite the values it would have shown.
    if (from.m_bGeneralChanged)
    {
        to.m_bSingleInstanceMode = from.m_bSingleInstanceMode;
        to.m_bDeactivatePowerManagement = from.m_bDeactivatePowerManagement;
        to.m_strScreenshotDirectory = from.m_strScreenshotDirectory;
        to.m_strScreenshotFileType = from.m_strScreenshotFileType;
        to.m_nProcessPriority = from.m_nProcessPriority;
        to.m_nToolBarPos = from.m_nToolBarPos;
        to.m_bKeepWindowSize = from.m_bKeepWindowSize;
        to.m_bKeepWindowPos = from.m_bKeepWindowPos;
        to.m_bCenterWindow = from.m_bCenterWindow;
    }
    if (from.m_bVideoChanged)
    {
        to.m_strDisplayDevice = from.m_strDisplayDevice;
        to.m_strDisplaySettings = from.m_strDisplaySettings;
        to.m_strVideoRenderer = from.m_strVideoRenderer;
    }
    if (from.m_bLanguageChanged)
    {
        to.m_strLanguageFile = from.m_strLanguageFile;
        to.m_strLanguageResource = from.m_strLanguageResource;
        to.m_nLanguageType = from.m_nLanguageType;
    }
    if (from.m_bFileAssocsChanged)
        CopyFileTypes(from, pAppSettings);
    if (from.m_bPlaybackChanged)
    {
        to.m_bStartFullscreen = from.m_bStartFullscreen;
        to.m_bStartMediaAutomatically = from.m_bStartMediaAutomatically;
        to.m_bJumpToLastPosition = from.m_bJumpToLastPosition;
        to.m_nPlaybackDelay = from.m_nPlaybackDelay;
        to.m_nJumpingRange = from.m_nJumpingRange;
    }
    if (from.m_bDvdChanged)
        to.m_bEnableSubtitlesByDefault = from.m_bEnableSubtitlesByDefault;

    // The flags are assigned rather than OR-ed in: a flag left set in the application settings is
    // cleared when the working copy's is clear.
    to.m_bGeneralChanged = from.m_bGeneralChanged;
    to.m_bDvdChanged = from.m_bDvdChanged;
    to.m_bPlaybackChanged = from.m_bPlaybackChanged;
    to.m_bLanguageChanged = from.m_bLanguageChanged;
    to.m_bFileAssocsChanged = from.m_bFileAssocsChanged;
    to.m_bVideoChanged = from.m_bVideoChanged;
}

void CSettingsDialog::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_TXT_CATEGORY, m_txtCategory);
    DDX_Control(pDX, IDC_TREE_SETTINGS, m_treeSettings);
    DDX_Control(pDX, IDC_BUTTON_OK, m_btnOk);
}

BOOL CSettingsDialog::OnInitDialog()
{
    // The base call runs DoDataExchange first, which attaches the controls that the font and tree
    // calls below need.
    CDialog::OnInitDialog();
    m_titleBrush.CreateSolidBrush(kTitleBand);

    // Without the title font the title keeps the system font.
    m_pTitleFont = std::make_unique<CFont>();
    if (m_pTitleFont->CreatePointFont(140, L"Arial"))
        m_txtCategory.SetFont(*m_pTitleFont);
    if (m_fontTree.CreatePointFont(90, L"Arial"))
        m_treeSettings.SetFont(m_fontTree);

    // Both parent items are expanded so their child pages can be seen and picked at once.
    InsertTreeItems();
    m_treeSettings.Expand(m_hItemFileAssocs, TVE_EXPAND);
    m_treeSettings.Expand(m_hItemStreaming, TVE_EXPAND);
    // The tree reports the change, which builds and places the General page.
    m_treeSettings.SelectItem(m_hItemGeneral);

    TranslateDialog(m_hWnd, m_pLanguage, L"IDD_SETTINGS_DIALOG");
    SetTimer(ID_Settings_Timer, kShieldPollMs);
    return TRUE;
}

void CSettingsDialog::InsertTreeItems()
{
    // Without language tables every item gets empty text; the tree-item handles are still stored.
    auto insert = [this](HTREEITEM hParent, const wchar_t* pszKey) {
        return m_treeSettings.InsertItem(m_pLanguage ? m_pLanguage->Code(pszKey) : CString(), hParent);
    };
    m_hItemGeneral = insert(nullptr, L"GENERAL");
    m_hItemVideo = insert(nullptr, L"VIDEO");
    m_hItemLanguage = insert(nullptr, L"LANGUAGE");
    m_hItemFileAssocs = insert(nullptr, L"FILEASSOCIATIONS");
    m_hItemFileAssocsVideo = insert(m_hItemFileAssocs, L"VIDEO");
    m_hItemFileAssocsAudio = insert(m_hItemFileAssocs, L"AUDIO");
    m_hItemFileAssocsPlaylist = insert(m_hItemFileAssocs, L"PLAYLIST");
    m_hItemPlayback = insert(nullptr, L"PLAYBACK");
    m_hItemDvd = insert(nullptr, L"DVD");
    m_hItemStreaming = insert(nullptr, L"Streaming");
    m_hItemDreambox = insert(m_hItemStreaming, L"Dreambox");
    m_hItemVdr = insert(m_hItemStreaming, L"VDR");
}

// Valid only after InsertTreeItems has run; before that every handle is null. A file-type mask
// must equal exactly one category: FILEASSOC_VIDEO | FILEASSOC_AUDIO gives null.
HTREEITEM CSettingsDialog::GetPageItem(UINT nTemplateId, int nCategoryMask) const
{
    switch (nTemplateId)
    {
    case IDD_SETTINGS_GENERAL:
        return m_hItemGeneral;
    case IDD_SETTINGS_VIDEO:
        return m_hItemVideo;
    case IDD_SETTINGS_LANGUAGE:
        return m_hItemLanguage;
    case IDD_SETTINGS_PLAYBACK:
        return m_hItemPlayback;
    case IDD_SETTINGS_DVD:
        return m_hItemDvd;
    case IDD_SETTINGS_DREAMBOX:
        return m_hItemDreambox;
    case IDD_SETTINGS_VDR:
        return m_hItemVdr;
    case IDD_SETTINGS_FILEASSOCS:
        return nCategoryMask == FILEASSOC_VIDEO      ? m_hItemFileAssocsVideo
               : nCategoryMask == FILEASSOC_AUDIO    ? m_hItemFileAssocsAudio
               : nCategoryMask == FILEASSOC_PLAYLIST ? m_hItemFileAssocsPlaylist
                                                     : nullptr;
    default:
        return nullptr;
    }
}

// Every page edits the working copy, never the application settings. Only the General and Video
// pages take seams, so fakes set in m_seams before selection reach them. The Streaming and
// file-type parent items give null.
std::unique_ptr<CSettingsPage> CSettingsDialog::CreatePageFor(HTREEITEM hItem)
{
    CSettings* pSettings = &m_settings;
    if (hItem == m_hItemGeneral)
    {
        auto pPage = std::make_unique<CSettingsGeneral>(m_pLanguage, pSettings, this);
        pPage->m_pfnBrowseForFolder = m_seams.pfnBrowseForFolder;
        return pPage;
    }
    if (hItem == m_hItemVideo)
    {
        auto pPage = std::make_unique<CSettingsVideo>(m_pLanguage, pSettings, this);
        pPage->m_pDisplay = m_seams.pDisplay;
        return pPage;
    }
    if (hItem == m_hItemLanguage)
        return std::make_unique<CSettingsLanguage>(this, m_pLanguage, pSettings);
    if (hItem == m_hItemFileAssocsVideo)
        return std::make_unique<CSettingsFileAssocs>(m_pLanguage, pSettings, FILEASSOC_VIDEO, this);
    if (hItem == m_hItemFileAssocsAudio)
        return std::make_unique<CSettingsFileAssocs>(m_pLanguage, pSettings, FILEASSOC_AUDIO, this);
    if (hItem == m_hItemFileAssocsPlaylist)
        return std::make_unique<CSettingsFileAssocs>(m_pLanguage, pSettings, FILEASSOC_PLAYLIST, this);
    if (hItem == m_hItemPlayback)
        return std::make_unique<CSettingsPlayback>(m_pLanguage, pSettings, this);
    if (hItem == m_hItemDvd)
        return std::make_unique<CSettingsDVD>(m_pLanguage, pSettings, this);
    if (hItem == m_hItemDreambox)
        return std::make_unique<CSettingsDreambox>(m_pLanguage, pSettings, this);
    if (hItem == m_hItemVdr)
        return std::make_unique<CSettingsVDR>(m_pLanguage, pSettings, this);
    return nullptr;
}

CString CSettingsDialog::GetTitleFor(HTREEITEM hItem) const
{
    // A file-type page's title names its parent too, for example " " + the file-types item text +
    // " - " + the Video item text.
    if (hItem == m_hItemFileAssocsVideo || hItem == m_hItemFileAssocsAudio || hItem == m_hItemFileAssocsPlaylist)
        return L" " + m_treeSettings.GetItemText(m_hItemFileAssocs) + L" - " + m_treeSettings.GetItemText(hItem);
    return L" " + m_treeSettings.GetItemText(hItem);
}

void CSettingsDialog::OnTvnSelchangedTreeSettings(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    const HTREEITEM hItem = m_treeSettings.GetSelectedItem();
    // The two parent items leave the current page and its title in place.
    if (hItem && hItem != m_hItemFileAssocs && hItem != m_hItemStreaming)
    {
        // The old page goes before the new one is created; if creation fails, no page is shown,
        // but the title still changes.
        DeletePage();
        std::unique_ptr<CSettingsPage> pPage = CreatePageFor(hItem);
        // The page is kept only if its window was created, so m_pPage never holds a page without a
        // window from here.
        if (pPage && pPage->Create(pPage->GetTemplateId(), this))
            m_pPage = std::move(pPage);
        m_txtCategory.SetWindowText(GetTitleFor(hItem));
    }
    PlacePage();
}

// Under the title, as wide as the title, down to the bottom of the tree.
void CSettingsDialog::PlacePage()
{
    if (!m_pPage || !m_pPage->m_hWnd)
        return;
    RECT rcTree = {};
    RECT rcTitle = {};
    m_treeSettings.GetWindowRect(&rcTree);
    m_txtCategory.GetWindowRect(&rcTitle);
    ScreenToClient(&rcTree);
    ScreenToClient(&rcTitle);
    // Placing the page at the title's bottom with the tree's height minus the title's puts its
    // bottom at title top plus tree height. With the tree from 20 to 320 and the title from 20 to
    // 50, the page spans 50 to 320.
    const int nTitleHeight = rcTitle.bottom - rcTitle.top;
    m_pPage->SetWindowPos(nullptr, rcTitle.left, rcTitle.bottom, rcTitle.right - rcTitle.left,
                          (rcTree.bottom - rcTree.top) - nTitleHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSettingsDialog::DeletePage()
{
    // The window is destroyed before the object is released, and the pointer is reset even when
    // the page never got a window.
    if (m_pPage && m_pPage->m_hWnd)
        m_pPage->DestroyWindow();
    m_pPage.reset();
}

void CSettingsDialog::OnBnClickedButtonOk()
{
    // The copy happens before EndDialog, so the caller finds the edits in place as soon as DoModal
    // returns IDOK.
    if (m_pAppSettings)
        CopyEditedSettings(m_settings, m_pAppSettings);
    EndDialog(IDOK);
}

void CSettingsDialog::OnOK()
{
    OnBnClickedButtonOk();
}

void CSettingsDialog::OnBnClickedButtonAbbrechen()
{
    // Goes through OnCancel, so the working copy is dropped just as with Esc.
    OnCancel();
}

// The shield tells that OK starts the elevated registration of the file types.
void CSettingsDialog::OnTimer(UINT_PTR nIDEvent)
{
    // m_bShieldShown sets the icon only once; the timer keeps running until OnDestroy, and each
    // tick is still passed on through Default.
    if (nIDEvent == ID_Settings_Timer && !m_bShieldShown && m_settings.m_bFileAssocsChanged == 1 &&
        CAllgemein::HasAssociationRegistration())
    {
        m_btnOk.SetIcon(m_hShieldIcon);
        m_bShieldShown = true;
    }
    Default();
}

void CSettingsDialog::OnDestroy()
{
    // Killing the timer here stops ticks from reaching a window that is being torn down.
    KillTimer(ID_Settings_Timer);
    Default();
}

HBRUSH CSettingsDialog::OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor)
{
    // Only the title static gets white text on the band brush; the transparent mode lets the
    // brush's fill show behind the text. Every other control gets the default handling.
    if (nCtlColor == CTLCOLOR_STATIC && hWnd == m_txtCategory.m_hWnd)
    {
        ::SetTextColor(hDC, kTitleText);
        ::SetBkMode(hDC, TRANSPARENT);
        return m_titleBrush;
    }
    return reinterpret_cast<HBRUSH>(Default());
}
