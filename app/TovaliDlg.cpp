/*
 * The main player dialog: on init it allocates every skinned control, creates each from its named
 * definition, hands them to layout cells, shows them, selects the first category and arms a
 * one-shot timer for the declaration dialog. Choosing a category fills the programme list and
 * plays its first entry; play, mute, seek and full-screen commands all go through the movie
 * control inside m_pFlashPlayer, gated on its bLoaded flag. Each control is owned by m_unplaced
 * until Place hands it to a cell. PreTranslateMessage routes keys: the player's own first, then
 * the movie window once it has focus. While full screen, Relayout does nothing.
 */
#include "app/TovaliDlg.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>

#include "app/Catalogue.h"
#include "app/DeclareDlg.h"
#include "app/Links.h"
#include "app/PlayerInput.h"
#include "framework/WinApp.h"
#include "resources/resource.h"
#include "skin/Directories.h"
#include "toolkit/TextWrapper.h"

namespace {
constexpr wchar_t kTipSentence[] = L"家长小提示：请陪孩子一起观看，每次看二十分钟就让眼睛休息一下吧。";
constexpr UINT kTimerPeriodMs = 500;
constexpr wchar_t kDeclarationButtonItem[] = L"MENU_BTN_SHENGMING";
}

// When the module directory cannot be found, m_strProgramDir is left empty rather than partly
// filled, and every programme and movie path is built from that.
CTovaliDlg::CTovaliDlg(const QmDialogInitDef& record) : QmDialog(record, IDD_TOVALI_DIALOG)
{
    m_hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    if (!GetModuleDirectory(m_strProgramDir))
        m_strProgramDir.clear();
}

CTovaliDlg::~CTovaliDlg() = default;

// The new control is owned by m_unplaced until Place passes it to a layout cell; the raw pointer
// returned goes into a member field and stays valid because the object itself never moves.
template <class T>
T* CTovaliDlg::Allocate()
{
    auto object = std::make_unique<T>();
    T* raw = object.get();
    m_unplaced.push_back(std::move(object));
    return raw;
}

// The order matters: objects must exist before their windows are created, and the layout must be
// applied before Relayout sizes the controls. m_bInitialized is set last, so WM_MOVE and WM_SIZE
// arriving during set-up do not relayout half-built controls.
bool CTovaliDlg::OnInitDialog()
{
    QmDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    CreateControlObjects();
    CreateControlsFromDefinitions();
    ApplyLayout();
    Relayout();
    ShowControls();
    // A fake click on the first category selects it and loads its list exactly as the user's click
    // would.
    OnCommand(MAKEWPARAM(kCategories[0].id, BN_CLICKED), 0);
    // The declaration timer fires once: OnTimer kills it on its first tick, about 500 ms after the
    // window comes up, and then shows the declaration.
    SetTimer(kDeclarationTimer, kTimerPeriodMs);
    m_listBrush.Attach(CreateSolidBrush(kListBack));
    m_bInitialized = true;
    return true;
}

void CTovaliDlg::CreateControlObjects()
{
    m_pLogo = Allocate<QmBkgndPic>();
    m_pTitleBack = Allocate<QmBkgndPic>();
    m_pBorderLeft = Allocate<QmBkgndPic>();
    m_pBorderRight = Allocate<QmBkgndPic>();
    m_pBorderBottom = Allocate<QmBkgndPic>();
    m_pTitle = Allocate<QmStatic>();
    m_pTip = Allocate<QmStatic>();
    for (QmButton*& button : m_menuButtons)
        button = Allocate<QmButton>();
    m_pBtnMute = Allocate<QmButton>();
    m_pBtnPlay = Allocate<QmButton>();
    for (QmButton*& button : m_linkButtons)
        button = Allocate<QmButton>();
    // The control object goes into m_unplaced like the others, while m_pFlashPlayer still reaches
    // it through Control(); Place finds it there by pointer.
    m_pFlashPlayer = std::make_unique<CFlashPlayer>();
    m_unplaced.emplace_back(m_pFlashPlayer->ReleaseControl());
    m_pList = Allocate<CListBox>();
    m_pSlider = Allocate<CSliderCtrl>();
}

