/*
 * Shows context help as a balloon window that is a child of a host window. A skinned dialog lays
 * out an icon, a text block and a tail in its cell tree. Texts are stored per target window and
 * point. ShowHelp looks one up, picks the quadrant around the target, places the tail, moves the
 * balloon and starts a timer that hides it after a delay unless the mouse is over it. Corner mode
 * shrinks the balloon to its icon, shown above an anchor window or at the parent's bottom-right. A
 * static current-balloon pointer and the dialog relayout hook make the current balloon follow when
 * any other skinned dialog lays itself out.
 */
#include "toolkit/QmHelpBalloon.h"

#include <algorithm>
#include <memory>

#include "framework/ErrorBox.h"
#include "layout/Saturate.h"

namespace {
int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

std::wstring Format(const wchar_t* pattern, int value)
{
    wchar_t buffer[128];
    // Output longer than the 128-character buffer is cut off.
    swprintf(buffer, std::size(buffer), pattern, value);
    return buffer;
}
}

bool ReadHelpBalloonDef(QmHelpBalloonDef& def, const std::wstring& itemName)
{
    const bool dialog = ReadInitDef(def.dialog, itemName);
    const bool icon = ReadInitDef(def.icon, itemName + L"_ICON");
    const bool tail = ReadInitDef(def.tail, itemName + L"_TAIL");
    const bool text = ReadInitDef(def.text, itemName + L"_TEXT");
    // All four records are read even after a failure. The result is true only when every read
    // succeeded.
    return dialog && icon && tail && text;
}

QmHelpBalloon::QmHelpBalloon(const QmHelpBalloonDef& def, UINT templateId)
    : QmDialog(def.dialog, templateId), m_iconDef(def.icon), m_tailDef(def.tail),
      m_textDef(def.text)
{
}

