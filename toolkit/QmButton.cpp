/*
 * Draws a button entirely from loaded picture sets instead of system visuals. InitFromDef copies
 * the definition and loads the sets, and CreateButton then sizes the window from the first set.
 * WndProc keeps hover, press and focus flags from mouse and focus messages. Each reflected
 * WM_DRAWITEM picks a look from those flags and draws the image for the current set. In latch and
 * toggle modes a press released inside the button also changes the checked flag.
 */
#include "toolkit/QmButton.h"

#include <windowsx.h>

#include "framework/ErrorBox.h"
#include "framework/Gdi.h"
#include "toolkit/ImageRules.h"
#include "toolkit/QmDialog.h"

// Must run before CreateButton, because the window's size is taken from set 0's base image loaded
// here.
void QmButton::InitFromDef(QmDialog* parent, const QmMultiStateButtonInitDef& def)
{
    m_pParentDlg = parent;
    m_def.resourcePath = def.resourcePath;
    m_def.nWidth = def.nWidth;
    m_def.nHeight = def.nHeight;
    m_def.statesBmp = def.statesBmp;
    m_def.tip = def.tip;
    LoadPictureSets(m_def.resourcePath, m_def.statesBmp, m_sets);
}

bool QmButton::CreateButton(DWORD style, HWND parent, const std::wstring& text, UINT id, int mode)
{
    const int w = GetImageWidth();
    const int h = GetImageHeight();
    // Example: a 24×18 base image gives {0,0,24,18}. With no sets or a zero-sized image the window
    // gets a 90×90 rectangle at (10,10) instead.
    const RECT rect = w != 0 && h != 0 ? RECT{0, 0, w, h} : RECT{10, 10, 100, 100};
    m_nMode = mode;
    // Only buttons reachable by Tab draw the dotted focus outline.
    if (style & WS_TABSTOP)
        m_bFocusCue = true;
    // BS_OWNERDRAW is forced so that all painting arrives as WM_DRAWITEM, handled in
    // OnMessageReflect.
    return Create(text, style | WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, parent, id);
}

bool QmButton::QmCreate(const QmMultiStateButtonInitDef& def, QmDialog* parent, UINT id, int mode,
                        DWORD style)
{
    InitFromDef(parent, def);
    return CreateButton(style, parent != nullptr ? parent->GetHwnd() : nullptr, L"", id, mode);
}

int QmButton::GetImageWidth() const
{
    // Returns 0 when there are no sets or set 0 has no base image. CreateButton treats that as
    // unsized.
    return m_sets.empty() || m_sets[0].base == nullptr ? 0 : m_sets[0].base->GetWidth();
}

int QmButton::GetImageHeight() const
{
    return m_sets.empty() || m_sets[0].base == nullptr ? 0 : m_sets[0].base->GetHeight();
}

void QmButton::SetState(unsigned set)
{
    // An out-of-range index leaves m_nState unchanged after the error box.
    if (set >= m_sets.size()) {
        ShowErrorBox(L"Error: SetState参数超过图片套数.");
        return;
    }
    m_nState = set;
    if (IsWindow())
        Invalidate(false);
}

void QmButton::SetChecked(bool checked)
{
    // Push buttons never keep a checked flag, so the call is ignored for them.
    if (m_nMode != kLatch && m_nMode != kToggle)
        return;
    m_bChecked = checked;
    if (IsWindow())
        Invalidate(false);
}

void QmButton::DrawBitmap(const CImage* image, const RECT* dest, HDC dc) const
{
    if (image == nullptr || image->IsNull()) {
        ShowErrorBox(L"Error in QmButton::DrawBitmap: pImg为空.");
        return;
    }
    // With no destination the image is drawn at its own size at the client origin.
    const RECT natural{0, 0, image->GetWidth(), image->GetHeight()};
    DrawImage(dc, *image, dest != nullptr ? *dest : natural);
}

ButtonLook QmButton::ChooseDrawState(bool hover, bool checked, UINT itemState)
{
    // Hover is tested first, so a hovered button never shows Disabled. Example: no hover, disabled
    // and checked gives Disabled. No hover, enabled and checked gives Pressed.
    if (hover)
        return (itemState & ODS_SELECTED) ? ButtonLook::Pressed : ButtonLook::Hover;
    if (itemState & ODS_DISABLED)
        return ButtonLook::Disabled;
    return checked ? ButtonLook::Pressed : ButtonLook::Normal;
}

void QmButton::DrawItem(const DRAWITEMSTRUCT& item) const
{
    const ButtonLook look = ChooseDrawState(m_bHover, m_bChecked, item.itemState);
    if (!m_sets.empty())
        DrawBitmap(ImageForState(m_sets, m_nState, m_bChecked, look), nullptr, item.hDC);
    // The focus outline is drawn after the image so that it stays visible on top of it.
    if (m_bFocused && m_bFocusCue)
        DrawFocusCue(item.hDC);
}

void QmButton::DrawFocusCue(HDC dc) const
{
    // Only the window's size is used. The outline sits 2 pixels inside each edge with 6-pixel
    // rounded corners.
    const RECT window = GetWindowRect();
    const int w = window.right - window.left;
    const int h = window.bottom - window.top;
    CPen pen(CreatePen(PS_DOT, 1, RGB(180, 180, 180)));
    CSelectObject selectPen(dc, pen.Get());
    // The hollow brush leaves the inside of the rectangle unpainted, so only the dotted line is
    // drawn.
    CSelectObject selectBrush(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, 2, 2, w - 2, h - 2, 6, 6);
}

void QmButton::OnMouseMove()
{
    // Only the first move after entering does any work. The TME_LEAVE request brings
    // WM_MOUSELEAVE, which clears m_bHover so that the next entry re-arms tracking.
    if (m_bHover)
        return;
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, GetHwnd(), 0};
    TrackMouseEvent(&track);
    m_bHover = true;
    Invalidate(true);
}

void QmButton::OnLButtonUp(LPARAM lParam)
{
    // The release counts only if WM_LBUTTONDOWN set m_bPressed on this button. Releasing outside
    // the client area leaves m_bChecked as it was. Toggle mode flips the flag and latch mode sets
    // it.
    if ((m_nMode != kLatch && m_nMode != kToggle) || !m_bPressed)
        return;
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const RECT client = GetClientRect();
    if (PtInRect(&client, point))
        m_bChecked = m_nMode == kToggle ? !m_bChecked : true;
    m_bPressed = false;
}

LRESULT QmButton::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_MOUSEMOVE:
        OnMouseMove();
        break;
    case WM_MOUSELEAVE:
        m_bHover = false;
        Invalidate(true);
        break;
    case WM_LBUTTONDOWN:
        if (m_nMode == kLatch || m_nMode == kToggle)
            m_bPressed = true;
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(lParam);
        break;
    case WM_SETFOCUS: {
        // The base handler runs first, and the flag is set after it returns.
        const LRESULT result = CButton::WndProc(msg, wParam, lParam);
        m_bFocused = true;
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = CButton::WndProc(msg, wParam, lParam);
        m_bFocused = false;
        return result;
    }
    case WM_ERASEBKGND:
        // Erasing is skipped because the drawn image covers the whole button.
        return TRUE;
    default:
        break;
    }
    return CButton::WndProc(msg, wParam, lParam);
}

bool QmButton::OnMessageReflect(UINT msg, WPARAM, LPARAM lParam, LRESULT& result)
{
    if (msg != WM_DRAWITEM)
        return false;
    // For WM_DRAWITEM, lParam points at the DRAWITEMSTRUCT. Returning true with TRUE marks the
    // message as handled.
    DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    result = TRUE;
    return true;
}