void CTovaliDlg::CreatePictures(QmStaticInitDef& def)
{
    // One definition object is reused: ReadInitDef overwrites it for each item just before that
    // picture is created.
    const std::pair<QmBkgndPic*, const wchar_t*> pictures[] = {
        {m_pLogo, L"NAV_PIC_LOGO"},
        {m_pTitleBack, L"NAV_PIC_BK_TITLE"},
        {m_pBorderLeft, L"FRAME_PIC_BODER_LEFT"},
        {m_pBorderRight, L"FRAME_PIC_BODER_RIGHT"},
        {m_pBorderBottom, L"FRAME_PIC_BODER_BOTTOM"},
    };
    for (const auto& [picture, item] : pictures) {
        ReadInitDef(def, item);
        picture->QmCreate(def, this);
    }
}

// The label's background is not filled, so the skin behind it shows through; only the text colour
// differs between the title and the tip.
void CTovaliDlg::CreateLabel(QmStatic* label, QmStaticInitDef& def, const wchar_t* item, UINT id,
                             COLORREF textColor)
{
    ReadInitDef(def, item);
    label->QmCreate(def, this, id);
    QmTextWrapper& wrapper = label->m_textWrapper;
    wrapper.m_nAlign = atLeft;
    wrapper.m_nOffsetX = 0;
    wrapper.m_nOffsetY = 0;
    wrapper.Refresh();
    wrapper.m_colorText = textColor;
    wrapper.m_bFillBack = false;
    wrapper.m_colorBack = 0x00FFFFFF;
    wrapper.m_colorAlt = 0x00000000;
    wrapper.Refresh();
}

// OnCommand indexes m_menuButtons by id minus the first category's id, so category ids must run
// contiguously in table order, and the loop must stay below slot 14, which holds the declaration
// button.
void CTovaliDlg::CreateButtons()
{
    QmMultiStateButtonInitDef def;
    for (int i = 0; i < kCategoryCount; ++i) {
        ReadInitDef(def, kCategories[i].buttonItem);
        m_menuButtons[static_cast<size_t>(i)]->QmCreate(def, this, kCategories[i].id,
                                                        QmButton::kToggle, 0);
    }
    ReadInitDef(def, kDeclarationButtonItem);
    m_menuButtons[14]->QmCreate(def, this, kIdDeclaration, QmButton::kToggle, 0);
    ReadInitDef(def, L"FLASH_BTN_MUTE");
    m_pBtnMute->QmCreate(def, this, kIdMute, QmButton::kLatch, 0);
    // State 0 is the look ToggleMute gives when it unmutes.
    m_pBtnMute->SetState(0);
    m_pBtnMute->SetChecked(true);
    ReadInitDef(def, L"FLASH_BTN_PLAY");
    m_pBtnPlay->QmCreate(def, this, kIdPlay, QmButton::kLatch, 0);
    ReadInitDef(def, L"QM_BTN_AD1");
    m_linkButtons[0]->QmCreate(def, this, kIdLink1, QmButton::kToggle, 0);
    ReadInitDef(def, L"QM_BTN_AD2");
    m_linkButtons[1]->QmCreate(def, this, kIdLink2, QmButton::kToggle, 0);
}

// Every window starts at a placeholder size and without WS_VISIBLE; the layout sizes them and
// ShowControls shows them. If the font cannot be made, the list keeps its default font.
void CTovaliDlg::CreateListAndSlider()
{
    const RECT small{0, 0, 120, 30};
    m_pFlashPlayer->Control().Create(nullptr, WS_CHILD, small, GetHwnd(), kIdMovie);
    m_pList->Create(0x00A00101 | WS_CHILD, small, GetHwnd(), kIdList);
    m_pListFont = CreateTextFont(14, L"仿宋");
    if (m_pListFont)
        m_pList->SetFont(m_pListFont->Get(), false);
    m_pSlider->Create(TBS_NOTICKS | WS_CHILD, RECT{0, 0, 400, 30}, GetHwnd(), kIdSlider);
}

void CTovaliDlg::CreateControlsFromDefinitions()
{
    QmStaticInitDef staticDef;
    CreatePictures(staticDef);
    CreateLabel(m_pTitle, staticDef, L"NAV_STATIC_TITLE", kIdTitle, 0x00FFFFFF);
    CreateLabel(m_pTip, staticDef, L"NAV_STATIC_BOTTOM_TIP", kIdTip, 0x00000000);
    m_pTip->m_textWrapper.SetText(kTipSentence, false);
    CreateButtons();
    CreateListAndSlider();
}

