/*
 * Background picture that is only a rectangle inside a QmDialog, not a window of its own. QmCreate
 * checks that the parent is a QmDialog and takes the first listed image through AcquireImage. It
 * sizes the rectangle from the definition or, when either dimension is zero, from the image.
 * Moving or invalidating the picture invalidates the whole parent dialog while that window exists.
 */
#include "toolkit/QmBkgndPic.h"

#include "framework/ErrorBox.h"
#include "toolkit/ImageRules.h"
#include "toolkit/QmDialog.h"

bool QmBkgndPic::QmCreate(const QmStaticInitDef& def, CWnd* parent)
{
    m_pParent = dynamic_cast<QmDialog*>(parent);
    if (m_pParent == nullptr) {
        ShowErrorBox(L"Error in QmBkgndPic::QmCreate: pParent不是QmDialog.");
        return false;
    }
    m_rect = RECT{0, 0, def.nWidth, def.nHeight};
    if (def.statesBmp.empty()) {
        ShowErrorBox(L"Error in QmBkgndPic::QmCreate: 无图片文件.");
        return false;
    }
    m_image = AcquireImage(def.resourcePath + def.statesBmp.front());
    if (!m_image) {
        ShowErrorBox(L"Error in QmBkgndPic::QmCreate: 图片文件载入失败.");
        return false;
    }
    // A zero width or height in the definition means the image's own size is used, for example a 0
    // x 200 definition with a 320 x 240 image gives {0, 0, 320, 240}.
    if (def.nWidth == 0 || def.nHeight == 0)
        m_rect = RECT{0, 0, m_image->GetWidth(), m_image->GetHeight()};
    return true;
}

void QmBkgndPic::GetWindowRect(RECT* rect) const
{
    if (rect != nullptr)
        *rect = m_rect;
}

void QmBkgndPic::MoveWindow(const RECT& rect, BOOL repaint)
{
    m_rect = rect;
    if (m_pParent != nullptr && m_pParent->IsWindow())
        m_pParent->Invalidate(repaint != FALSE);
}

HWND QmBkgndPic::GetParent() const
{
    return m_pParent != nullptr ? m_pParent->GetHwnd() : nullptr;
}

void QmBkgndPic::Invalidate(BOOL erase)
{
    if (m_pParent != nullptr && m_pParent->IsWindow())
        m_pParent->Invalidate(erase != FALSE);
}

void QmBkgndPic::DrawImage(HDC dc, const RECT& rect) const
{
    if (m_image)
        ::DrawImage(dc, *m_image, rect);
}
