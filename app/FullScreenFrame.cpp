#include "app/FullScreenFrame.h"

#include <utility>

#include "resources/resource.h"

CFullScreenFrame::CFullScreenFrame(std::function<void()> onCloseRequest)
    : CDialog(IDD_FULLSCREEN), m_onCloseRequest(std::move(onCloseRequest))
{
}

bool CFullScreenFrame::Open(CDialog& owner, CWnd& content)
{
    // Asked first: making the frame moves the keyboard.
    const bool hadKeyboard = ::GetFocus() == content.GetHwnd();
    if (IsOpen() || !Create(owner.GetHwnd()))
        return false;
    m_owner = &owner;
    m_content = &content;
    MONITORINFO monitor{sizeof(monitor)};
    GetMonitorInfoW(MonitorFromWindow(owner.GetHwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& screen = monitor.rcMonitor;
    MoveWindow(screen, false);
    m_contentAbove = ::GetWindow(content.GetHwnd(), GW_HWNDPREV);
    ::SetParent(content.GetHwnd(), GetHwnd());
    content.MoveWindow(RECT{0, 0, screen.right - screen.left, screen.bottom - screen.top});
    ShowWindow(SW_SHOW);
    ::SetFocus(hadKeyboard ? content.GetHwnd() : GetHwnd());
    return true;
}

void CFullScreenFrame::Close()
{
    if (!IsOpen())
        return;
    const HWND content = m_content->GetHwnd();
    const HWND owner = m_owner->GetHwnd();
    const bool hasKeyboard = ::GetFocus() == content;
    ::SetParent(content, owner);
    const HWND above = ::IsWindow(m_contentAbove) && ::GetParent(m_contentAbove) == owner ? m_contentAbove : HWND_TOP;
    ::SetWindowPos(content, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The owner, activated, gives the keyboard back to the control that had it before.
    ::SetActiveWindow(owner);
    if (hasKeyboard)
        ::SetFocus(content);
    DestroyWindow();
}

bool CFullScreenFrame::PreTranslateMessage(MSG& msg)
{
    return m_owner != nullptr && m_owner->PreTranslateMessage(msg);
}

bool CFullScreenFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_owner == nullptr)
        return false;
    m_owner->SendMessage(WM_COMMAND, wParam, lParam);
    return true;
}

void CFullScreenFrame::OnCancel()
{
    if (m_onCloseRequest)
        m_onCloseRequest();
}

LRESULT CFullScreenFrame::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETFOCUS:
        // The dialog manager would pass the keyboard on to the content: it stays here instead.
        return 0;
    case WM_ERASEBKGND:
        // The content covers the whole frame.
        return TRUE;
    case WM_DESTROY:
        // Gone with its owner, the content inside it: nothing is held any more.
        m_owner = nullptr;
        m_content = nullptr;
        break;
    default:
        break;
    }
    return CDialog::WndProc(msg, wParam, lParam);
}