// When there is no cell or the cell refuses the control, it stays in m_unplaced and is deleted
// with the dialog. On success the cell owns it, so release() must come before erase or the
// unique_ptr would delete a placed control.
void CTovaliDlg::Place(QmCell* cell, CObject* control, const wchar_t* placement)
{
    if (cell == nullptr || !cell->AddCellCtrl(control, placement))
        return;
    auto it = std::find_if(m_unplaced.begin(), m_unplaced.end(),
                           [control](const auto& owned) { return owned.get() == control; });
    if (it != m_unplaced.end()) {
        it->release();
        m_unplaced.erase(it);
    }
}

// index is used only for menu buttons and is not checked; it must be below
// PlayerLayout::kMenuButtons.
CObject* CTovaliDlg::ControlFor(PlayerLayout::Part part, int index) const
{
    using PlayerLayout::Part;
    switch (part) {
    case Part::TitleBack: return m_pTitleBack;
    case Part::Logo: return m_pLogo;
    case Part::Title: return m_pTitle;
    case Part::BorderLeft: return m_pBorderLeft;
    case Part::BorderRight: return m_pBorderRight;
    case Part::MenuButton: return m_menuButtons[static_cast<size_t>(index)];
    case Part::Movie: return &m_pFlashPlayer->Control();
    case Part::List: return m_pList;
    case Part::Mute: return m_pBtnMute;
    case Part::Play: return m_pBtnPlay;
    case Part::Slider: return m_pSlider;
    case Part::Link1: return m_linkButtons[0];
    case Part::Link2: return m_linkButtons[1];
    case Part::Tip: return m_pTip;
    case Part::BorderBottom: return m_pBorderBottom;
    }
    return nullptr;
}

void CTovaliDlg::ApplyLayout()
{
    QmCell* root = GetLayoutCell();
    // Without a layout cell nothing is placed, and every control stays owned by m_unplaced.
    if (root == nullptr)
        return;
    PlayerLayout::Apply(*root, [this](QmCell* cell, PlayerLayout::Part part, int index, const wchar_t* placement) {
        Place(cell, ControlFor(part, index), placement);
    });
}

void CTovaliDlg::ShowControls()
{
    m_pLogo->ShowWindow(SW_SHOW);
    m_pTitleBack->ShowWindow(SW_SHOW);
    m_pTitle->ShowWindow(SW_SHOW);
    m_pTip->ShowWindow(SW_SHOW);
    for (QmButton* button : m_menuButtons)
        button->ShowWindow(SW_SHOW);
    m_pBtnMute->ShowWindow(SW_SHOW);
    m_pBtnPlay->ShowWindow(SW_SHOW);
    CShockwaveFlash& movie = m_pFlashPlayer->Control();
    // The movie's window background is set before it is first shown.
    movie.SetBackgroundColor(kMovieBack);
    movie.ShowWindow(SW_HIDE);
    movie.ShowWindow(SW_SHOW);
    m_pList->ShowWindow(SW_SHOW);
    m_pSlider->ShowWindow(SW_SHOW);
    m_pBorderLeft->ShowWindow(SW_SHOW);
    m_pBorderRight->ShowWindow(SW_SHOW);
    m_pBorderBottom->ShowWindow(SW_SHOW);
    for (QmButton* button : m_linkButtons)
        button->ShowWindow(SW_SHOW);
}

void CTovaliDlg::SelectCategory(QmButton* button, const std::wstring& code)
{
    // Only one category button stays checked: the previous one is cleared first. button must not
    // be null.
    if (m_pCurrentCategory != nullptr)
        m_pCurrentCategory->SetChecked(false);
    m_pCurrentCategory = button;
    m_pCurrentCategory->SetChecked(true);
    LoadProgrammeList(code);
}

void CTovaliDlg::LoadProgrammeList(const std::wstring& code)
{
    // The list is cleared first, so a programme list that cannot be read leaves it empty while the
    // current movie plays on.
    m_pList->ResetContent();
    std::vector<std::wstring> names;
    if (!ReadProgrammeList(ProgrammeListPath(m_strProgramDir, code), names))
        return;
    for (const std::wstring& name : names)
        m_pList->AddString(name);
    // With an empty list this selection fails, GetCurSel then gives LB_ERR, and
    // PlaySelectedProgramme returns without loading anything.
    m_pList->SetCurSel(0);
    PlaySelectedProgramme();
}

