#pragma once
#include <windows.h>

#include <functional>

#include "framework/Dialog.h"

// A borderless window over the whole monitor of a dialog that shows one child window of that
// dialog alone, and gives it back to the place in the dialog's z-order it came from. The
// dialog keeps deciding about input: the frame's messages and those of the child go through
// the dialog's pre-translation first, and the child's notifications are passed on to it.
class CFullScreenFrame : public CDialog {
public:
    // `onCloseRequest` runs when the system asks the frame to close (Alt+F4): the owner decides.
    explicit CFullScreenFrame(std::function<void()> onCloseRequest);

    // Moves `content` out of `owner` onto the owner's monitor and activates the frame; the
    // content keeps the keyboard if it had it, otherwise the frame takes it.
    bool Open(CDialog& owner, CWnd& content);
    // Hands the content back to the owner (which places it) and activates the owner.
    void Close();
    bool IsOpen() const { return m_content != nullptr; }

    bool PreTranslateMessage(MSG& msg) override;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::function<void()> m_onCloseRequest;
    CDialog* m_owner = nullptr;
    CWnd* m_content = nullptr;
    // The content's neighbour in the owner's z-order, which it goes back behind.
    HWND m_contentAbove = nullptr;
};