QmHelpBalloon::~QmHelpBalloon()
{
    // Cleared so the relayout hook never reaches a destroyed balloon.
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

bool QmHelpBalloon::Create(CWnd& host)
{
    m_hHost = host.GetHwnd();
    // The host is stored first because OnInitDialog reparents the balloon to it.
    return CDialog::Create(m_hHost);
}

bool QmHelpBalloon::OnInitDialog()
{
    // Made a child before anything is placed, so that every rectangle of the
    // balloon is in the host's client coordinates.
    ModifyStyle(WS_POPUP, WS_CHILD);
    ::SetParent(GetHwnd(), m_hHost);
    // Layout and the current-balloon registration run even when base initialisation failed.
    const bool skinned = QmDialog::OnInitDialog();
    BuildLayout();
    MakeCurrent();
    return skinned;
}

bool QmHelpBalloon::BuildLayout()
{
    auto icon = std::make_unique<QmStatic>();
    auto tail = std::make_unique<QmStatic>();
    auto text = std::make_unique<QmStatic>();
    icon->QmCreate(m_iconDef, this, 0);
    tail->QmCreate(m_tailDef, this, 0);
    text->QmCreate(m_textDef, this, 0);
    const int iconWidth = Width(icon->GetWindowRect());
    const int tailHeight = Height(tail->GetWindowRect());

    QmCell* cell = GetLayoutCell();
    // Example: a 32-pixel icon gives "col(Icon(32),Content(*))", and a 12-pixel tail gives
    // "row(TailTop(12),Body(*),TailBottom(12))".
    if (cell == nullptr || !cell->Split(Format(L"col(Icon(%d),Content(*))", iconWidth)))
        return false;
    QmCell* content = cell->GetChild(1);
    if (!content->Split(Format(L"row(TailTop(%d),Body(*),", tailHeight) +
                        Format(L"TailBottom(%d))", tailHeight)))
        return false;
    QmCell* body = content->GetChild(1);
    if (!cell->GetChild(0)->AddCellCtrl(icon.get(), L"inside=true,pos=atLeft"))
        return false;
    // Ownership is released only after the cell accepted the part. On an earlier return the
    // unique_ptr still deletes it.
    m_pIcon = icon.release();
    if (!body->AddCellCtrl(text.get(), L"name=helpContent,inside=true,fill=true"))
        return false;
    m_pText = text.release();
    // The tail starts anchored to the content for quadrant 0 with an offset of its own width.
    if (!body->AddCellCtrl(tail.get(), TailPlacement(Width(tail->GetWindowRect()), 0)))
        return false;
    m_pTail = tail.release();
    return true;
}

void QmHelpBalloon::ReleaseSkinObjects()
{
    // The parts belong to the cells released below.
    StopTimer();
    // The cells own these parts, so only the pointers are cleared here.
    m_pIcon = nullptr;
    m_pText = nullptr;
    m_pTail = nullptr;
    m_bActive = false;
    QmDialog::ReleaseSkinObjects();
}

void QmHelpBalloon::OnDestroyDialog()
{
    m_bActive = false;
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

void QmHelpBalloon::AddHelpText(HWND target, const std::wstring& text, int x, int y)
{
    // Creates an empty entry for a new target. texts and points stay parallel, and a repeated
    // point replaces its text.
    HelpEntry& entry = m_helpTable[target];
    for (size_t i = 0; i < entry.points.size(); ++i) {
        if (entry.points[i].x == x && entry.points[i].y == y) {
            entry.texts[i] = text;
            return;
        }
    }
    entry.texts.push_back(text);
    entry.points.push_back(POINT{x, y});
}

std::wstring QmHelpBalloon::GetHelpText(HWND target, int x, int y) const
{
    const auto found = m_helpTable.find(target);
    if (found == m_helpTable.end())
        return {};
    const HelpEntry& entry = found->second;
    // Only an exact point match counts, including (−1,−1).
    for (size_t i = 0; i < entry.points.size(); ++i)
        if (entry.points[i].x == x && entry.points[i].y == y)
            return entry.texts[i];
    return {};
}

void QmHelpBalloon::ShowHelp(HWND target, int x, int y)
{
    StopTimer();
    // The timestamp is reset even when no text is found.
    m_shownAt = GetTickCount64();
    if (target == nullptr)
        return;
    m_strText = GetHelpText(target, x, y);
    if (m_strText.empty())
        return;
    if (m_pText != nullptr)
        m_pText->m_textWrapper.SetText(m_strText, true);
    m_bTextChanged = true;
    m_hTarget = target;
    m_nTargetX = x;
    m_nTargetY = y;
    // The balloon is marked active only if its window exists, and only active balloons move or
    // follow relayouts.
    m_bActive = IsWindow();
    ShowWindow(SW_SHOW);
    SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RECT desired{};
    if (ComputeBalloonRect(target, x, y, desired)) {
        m_rcDesired = desired;
        const RECT current = RectInParent(GetWindowRect());
        // Moves only when the position changes and corner mode is off.
        if (!EqualRect(&current, &m_rcDesired) && !m_bCornerMode && m_bActive)
            MoveWindow(m_rcDesired, false);
    }
    if (!m_bCornerMode)
        StartTimer();
}

RECT QmHelpBalloon::ComputeBalloonSize() const
{
    const QmDialogInitDef* def = GetInitDef();
    const int64_t n = static_cast<int64_t>(std::min<size_t>(m_strText.size(), INT32_MAX));
    // Example: 20 characters give 20·15+100=400 pixels wide. Under 15 characters the definition's
    // width is used. The length is capped and the product saturated so it fits an int.
    const int width = n >= 15 ? SaturateToInt32(n * 15 + 100) : (def ? def->nWidth : 0);
    return RECT{0, 0, width, def ? def->nHeight : 0};
}

bool QmHelpBalloon::ComputeBalloonRect(HWND target, int x, int y, RECT& rect)
{
    const RECT size = ComputeBalloonSize();
    const int W = size.right;
    const int H = size.bottom;
    RECT t{};
    ::GetWindowRect(target, &t);
    // (−1,−1) targets the whole window. Any other point becomes a 10×10 box at that offset from
    // the window's top-left.
    if (x != -1 && y != -1)
        t = RECT{t.left + x - 5, t.top + y - 5, t.left + x + 5, t.top + y + 5};
    HWND parent = ::GetParent(target);
    if (parent == nullptr || !::IsWindow(parent))
        return false;
    RECT p{};
    ::GetWindowRect(parent, &p);

    const int q = PickQuadrant(p, t);
    const bool flipped = q == 2 || q == 3;
    // Crossing between the left and right quadrant pairs swaps the first two cells and updates the
    // icon's picture.
    if (flipped != m_bFlipped) {
        if (QmCell* cell = GetLayoutCell())
            cell->SwapFirstTwo();
        m_bFlipped = flipped;
        UpdateIconState();
    }
    m_nQuadrant = q;

    // The balloon overlaps the target by 20 pixels.
    switch (q) {
    case 0:
        rect = RECT{t.right - W, t.top - H + 20, t.right, t.top + 20};
        break;
    case 1:
        rect = RECT{t.right - W, t.bottom - 20, t.right, t.bottom - 20 + H};
        break;
    case 2:
        rect = RECT{t.left, t.top - H + 20, t.left + W, t.top + 20};
        break;
    default:
        rect = RECT{t.left, t.bottom - 20, t.left + W, t.bottom - 20 + H};
        break;
    }
    // The tail offset is the balloon's right edge minus the target's centre. Example:
    // t={100,200,140,220} with rect.right=140 gives 20. The final rect is in the parent's client
    // coordinates.
    PlaceTail(rect.right - t.left - Width(t) / 2, q);
    rect = RectInParent(rect);
    return true;
}

int QmHelpBalloon::PickQuadrant(const RECT& parent, const RECT& target)
{
    const int px = (parent.left + parent.right) / 2;
    const int py = (parent.top + parent.bottom) / 2;
    const int tx = (target.left + target.right) / 2;
    const int ty = (target.top + target.bottom) / 2;
    // In screen coordinates a smaller y is higher up. A target in the upper half gets 1 or 3, and
    // these put the balloon below it. A target right of centre gets 0 or 1, and these right-align
    // the balloon with it.
    if (tx > px)
        return ty <= py ? 1 : 0;
    return ty <= py ? 3 : 2;
}

std::wstring QmHelpBalloon::TailPlacement(int n, int q)
{
    // Below the target (1, 3) the tail hangs from the content's top-right corner, otherwise from
    // its bottom-right.
    const wchar_t* head = q == 1 || q == 3
                              ? L"anchor=helpContent,inside=false,pos=atRightTop,my=-1,"
                              : L"anchor=helpContent,inside=false,pos=atRightBottom,my=-1,";
    // Negative offsets become 0. Example: n=25 gives "mx=-25".
    return head + Format(L"mx=-%d", std::max(n, 0));
}

QmCell* QmHelpBalloon::ContentCell()
{
    QmCell* cell = GetLayoutCell();
    // After SwapFirstTwo the content cell is the first child.
    return cell != nullptr ? cell->GetChild(m_bFlipped ? 0 : 1) : nullptr;
}

void QmHelpBalloon::PlaceTail(int a, int q)
{
    const int tailWidth = m_pTail != nullptr ? Width(m_pTail->GetWindowRect()) : 0;
    m_nIconWidth = m_pIcon != nullptr ? Width(m_pIcon->GetWindowRect()) : 0;
    m_nTailOffset = a;
    // Example: not flipped, a=20 and a 16-pixel tail give 36. Flipped with a 32-pixel icon gives
    // −12, which TailPlacement turns into 0.
    const int n = m_bFlipped ? a - m_nIconWidth : tailWidth + a;
    if (m_pTail == nullptr)
        return;
    QmCell* content = ContentCell();
    if (QmCell* cell = content != nullptr ? content->GetChild(1) : nullptr)
        cell->AddCellCtrl(m_pTail, TailPlacement(n, q));
    // The tail's picture set is chosen by quadrant, so it needs at least four sets.
    m_pTail->SetState(q);
    Relayout();
}

POINT QmHelpBalloon::GetCornerPoint() const
{
    RECT r{};
    if (m_pIcon == nullptr)
        ShowErrorBox(L"Error in GetCornerPoint: m_pIcon==NULL.");
    else
        r = m_pIcon->GetWindowRect();
    if (m_hCornerAnchor != nullptr && ::IsWindow(m_hCornerAnchor)) {
        RECT a{};
        ::GetWindowRect(m_hCornerAnchor, &a);
        // Centres the icon-sized window over the anchor and stands it directly above it.
        return POINT{(a.left + a.right) / 2 - Width(r) / 2, a.top - Height(r)};
    }
    RECT p{};
    if (HWND parent = GetParent())
        ::GetWindowRect(parent, &p);
    // Without an anchor, the corner point is the parent's bottom-right, 25 pixels higher.
    return POINT{p.right - Width(r), p.bottom - Height(r) - 25};
}

void QmHelpBalloon::RepositionBalloon()
{
    if (!m_bCornerMode) {
        // Outside corner mode, the stored target is shown again, which also restarts the hide
        // timer.
        ShowHelp(m_hTarget, m_nTargetX, m_nTargetY);
        return;
    }
    const RECT icon = m_pIcon != nullptr ? m_pIcon->GetWindowRect() : RECT{};
    const POINT corner = GetCornerPoint();
    // In corner mode the window shrinks to the icon's size.
    MoveWindow(RectInParent(RECT{corner.x, corner.y, corner.x + Width(icon),
                                 corner.y + Height(icon)}),
               false);
}

void QmHelpBalloon::SetCornerMode(bool on, HWND anchor)
{
    StopTimer();
    m_bCornerMode = on;
    m_hCornerAnchor = anchor;
    UpdateIconState();
    // Only the icon stays visible in corner mode.
    ShowParts(!on);
    if (on) {
        m_bActive = IsWindow();
        ShowWindow(SW_SHOW);
        RepositionBalloon();
        Invalidate(true);
    } else if (m_hTarget != nullptr) {
        ShowHelp(m_hTarget, m_nTargetX, m_nTargetY);
    } else {
        Hide();
    }
}

void QmHelpBalloon::Hide()
{
    StopTimer();
    m_bActive = false;
    ShowWindow(SW_HIDE);
}

void QmHelpBalloon::MakeCurrent()
{
    s_pCurrent = this;
    // One process-wide hook and pointer, so the most recently initialised balloon is the one that
    // follows.
    QmDialog::SetRelayoutHook(&QmHelpBalloon::FollowRelayout);
}

void QmHelpBalloon::FollowRelayout(const QmDialog& dialog)
{
    QmHelpBalloon* balloon = s_pCurrent;
    // Skipping the balloon's own relayout matters because RepositionBalloon reaches Relayout
    // through PlaceTail, which calls this hook again.
    if (balloon == nullptr || balloon == &dialog || !balloon->m_bActive)
        return;
    balloon->RepositionBalloon();
    // Raises the balloon in case the other dialog's relayout put windows above it.
    balloon->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

RECT QmHelpBalloon::RectInParent(RECT rect) const
{
    HWND parent = GetParent();
    if (parent != nullptr && ::IsWindow(parent))
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void QmHelpBalloon::UpdateIconState()
{
    // Icon picture sets: 2 in corner mode, 1 when flipped, 0 otherwise.
    if (m_pIcon != nullptr)
        m_pIcon->SetState(m_bCornerMode ? 2 : (m_bFlipped ? 1 : 0));
}

void QmHelpBalloon::ShowParts(bool show)
{
    for (QmStatic* part : {m_pText, m_pTail})
        if (part != nullptr)
            part->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void QmHelpBalloon::StartTimer()
{
    if (!IsWindow())
        return;
    // Saved so StopTimer can restore any icon state changed while running.
    m_nSavedIconState = m_pIcon != nullptr ? static_cast<int32_t>(m_pIcon->GetState()) : 0;
    m_nTimerPhase = 0;
    // Counts as running only if SetTimer succeeded, so StopTimer never kills a timer that was
    // never set.
    m_bTimerRunning = SetTimer(kTimerId, kTimerIntervalMs) != 0;
}

void QmHelpBalloon::StopTimer()
{
    if (!m_bTimerRunning)
        return;
    KillTimer(kTimerId);
    if (m_pIcon != nullptr && m_pIcon->GetState() != static_cast<unsigned>(m_nSavedIconState))
        m_pIcon->SetState(static_cast<unsigned>(m_nSavedIconState));
    m_bTimerRunning = false;
    // Phase −1 marks a stopped timer. StartTimer resets it to 0, and each tick adds one.
    m_nTimerPhase = -1;
}

bool QmHelpBalloon::IsMouseOver() const
{
    POINT cursor{};
    const RECT window = GetWindowRect();
    return IsWindowVisible() && GetCursorPos(&cursor) && PtInRect(&window, cursor);
}

void QmHelpBalloon::OnTimerTick()
{
    ++m_nTimerPhase;
    const uint64_t now = GetTickCount64();
    // Hovering restarts the delay, so the balloon stays up while the mouse is over it and for the
    // full delay after it leaves.
    if (IsMouseOver()) {
        m_shownAt = now;
        return;
    }
    // A zero delay never hides. Example: with a 5000 ms delay and a show time of 10000, the first
    // tick at or after 15000 hides the balloon.
    if (m_hideDelayMs != 0 && now - m_shownAt >= m_hideDelayMs)
        Hide();
}

LRESULT QmHelpBalloon::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Only this balloon's timer is consumed here. Other timers go to the base handler.
    if (msg == WM_TIMER && wParam == kTimerId) {
        OnTimerTick();
        return 0;
    }
    return QmDialog::WndProc(msg, wParam, lParam);
}