void CTovaliDlg::PlaySelectedProgramme()
{
    const int selected = m_pList != nullptr ? m_pList->GetCurSel() : LB_ERR;
    if (!m_pFlashPlayer || selected == LB_ERR)
        return;
    const std::wstring path = MoviePath(m_strProgramDir, m_pList->GetText(selected));
    // Every attempt is recorded, including failures, for GetLastLoadResult.
    m_lastLoad = m_pFlashPlayer->OpenMovie(path);
    if (m_lastLoad == movie::LoadResult::Ok) {
        // The progress timer is stopped while the slider takes the new movie's range (a 300-frame
        // movie gives 0 to 300), then restarted to follow it.
        KillTimer(kProgressTimer);
        const long total = m_pFlashPlayer->Control().TotalFrames();
        m_pSlider->SetRange(0, static_cast<int>(total), false);
        SetTimer(kProgressTimer, kTimerPeriodMs);
        Resume();
    } else if (!m_pFlashPlayer->bLoaded) {
        // The file was no movie and took the old one's place: nothing is left to play.
        KillTimer(kProgressTimer);
        m_pSlider->SetRange(0, 0, true);
        m_pBtnPlay->SetState(0);
    }
    // A file that could not be read replaced nothing: the current movie goes on as it was.
}

void CTovaliDlg::TogglePlayPause()
{
    if (!m_pFlashPlayer)
        return;
    CShockwaveFlash& movie = m_pFlashPlayer->Control();
    // Only a loaded, playing movie is paused; every other case goes to Resume.
    if (m_pFlashPlayer->bLoaded && movie.IsPlaying()) {
        movie.StopPlay();
        m_pBtnPlay->SetState(0);
        return;
    }
    Resume();
}

void CTovaliDlg::Resume()
{
    // The play button shows state 1 even when nothing is loaded to play.
    if (m_pFlashPlayer->bLoaded) {
        CShockwaveFlash& movie = m_pFlashPlayer->Control();
        movie.ShowWindow(SW_SHOW);
        movie.Play();
    }
    m_pBtnPlay->SetState(1);
}

void CTovaliDlg::ToggleMute()
{
    // Both the master mute and the control's own output follow the mixer's new state; button state
    // 1 means muted.
    const bool wasMuted = m_mixer.IsMuted();
    m_mixer.SetMute(!wasMuted);
    // The master mute may never reach the device (under Wine it stays in this process): the movie follows it too.
    if (m_pFlashPlayer)
        m_pFlashPlayer->Control().SetSoundMuted(!wasMuted);
    m_pBtnMute->SetState(wasMuted ? 0 : 1);
}

void CTovaliDlg::ShowDeclaration()
{
    QmDialogInitDef record;
    ReadInitDef(record, L"IDD_QMDECLARE_DIALOG");
    CQmDeclareDlg dialog(record);
    // Only IDOK clears the declaration toggle; any other close leaves it checked.
    if (dialog.DoModal(GetHwnd()) == IDOK)
        m_menuButtons[14]->SetChecked(false);
}

void CTovaliDlg::EnterFullScreen()
{
    if (IsFullScreen() || !m_pFlashPlayer || !m_pFlashPlayer->Control().IsWindow())
        return;
    CShockwaveFlash& movie = m_pFlashPlayer->Control();
    // -1 lets the movie's own background colour fill the screen; if the full-screen frame cannot
    // open, the window's colour comes back.
    movie.SetBackgroundColor(-1);
    if (!m_fullScreen.Open(*this, movie))
        movie.SetBackgroundColor(kMovieBack);
}

void CTovaliDlg::LeaveFullScreen()
{
    if (!IsFullScreen())
        return;
    // Close comes first so IsFullScreen is false by the time Relayout runs; otherwise the movie
    // would not be laid back into the window.
    m_fullScreen.Close();
    m_pFlashPlayer->Control().SetBackgroundColor(kMovieBack);
    Relayout();
}

void CTovaliDlg::ToggleFullScreen()
{
    if (IsFullScreen())
        LeaveFullScreen();
    else
        EnterFullScreen();
}

void CTovaliDlg::Relayout()
{
    if (!IsFullScreen())
        QmDialog::Relayout();
}

void CTovaliDlg::OnMovieNotification(WORD code)
{
    switch (code) {
    case CShockwaveFlash::kNotifyDoubleClick:
        ToggleFullScreen();
        break;
    case CShockwaveFlash::kNotifyFullScreen:
        EnterFullScreen();
        break;
    case CShockwaveFlash::kNotifyWindowed:
        LeaveFullScreen();
        break;
    default:
        break;
    }
}

void CTovaliDlg::OpenLink(int index) const
{
    // index is 0 or 1, as OnCommand passes it.
    ShellExecuteW(nullptr, L"open", kLinkPages[index], nullptr, nullptr, SW_SHOWNORMAL);
}

bool CTovaliDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Category ids are checked before the switch, so none of them may equal one of the ids below.
    if (const Category* category = FindCategory(id)) {
        SelectCategory(m_menuButtons[id - kCategories[0].id], category->code);
        return true;
    }
    switch (id) {
    case kIdDeclaration:
        ShowDeclaration();
        return true;
    case kIdList:
        // Every list notification is consumed, but only a selection change plays a programme.
        if (HIWORD(wParam) == LBN_SELCHANGE)
            PlaySelectedProgramme();
        return true;
    case kIdMute:
        ToggleMute();
        return true;
    case kIdPlay:
        TogglePlayPause();
        return true;
    case kIdMovie:
        OnMovieNotification(HIWORD(wParam));
        return true;
    case kIdClose:
        // The controls go with the skin: the movie must be back in the window first.
        LeaveFullScreen();
        break;
    case kIdLink1:
    case kIdLink2:
        OpenLink(id == kIdLink1 ? 0 : 1);
        return true;
    case kIdHelp:
        // lParam 0 means the command came from a menu or accelerator rather than from a control.
        if (lParam == 0 && CWinAppEx::GetApp() != nullptr) {
            CWinAppEx::GetApp()->OnHelp();
            return true;
        }
        break;
    default:
        break;
    }
    return QmDialog::OnCommand(wParam, lParam);
}

namespace {
// Which keys the player takes: its own while the movie does not have the keyboard, full screen's
// keys (Esc) only while full screen, F11 at all times.
enum class KeyScope { PlayerHasKeyboard, FullScreen, Always };

// A scope outside the enum is never in range.
bool InScope(KeyScope scope, bool movieHasKeyboard, bool fullScreen)
{
    switch (scope) {
    case KeyScope::PlayerHasKeyboard:
        return !movieHasKeyboard;
    case KeyScope::FullScreen:
        return fullScreen;
    case KeyScope::Always:
        return true;
    }
    return false;
}
}

bool CTovaliDlg::OnPlayerKey(const MSG& msg)
{
    struct PlayerKey {
        WPARAM key;
        KeyScope scope;
        // A key held down repeats only what makes sense again and again.
        bool repeats;
        void (CTovaliDlg::*handler)();
    };
    static constexpr PlayerKey kKeys[] = {
        {VK_SPACE, KeyScope::PlayerHasKeyboard, false, &CTovaliDlg::TogglePlayPause},
        {'M', KeyScope::PlayerHasKeyboard, false, &CTovaliDlg::ToggleMute},
        {VK_LEFT, KeyScope::PlayerHasKeyboard, true, &CTovaliDlg::SeekBack},
        {VK_RIGHT, KeyScope::PlayerHasKeyboard, true, &CTovaliDlg::SeekForward},
        {VK_ESCAPE, KeyScope::FullScreen, false, &CTovaliDlg::LeaveFullScreen},
        {VK_F11, KeyScope::Always, false, &CTovaliDlg::ToggleFullScreen},
    };
    // Only key-down messages count, so key-up and character messages pass on to the movie or the
    // dialog.
    if (msg.message != WM_KEYDOWN || !m_pFlashPlayer)
        return false;
    // The movie has the keyboard when the message is addressed to its window, which happens once a
    // click has given it focus.
    const bool movieHasKeyboard = msg.hwnd == m_pFlashPlayer->Control().GetHwnd();
    const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                     [&msg](const PlayerKey& key) { return key.key == msg.wParam; });
    if (found == std::end(kKeys) || !InScope(found->scope, movieHasKeyboard, IsFullScreen()))
        return false;
    // Bit 30 of a WM_KEYDOWN lParam is set when the key was already down, that is, for
    // auto-repeats. Holding the right arrow seeks again and again; holding Space toggles only
    // once.
    const bool repeated = (msg.lParam & (1 << 30)) != 0;
    if (!repeated || found->repeats)
        (this->*found->handler)();
    // A swallowed repeat still returns true, so the key reaches neither the movie nor the dialog.
    return true;
}

bool CTovaliDlg::PreTranslateMessage(MSG& msg)
{
    if (OnPlayerKey(msg))
        return true;
    // The movie, once clicked, has every other key; a click anywhere else gives the player its keys back.
    const HWND movie = m_pFlashPlayer ? m_pFlashPlayer->Control().GetHwnd() : nullptr;
    // Keys and messages for the movie window go straight to it, so the dialog's own translation
    // never sees them.
    if (movie != nullptr && msg.hwnd == movie)
        return false;
    // Full screen shows the movie alone: nothing else there takes keys.
    if (IsFullScreen() && msg.hwnd == m_fullScreen.GetHwnd() && IsTypingMessage(msg))
        return true;
    // A click elsewhere while the movie has focus moves focus to the list, so the player's keys
    // work again.
    if (movie != nullptr && msg.message == WM_LBUTTONDOWN && ::GetFocus() == movie && m_pList != nullptr)
        ::SetFocus(m_pList->GetHwnd());
    // Esc and Enter are swallowed here so they never close the dialog.
    if (IsEscOrEnterKey(msg))
        return true;
    return QmDialog::PreTranslateMessage(msg);
}

void CTovaliDlg::OnTimer(UINT_PTR id)
{
    if (id == kDeclarationTimer) {
        KillTimer(kDeclarationTimer);
        ShowDeclaration();
        return;
    }
    if (id != kProgressTimer)
        return;
    // The timer stops itself whenever nothing is playing; it resumes only when
    // PlaySelectedProgramme restarts it.
    if (m_pFlashPlayer && m_pFlashPlayer->bLoaded && m_pFlashPlayer->Control().IsPlaying())
        m_pSlider->SetPos(static_cast<int>(m_pFlashPlayer->Control().CurrentFrame()));
    else
        KillTimer(kProgressTimer);
}

void CTovaliDlg::OnSeek()
{
    // Every WM_HSCROLL the dialog receives seeks to the slider's current position.
    SeekTo(m_pSlider->GetPos());
}

void CTovaliDlg::SeekTo(int frame)
{
    if (!m_pFlashPlayer || !m_pFlashPlayer->bLoaded)
        return;
    CShockwaveFlash& movie = m_pFlashPlayer->Control();
    movie.GotoFrame(frame);
    movie.ShowWindow(SW_SHOW);
    movie.Play();
}

void CTovaliDlg::SeekBy(int seconds)
{
    if (!m_pFlashPlayer || !m_pFlashPlayer->bLoaded)
        return;
    CShockwaveFlash& movie = m_pFlashPlayer->Control();
    // A movie with no frames gives -1 here and is left alone.
    const long last = movie.TotalFrames() - 1;
    if (last < 0)
        return;
    // At 24 frames per second, -5 seconds is -120 frames; from frame 50 the target of -70 clamps
    // to 0, and the slider moves there before the movie does.
    const long frames = std::lround(seconds * movie.FrameRate());
    const int target = static_cast<int>(std::clamp(movie.CurrentFrame() + frames, 0L, last));
    m_pSlider->SetPos(target);
    SeekTo(target);
}

LRESULT CTovaliDlg::OnCtlColor(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    // The list brush is created in OnInitDialog; until then, list colouring falls through to
    // default handling.
    if (msg == WM_CTLCOLORLISTBOX && !m_listBrush.IsNull()) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kListText);
        // Some list boxes fill item backgrounds with the context's colour, not the brush.
        SetBkColor(dc, kListBack);
        return reinterpret_cast<LRESULT>(m_listBrush.Get());
    }
    // The slider's brush is made on its first colour request and reused after that.
    if (::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == static_cast<int>(kIdSlider)) {
        if (m_sliderBrush.IsNull())
            m_sliderBrush.Attach(CreateSolidBrush(kSliderBack));
        return reinterpret_cast<LRESULT>(m_sliderBrush.Get());
    }
    // Anything else gets the default colours from the base dialog.
    handled = false;
    return 0;
}

LRESULT CTovaliDlg::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(m_hIcon);
    case WM_MOVE:
    case WM_SIZE: {
        // The base class handles the move or size first; the layout follows only once the dialog
        // has finished set-up.
        const LRESULT result = QmDialog::WndProc(msg, wParam, lParam);
        if (m_bInitialized)
            Relayout();
        return result;
    }
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_HSCROLL:
        OnSeek();
        break;
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC: {
        bool handled = false;
        const LRESULT brush = OnCtlColor(msg, wParam, lParam, handled);
        if (handled)
            return brush;
        break;
    }
    case WM_SETCURSOR:
        if (SetHandCursorOver(wParam, {static_cast<int>(kIdLink1), static_cast<int>(kIdLink2)}))
            return TRUE;
        break;
    case WM_DESTROY: {
        // The base class handles the destruction first; the progress timer is stopped after it.
        const LRESULT result = QmDialog::WndProc(msg, wParam, lParam);
        KillTimer(kProgressTimer);
        return result;
    }
    default:
        break;
    }
    return QmDialog::WndProc(msg, wParam, lParam);
}
